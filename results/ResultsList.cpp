#include "results/ResultsList.h"

#include "handlers/ErrorReport.h"
#include "platform/FileSystem.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QSaveFile>
#include <stdexcept>

namespace sw::results {
namespace {

constexpr int kClipboardAttempts = 1000;
// Long loops repaint the window this often; user input waits until they end, so no other
// handler can change the list under them.
constexpr int kRowsBetweenRepaints = 4096;

void repaintNow()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Characters as a reader counts them: a surrogate pair is one.
qsizetype characterCount(const QString& text)
{
    qsizetype count = 0;
    for (const QChar c : text)
        count += c.isLowSurrogate() ? 0 : 1;
    return count;
}

QString cellText(const QAbstractItemModel& list, int row, int column)
{
    return list.data(list.index(row, column)).toString();
}

} // namespace

QString ListClipboardText(const QAbstractItemModel& list)
{
    const int columns = list.columnCount();
    // Every column but the last is padded to its widest cell; the last one's padding would be
    // trimmed with the line's trailing spaces, so it is neither measured nor written.
    std::vector<qsizetype> widths;
    for (int column = 0; column + 1 < columns; ++column) {
        qsizetype width = 0;
        for (int row = 0; row < list.rowCount(); ++row)
            width = std::max(width, characterCount(cellText(list, row, column)));
        widths.push_back(width);
    }
    QString text;
    const int rows = list.rowCount();
    for (int row = 0; row < rows; ++row) {
        if (row % kRowsBetweenRepaints == kRowsBetweenRepaints - 1)
            repaintNow();
        const qsizetype lineStart = text.size();
        for (int column = 0; column < columns; ++column) {
            const QString cell = cellText(list, row, column);
            text += cell;
            if (column + 1 < columns)
                text += QString(
                    std::max<qsizetype>(0, widths[static_cast<size_t>(column)] - characterCount(cell)), ' ');
            text += '\t';
        }
        if (columns > 0)
            text.chop(1);
        qsizetype end = text.size();
        while (end > lineStart && text[end - 1] == ' ')
            --end;
        text.truncate(end);
        text += "\r\n";
    }
    return text;
}

void ClearClipboard(platform::Clipboard& clipboard)
{
    for (int attempt = 0; attempt < kClipboardAttempts; ++attempt) {
        try {
            clipboard.clear();
            return;
        } catch (...) {
            // busy: ask again
        }
    }
}

bool SetClipboardText(platform::Clipboard& clipboard, const QString& text, int32_t /*format*/)
{
    const std::string utf8 = text.toStdString();
    for (int attempt = 0; attempt < kClipboardAttempts; ++attempt) {
        try {
            clipboard.setText(utf8);
            return true;
        } catch (...) {
            // busy: ask again
        }
    }
    return false;
}

bool CopyListToClipboard(const QAbstractItemModel& list, platform::Clipboard& clipboard)
{
    if (list.rowCount() == 0)
        return false;
    const QString text = ListClipboardText(list);
    ClearClipboard(clipboard);
    return SetClipboardText(clipboard, text, 0);
}

ResultsList::ResultsList(QAbstractItemView* view, ResultsServices services, QObject* parent)
    : QObject(parent), m_view(view), m_services(std::move(services)), m_model(new ResultsModel(this))
{
    m_view->setModel(m_model);
    m_view->setToolTip(kResultsToolTip);
    m_view->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);
}

bool ResultsList::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick && watched == m_view->viewport()) {
        removeSelectedRow();
        return true;
    }
    if (event->type() == QEvent::KeyPress && watched == m_view &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        removeSelectedRow();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void ResultsList::removeSelectedRow()
{
    if (m_services.pointer.state() == platform::PointerState::Hourglass || m_model->rowCount() == 0)
        return;
    const QModelIndexList selected =
        m_view->selectionModel() ? m_view->selectionModel()->selectedRows() : QModelIndexList{};
    if (selected.isEmpty())
        return;
    m_model->removeLine(selected.front().row());
}

void ResultsList::PushButton9_Click()
{
    handlers::ErrorTrap trap(m_services.boxes, {"Sheetwright", "Form1", "PushButton9_Click"},
                             m_services.supportEmail);
    trap.step(100, [&] { m_model->clear(); });
}

void ResultsList::PushButton4_Click()
{
    handlers::ErrorTrap trap(m_services.boxes, {"Sheetwright", "Form1", "PushButton4_Click"},
                             m_services.supportEmail);
    // The message says what happened: copied, nothing to copy, or a clipboard that stayed busy.
    const char* message = kNothingToCopy;
    trap.step(106, [&] {
        if (m_model->rowCount() > 0)
            message = CopyListToClipboard(*m_model, m_services.clipboard) ? kCopiedMessage : kClipboardBusy;
    });
    trap.step(108, [&] {
        (void)m_services.boxes.show({message, "", platform::MessageIcon::None, platform::MessageButtons::Ok});
    });
}

void ResultsList::PushButton8_Click()
{
    handlers::ErrorTrap trap(m_services.boxes, {"Sheetwright", "Form1", "PushButton8_Click"},
                             m_services.supportEmail);
    platform::FileDialogRequest request;
    std::string name;
    trap.step(110, [&] { request.title = "Save"; });
    trap.step(112, [&] { request.filter = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*|"; });
    trap.step(114, [&] { name = m_services.dialogs.saveFile(request); });
    if (trap.test(118, [&] { return name.empty(); }))
        return;

    platform::MessageAnswer answer = platform::MessageAnswer::Yes;
    if (trap.test(120, [&] { return platform::PathExists(name); })) {
        trap.step(122, [&] {
            answer = m_services.boxes.show({"Are you sure you wish to overwrite " + name + " ?", "",
                                            platform::MessageIcon::None, platform::MessageButtons::YesNo});
        });
    }
    if (trap.test(126, [&] { return answer != platform::MessageAnswer::Yes; }))
        return;

    trap.step(128, [&] { m_services.pointer.set(platform::PointerState::Hourglass); });
    // The lines go to a temporary file that replaces the target only when every byte is
    // written, so a failed save leaves the old file as it was and is reported once.
    QSaveFile file(QString::fromStdString(name));
    bool writing = false;
    trap.step(130, [&] {
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error("Cannot save " + name + ": " + file.errorString().toStdString());
        writing = true;
    });
    const int rows = m_model->rowCount();
    for (int row = 0; writing && row < rows; ++row) {
        if (row % kRowsBetweenRepaints == kRowsBetweenRepaints - 1)
            trap.step(134, [&] { repaintNow(); });
        trap.step(136, [&] {
            const std::string_view line = m_model->line(row);
            if (file.write(line.data(), static_cast<qint64>(line.size())) !=
                    static_cast<qint64>(line.size()) ||
                file.write(m_lineEnd.data(), static_cast<qint64>(m_lineEnd.size())) !=
                    static_cast<qint64>(m_lineEnd.size())) {
                writing = false;
                file.cancelWriting();
                throw std::runtime_error("Cannot save " + name + ": " + file.errorString().toStdString() +
                                         ". The file was left as it was.");
            }
        });
    }
    trap.step(140, [&] {
        if (writing && !file.commit())
            throw std::runtime_error("Cannot save " + name + ": " + file.errorString().toStdString() +
                                     ". The file was left as it was.");
    });
    trap.step(142, [&] { m_services.pointer.set(platform::PointerState::Default); });
}

} // namespace sw::results
