// The results list's handlers: save as a text file, copy to the clipboard, clear, and remove
// the selected row by double-click or Delete.
#pragma once

#include "convert/ResultsSink.h"
#include "platform/Clipboard.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBoxes.h"
#include "platform/Pointer.h"
#include "results/ResultsModel.h"

#include <QObject>
#include <string>

class QAbstractItemModel;
class QAbstractItemView;

namespace sw::results {

struct ResultsServices {
    platform::MessageBoxes& boxes;
    platform::Pointer& pointer;
    platform::FileDialogs& dialogs;
    platform::Clipboard& clipboard;
    std::string supportEmail;
};

// The clipboard text of a list with any number of columns: each cell padded with spaces to
// its column's widest cell and followed by a TAB, the last TAB dropped, trailing spaces
// removed, CR LF after every row.
[[nodiscard]] QString ListClipboardText(const QAbstractItemModel& list);

// Copies a list's text to the clipboard; an empty list leaves the clipboard alone. Returns
// false when the list is empty or the clipboard refused every attempt.
bool CopyListToClipboard(const QAbstractItemModel& list, platform::Clipboard& clipboard);
// Empties the clipboard, retrying while it is busy; never throws.
void ClearClipboard(platform::Clipboard& clipboard);
// Puts text on the clipboard, retrying while it is busy (1000 attempts at most). Only the
// plain-text format (0) exists here. Returns false when every attempt failed; never throws.
bool SetClipboardText(platform::Clipboard& clipboard, const QString& text, int32_t format);

inline constexpr const char* kCopiedMessage = "Results have been copied to the clipboard.\r\rClick a text "
                                              "area where you normally type and press Ctrl+V to "
                                              "paste the clipboard.";
inline constexpr const char* kNothingToCopy =
    "There are no results to copy. The clipboard was left as it was.";
inline constexpr const char* kClipboardBusy =
    "The results could not be copied: another program keeps the clipboard busy. Try again in a moment.";
inline constexpr const char* kResultsToolTip = "Move | line to right and out of window to reveal full names.";

class ResultsList final : public QObject {
    Q_OBJECT
public:
    // Shows its model in `view` and watches the view for double-clicks and the Delete key.
    ResultsList(QAbstractItemView* view, ResultsServices services, QObject* parent = nullptr);

    [[nodiscard]] ResultsModel& model() { return *m_model; }
    // Where a conversion run puts its lines; call model().publish() when the run ends.
    [[nodiscard]] convert::ResultsSink& sink() { return m_sink; }

    void PushButton8_Click(); // Save Results As Text File
    // What ends each line of a saved file; CR LF unless told.
    void setLineEnd(std::string lineEnd) { m_lineEnd = std::move(lineEnd); }
    void PushButton4_Click(); // Copy Results To Clipboard
    void PushButton9_Click(); // Clear Results
    // Double-click or Delete: removes the selected row unless the window is busy.
    void removeSelectedRow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Sink final : public convert::ResultsSink {
    public:
        explicit Sink(ResultsModel& model) : m_model(model) {}
        void clear() override { m_model.clear(); }
        void append(std::string_view line) override { m_model.append(line); }
        [[nodiscard]] std::optional<uint64_t> mark() override { return m_model.lineCount(); }
        void takeBack(uint64_t mark) override { m_model.truncate(static_cast<size_t>(mark)); }

    private:
        ResultsModel& m_model;
    };

    QAbstractItemView* m_view;
    ResultsServices m_services;
    ResultsModel* m_model;
    Sink m_sink{*m_model};
    std::string m_lineEnd = "\r\n";
};

} // namespace sw::results
