// The "SQL Output" dialog: the options of the SQL text beyond the window's own controls
// (dialect, statement shape, table names, header row, NULL rules, value modes, line ends), each
// written to its setting as it changes, and a preview of the first lines those options make.
#pragma once

#include "app/Settings.h"
#include "convert/ConversionOptions.h"
#include "convert/OptionTable.h"

#include <QDialog>
#include <QTimer>
#include <functional>
#include <string>

class QFormLayout;
class QPlainTextEdit;

namespace sw::app {

struct SqlOutputServices {
    GuardedSettings& settings;
    // The options as the window would run with them now.
    std::function<convert::ConversionOptions()> options;
    // The first lines for the workbook the preview shows, or why there are none.
    std::function<QString()> preview;
};

class SqlOutputDialog final : public QDialog {
    Q_OBJECT
public:
    // Shows a control for each option of `table` that has a label, in the order of their rows.
    explicit SqlOutputDialog(SqlOutputServices services, QWidget* parent = nullptr,
                             convert::OptionTable table = convert::optionTable());

    // Shows the preview again now, not after the short wait that gathers quick changes.
    void refreshPreview();
    [[nodiscard]] QString previewText() const;

    static constexpr int kPreviewLines = 50;
    static constexpr int kPreviewWaitMs = 200;

signals:
    // An option changed and was written to the settings.
    void optionsChanged();

private:
    void addControls(QFormLayout* form, convert::OptionTable table);
    void changed(const std::string& key, const std::string& value);

    SqlOutputServices m_services;
    QPlainTextEdit* m_preview;
    QTimer m_wait;
};

} // namespace sw::app
