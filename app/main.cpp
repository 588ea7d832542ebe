// Sheetwright: the window. Files named on the command line start in the input list;
// --version and --help are answered without a display.
#include "BuildConfig.h"
#include "app/BlockPicker.h"
#include "app/Form1.h"
#include "convert/excel/file/FileOpener.h"
#include "convert/excel/numfmt/Renderer.h"
#include "platform/qt/QtClipboard.h"
#include "platform/qt/QtFileDialogs.h"
#include "platform/qt/QtFolderPicker.h"
#include "platform/qt/QtMessageBoxes.h"
#include "platform/qt/QtSettingsStore.h"
#include "platform/qt/QtShell.h"
#include "platform/qt/QtTextPrompt.h"

#include <QApplication>
#include <QIcon>
#include <iostream>
#include <random>
#include <string_view>

namespace {

constexpr const char* kUsage =
    "Usage: sheetwright [WORKBOOK]...\n"
    "Opens the window that turns the cells of spreadsheet workbooks into SQL text; the workbooks\n"
    "named start in its input list. sheetwright-cli converts without a window.\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n";

} // namespace

int main(int argc, char** argv)
{
    // Answered before Qt looks for a display, so that they work anywhere.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--version") {
            std::cout << "sheetwright " << sw::build::kVersion << "\n";
            return 0;
        }
        if (argument == "--help") {
            std::cout << kUsage;
            return 0;
        }
    }

    QApplication application(argc, argv);
    QApplication::setOrganizationName("Kestrelon");
    QApplication::setApplicationName("Sheetwright");
    QApplication::setApplicationVersion(sw::build::kVersion);
    QGuiApplication::setDesktopFileName(sw::build::kAppId);
    QApplication::setWindowIcon(sw::app::applicationIcon());

    const sw::numfmt::Renderer renderer;
    sw::excel::file::FileOpener opener(renderer, sw::excel::file::standardReaders());
    sw::app::DialogBlockPrompt prompt;
    sw::excel::EmbeddedServer server(opener, &prompt);
    sw::platform::qt::QtMessageBoxes boxes(nullptr);
    sw::platform::qt::QtSettingsStore settings;
    sw::platform::qt::QtShell shell;
    sw::platform::qt::QtFileDialogs dialogs;
    sw::platform::qt::QtClipboard clipboard;
    sw::platform::qt::QtFolderPicker folderPicker(nullptr);
    sw::platform::qt::QtTextPrompt textPrompt(nullptr);
    std::mt19937 generator{std::random_device{}()};
    std::uniform_real_distribution<double> fraction(0.0, 1.0);

    sw::app::Form1 window({server, boxes, settings, shell, dialogs, folderPicker, textPrompt, clipboard,
                           [&] { return fraction(generator); },
                           QApplication::applicationDirPath().toStdString(), sw::build::kSupportEmail,
                           sw::build::kHomePage});
    boxes.setParent(&window);
    prompt.setParent(&window);
    dialogs.setParent(&window);
    folderPicker.setParent(&window);
    textPrompt.setParent(&window);
    window.resize(1100, 720); // the first start's size; Form_Load restores the one remembered
    if (!window.Form_Load())
        return 0;

    QStringList files = QApplication::arguments();
    files.removeFirst();
    window.addInputFiles(files);
    window.show();
    return QApplication::exec();
}
