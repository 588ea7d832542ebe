// The block prompt of the window: the workbook shown as one grid per worksheet, where the
// user highlights a block with the mouse or types its reference. The reference field has the
// keyboard focus; a typed reference is highlighted on its grid as it is typed; OK with a
// reference that names no block keeps the picker open with a short message under the field,
// as a spreadsheet's reference box does. Cancel is the only way to decline.
#pragma once

#include "convert/excel/Application.h"

#include <QDialog>
#include <QPointer>
#include <variant>

class QLabel;
class QLineEdit;
class QTabWidget;
class QTableView;

namespace sw::app {

class BlockPickerDialog final : public QDialog {
    Q_OBJECT
public:
    BlockPickerDialog(excel::Workbook& workbook, const QString& prompt, QWidget* parent = nullptr);

    // The reference as a spreadsheet writes it: "$B$2:$D$5", "$C$3", or with the sheet's name
    // in front ("'Sheet 2'!$B$2:$D$5") when the block is not on the active sheet (always, when
    // the active sheet is a chart sheet). A typed reference without a sheet is on the sheet
    // shown. Empty while the field names no block of the workbook.
    [[nodiscard]] QString reference() const;
    // Why the field names no block ("" when it does), as shown under the field after OK.
    [[nodiscard]] QString problem() const;
    // OK: closes the picker only when the field names a block.
    void accept() override;
    // Shows tab `tab` (0-based among the worksheets) with the block selected; for tests and
    // for typed references.
    void selectBlock(int tab, int firstRow, int firstColumn, int lastRow, int lastColumn);

    // "Sheet1" stays bare; a name with blanks or punctuation is quoted, quotes doubled.
    [[nodiscard]] static QString sheetPrefix(const QString& name);

private:
    struct Block {
        int tab = 0;
        int firstRow = 1, firstColumn = 1, lastRow = 1, lastColumn = 1;
    };
    void showSelection();
    void highlightTyped();
    // The block the field names, or the reason it names none.
    [[nodiscard]] std::variant<Block, QString> typedBlock() const;

    QTabWidget* m_tabs;
    QLineEdit* m_reference;
    QLabel* m_problem;
    bool m_typing = false; // a typed reference is being shown on its grid
    QList<QTableView*> m_grids;
    QList<QString> m_names;
    int m_activeTab = -1; // -1: the active sheet is no worksheet
};

// Asks through BlockPickerDialog, modal to the window.
class DialogBlockPrompt final : public excel::BlockPrompt {
public:
    void setParent(QWidget* parent) { m_parent = parent; }
    [[nodiscard]] std::optional<std::string> askForBlock(std::string_view prompt,
                                                         excel::Workbook& workbook) override;

private:
    QPointer<QWidget> m_parent;
};

} // namespace sw::app
