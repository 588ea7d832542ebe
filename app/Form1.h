// The main window: the input list, the options, the conversion button and the results list.
// Its handlers are short and call into the layers below.
#pragma once

#include "app/Settings.h"
#include "convert/ConversionOptions.h"
#include "convert/excel/Application.h"
#include "platform/Clipboard.h"
#include "platform/FileDialogs.h"
#include "platform/FolderPicker.h"
#include "platform/MessageBoxes.h"
#include "platform/SettingsStore.h"
#include "platform/Shell.h"
#include "platform/TextPrompt.h"
#include "platform/qt/QtPointer.h"

#include <QIcon>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QMenuBar;
class QStatusBar;
class QPushButton;
class QRadioButton;
class QTreeView;

namespace sw::inputs {
class InputList;
}
namespace sw::results {
class ResultsList;
}
namespace sw::app {
class BackgroundRun;

// The program's icon in every size it comes in (48, 128 and 256 pixels).
[[nodiscard]] QIcon applicationIcon();

// What the window talks to; everything outlives the window.
struct Form1Services {
    excel::Server& server;
    platform::MessageBoxes& boxes;
    platform::SettingsStore& settings;
    platform::Shell& shell;
    platform::FileDialogs& dialogs;
    platform::FolderPicker& folderPicker;
    platform::TextPrompt& textPrompt;
    platform::Clipboard& clipboard;
    std::function<double()> randomFraction; // uniform in [0, 1)
    std::string programFolder;              // the folder of the executable
    std::string supportEmail;
    std::string homePage;
};

class Form1 final : public QWidget {
    Q_OBJECT
public:
    explicit Form1(Form1Services services, QWidget* parent = nullptr);
    ~Form1() override;

    // The start-up sequence. Returns false when the program must end without showing the window.
    [[nodiscard]] bool Form_Load();

    // Appends paths to the input list (files given on the command line).
    void addInputFiles(const QStringList& paths);

    // The options of the controls and the settings store; a stored value that means nothing keeps
    // its default and, when `settingProblems` is given, adds a message there.
    [[nodiscard]] convert::ConversionOptions
    options(std::vector<std::string>* settingProblems = nullptr) const;
    [[nodiscard]] QStringList inputLines() const;
    [[nodiscard]] QStringList resultLines() const;
    [[nodiscard]] platform::Pointer& pointer() { return m_pointer; }
    // The title message boxes without their own title show.
    [[nodiscard]] const QString& applicationTitle() const { return m_applicationTitle; }

    void PushButton1_Click();
    void PushButton2_Click();
    void PushButton3_Click();
    void PushButton4_Click();
    void PushButton5_Click();
    void PushButton7_Click();
    void PushButton8_Click();
    void PushButton9_Click();
    void Option1_Click();
    void Option2_Click();
    void Option3_Click();
    void Option4_Click();
    void Option5_Click();
    void Option6_Click();
    void Option7_Click();
    void Check3_Click();
    void Text1_Change();
    void Text2_Change();
    // Help > About: the program's name, version and purpose.
    void showAbout();
    // Edit > Remove Selected Files, and Delete in the input list.
    void removeSelectedInputs();
    // Keeps the window's size and place for the next start ("Window Geometry").
    void rememberGeometry();
    // "2 files, 1,234 result lines", as the status bar shows it.
    [[nodiscard]] QString statusText() const;

    // "SQL Output and Preview...": the dialog of the SQL options with its preview.
    void showSqlOutput();
    // The preview of the SQL output dialog: the first lines the options make for the selected
    // workbook, or the first one, or why there are none.
    [[nodiscard]] QString previewText() const;

    // Start-up operations.
    void ApplySkin();
    void SetShortTitle();
    [[nodiscard]] bool CheckExcelInstalled();

    // The application title made from a product name: cut before its last blank until it
    // holds at most 40 characters.
    [[nodiscard]] static QString shortTitle(const QString& productName);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Form_Unload: closing the window ends the program, whatever else is open.
    void closeEvent(QCloseEvent* event) override;

private:
    // The window's one rule for long steps: while the pointer is the hourglass the window is
    // busy, and a handler that would start then (from events a long step lets through) does not.
    [[nodiscard]] bool busy() const { return m_pointer.state() == platform::PointerState::Hourglass; }
    template <class Sender, class Signal>
    void connectHandler(Sender* sender, Signal signal, void (Form1::*handler)());
    void buildLayout();
    void buildMenus();
    void connectHandlers();
    void showCounts();
    void watchMouseMoves();
    void loadCustomPointer(const QString& path);
    void writeSetting(const Setting& setting, const std::string& value);
    // The delimiting-text box shows a dialect's own quote, read only, when one is chosen.
    void showDialectQuote();

    Form1Services m_services;
    // Every part of the window reads and writes the settings through this.
    GuardedSettings m_settings{m_services.settings, m_services.boxes};
    platform::qt::QtPointer m_pointer{this};
    QString m_applicationTitle;

    inputs::InputList* m_inputs = nullptr;
    results::ResultsList* m_results = nullptr;
    BackgroundRun* m_run = nullptr; // the conversion under way, if any
    bool m_closeAfterRun = false;

public:
    // The controls, named as the design names them.
    QTreeView* ListView1 = nullptr;
    QTreeView* ListView2 = nullptr;
    QPushButton* PushButton1 = nullptr;
    QPushButton* PushButton2 = nullptr;
    QPushButton* PushButton3 = nullptr;
    QPushButton* PushButton4 = nullptr;
    QPushButton* PushButton5 = nullptr;
    QPushButton* PushButton7 = nullptr;
    QPushButton* PushButton8 = nullptr;
    QPushButton* PushButton9 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QGroupBox* Frame3 = nullptr;
    QGroupBox* Frame4 = nullptr;
    QGroupBox* Frame5 = nullptr;
    QRadioButton* Option1 = nullptr;
    QRadioButton* Option2 = nullptr;
    QRadioButton* Option3 = nullptr;
    QRadioButton* Option4 = nullptr;
    QRadioButton* Option5 = nullptr;
    QRadioButton* Option6 = nullptr;
    QRadioButton* Option7 = nullptr;
    QCheckBox* Check3 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLineEdit* Text2 = nullptr;
    QPushButton* sqlOutputButton = nullptr;
    QMenuBar* menuBar = nullptr;
    QStatusBar* statusBar = nullptr;
};

} // namespace sw::app
