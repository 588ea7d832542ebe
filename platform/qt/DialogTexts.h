// What the Qt dialogs do to the system's texts before showing them.
#pragma once

#include <QApplication>
#include <QRegularExpression>
#include <QString>

#include <string>

namespace sw::platform::qt {

// The texts use CR LF and lone CR as line breaks; Qt breaks lines at LF only.
inline QString withLfBreaks(const std::string& text)
{
    QString result = QString::fromStdString(text);
    result.replace(QRegularExpression("\r\n?"), "\n");
    return result;
}

// An empty title shows the program's name.
inline QString titleOrProgramName(const std::string& title)
{
    return title.empty() ? QApplication::applicationDisplayName() : QString::fromStdString(title);
}

} // namespace sw::platform::qt
