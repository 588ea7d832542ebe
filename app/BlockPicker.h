// The block prompt of the window: the workbook shown as one grid per worksheet, where the
// user highlights a block with the mouse or types its reference.
#pragma once

#include "convert/excel/Application.h"

#include <QDialog>
#include <QPointer>

class QLineEdit;
class QTabWidget;
class QTableView;

namespace sw::app {

class BlockPickerDialog final : public QDialog {
    Q_OBJECT
public:
    BlockPickerDialog(excel::Workbook& workbook, const QString& prompt, QWidget* parent = nullptr);

    // The reference as a spreadsheet writes it: "$B$2:$D$5", "$C$3", or with the sheet's name
    // in front ("'Sheet 2'!$B$2:$D$5") when the block is not on the active sheet.
    [[nodiscard]] QString reference() const;
    // Shows tab `tab` (0-based among the worksheets) with the block selected; for tests and
    // for typed references.
    void selectBlock(int tab, int firstRow, int firstColumn, int lastRow, int lastColumn);

    // "Sheet1" stays bare; a name with blanks or punctuation is quoted, quotes doubled.
    [[nodiscard]] static QString sheetPrefix(const QString& name);

private:
    void showSelection();

    QTabWidget* m_tabs;
    QLineEdit* m_reference;
    QList<QTableView*> m_grids;
    QList<QString> m_names;
    int m_activeTab = 0;
};

// Asks through BlockPickerDialog, modal to the window.
class DialogBlockPrompt final : public excel::BlockPrompt {
public:
    void setParent(QWidget* parent) { m_parent = parent; }
    [[nodiscard]] std::optional<std::string> askForBlock(std::string_view prompt, excel::Workbook& workbook) override;

private:
    QPointer<QWidget> m_parent;
};

} // namespace sw::app
