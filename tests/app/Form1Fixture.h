// The window with platform fakes and a workbook in memory, for the window's tests.
#pragma once

#include "app/Form1.h"

#include "BuildConfig.h"

#include "convert/excel/ServerError.h"
#include "platform/fakes/FakeClipboard.h"
#include "platform/fakes/FakeFileDialogs.h"
#include "platform/fakes/FakeFolderPicker.h"
#include "platform/fakes/FakeMessageBoxes.h"
#include "platform/fakes/FakeSettingsStore.h"
#include "platform/fakes/FakeShell.h"
#include "platform/fakes/FakeTextPrompt.h"
#include "tests/support/MemoryWorkbook.h"
#include "tests/support/ScriptedBlockPrompt.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <deque>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

// Readable failure output for Qt strings.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace sw::app::testing_support {

using test::ScriptedBlockPrompt;

// Its CreateApplication always throws ServerError, so Form_Load fails as it does when no
// spreadsheet program can be started.
class NoServer final : public excel::Server {
public:
    std::unique_ptr<excel::Application> CreateApplication() override
    {
        throw excel::ServerError("cannot start");
    }
};

inline std::string report(const std::string& description, int line)
{
    return description + "\r\nin Sheetwright2021/08/31.Form1.Form_Load at line " + std::to_string(line) +
           "\r\rPlease email screenshot of this message to help@example.test";
}

class Form1Test : public testing::Test {
protected:
    // Every test can open /w/a.xlsx: Sheet1 has two rows and Sheet2 has one. Tab 1, Sheet2, is
    // active, so active-sheet runs read only its row x, y.
    Form1Test()
    {
        test::MemoryWorkbook book("a.xlsx");
        book.addWorksheet("Sheet1").setRows(1, 1, {{"a", "b"}, {"c", "d"}});
        book.addWorksheet("Sheet2").setRows(1, 1, {{"x", "y"}});
        book.setActiveTab(1);
        opener.add("/w/a.xlsx", book);
    }

    // The window is made on first use. A test can therefore change server, settings or
    // randomFraction before it, and the window takes *server as it is at that moment.
    Form1& window()
    {
        if (!m_window) {
            m_window = std::make_unique<Form1>(
                Form1Services{*server, boxes, settings, shell, dialogs, folderPicker, textPrompt, clipboard,
                              [this] { return randomFraction; }, folder.path().toStdString(),
                              "help@example.test", "https://home.example/"});
        }
        return *m_window;
    }

    // Writes bytes to a path inside the temporary folder and makes any missing folders first. A
    // failed open ends only this helper, not the calling test.
    void writeFile(const QString& relative, const QByteArray& bytes)
    {
        QDir(folder.path()).mkpath(QFileInfo(relative).path());
        QFile file(folder.filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    test::MemoryOpener opener;
    ScriptedBlockPrompt prompt;
    // Opens workbooks through opener and asks prompt whenever a run needs a block of cells.
    excel::EmbeddedServer embedded{opener, &prompt};
    // A pointer, so a test can point it at another server before window() is first called.
    excel::Server* server = &embedded;
    platform::fakes::FakeMessageBoxes boxes;
    platform::fakes::FakeSettingsStore settings;
    platform::fakes::FakeShell shell;
    platform::fakes::FakeFileDialogs dialogs;
    platform::fakes::FakeFolderPicker folderPicker;
    platform::fakes::FakeTextPrompt textPrompt;
    platform::fakes::FakeClipboard clipboard;
    // What the window's random draw returns; 0.5 opens no home page.
    double randomFraction = 0.5;
    QTemporaryDir folder;

private:
    std::unique_ptr<Form1> m_window;
};

} // namespace sw::app::testing_support
