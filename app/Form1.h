// The main window: the input list, the options, the conversion button and the results list.
// Its handlers are short and call into the layers below.
#pragma once

#include "convert/ConversionOptions.h"
#include "convert/excel/Application.h"
#include "platform/ProcessProbe.h"
#include "platform/MessageBoxes.h"
#include "platform/qt/QtPointer.h"

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListView;
class QPushButton;
class QRadioButton;
class QStringListModel;

namespace sw::app {

class Form1 final : public QWidget {
    Q_OBJECT
public:
    // The opener, the probe and the message boxes outlive the window.
    Form1(excel::WorkbookOpener& opener, const platform::ProcessProbe& probe, platform::MessageBoxes& boxes,
          QWidget* parent = nullptr);
    ~Form1() override;

    // Appends paths to the input list (files given on the command line).
    void addInputFiles(const QStringList& paths);

    [[nodiscard]] convert::ConversionOptions options() const;
    [[nodiscard]] QStringList resultLines() const;

    void PushButton2_Click();
    void PushButton7_Click();
    void PushButton9_Click();

private:
    void buildLayout();

    excel::WorkbookOpener& m_opener;
    const platform::ProcessProbe& m_probe;
    platform::MessageBoxes& m_boxes;
    platform::qt::QtPointer m_pointer{this};

    QStringListModel* m_inputs;
    QStringListModel* m_results;
    QListView* ListView1;
    QListView* ListView2;
    QPushButton* PushButton1;
    QPushButton* PushButton2;
    QPushButton* PushButton3;
    QPushButton* PushButton4;
    QPushButton* PushButton5;
    QPushButton* PushButton7;
    QPushButton* PushButton8;
    QPushButton* PushButton9;
    QGroupBox* Frame1;
    QGroupBox* Frame2;
    QGroupBox* Frame3;
    QGroupBox* Frame4;
    QGroupBox* Frame5;
    QRadioButton* Option1;
    QRadioButton* Option2;
    QRadioButton* Option3;
    QRadioButton* Option4;
    QRadioButton* Option5;
    QRadioButton* Option6;
    QRadioButton* Option7;
    QCheckBox* Check3;
    QLineEdit* Text1;
    QLineEdit* Text2;
};

} // namespace sw::app
