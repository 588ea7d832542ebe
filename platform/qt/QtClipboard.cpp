#include "platform/qt/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <stdexcept>

namespace sw::platform::qt {
namespace {
QClipboard& clipboard()
{
    QClipboard* board = QGuiApplication::clipboard();
    if (board == nullptr)
        throw std::runtime_error("There is no clipboard.");
    return *board;
}
} // namespace

void QtClipboard::clear()
{
    clipboard().clear();
}

void QtClipboard::setText(const std::string& text)
{
    clipboard().setText(QString::fromStdString(text));
}

} // namespace sw::platform::qt
