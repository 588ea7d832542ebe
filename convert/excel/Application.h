// The spreadsheet server: instances of an application that open workbooks and ask the user
// for a block of cells.
#pragma once

#include "convert/excel/Range.h"
#include "convert/excel/Workbook.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sw::excel {

// Turns a path into an open workbook. Throws ServerError with a description the user can act
// on (missing file, not a workbook, damaged, encrypted, ...).
class WorkbookOpener {
public:
    virtual ~WorkbookOpener() = default;
    [[nodiscard]] virtual std::unique_ptr<Workbook> open(const std::string& path) = 0;
};

// Asks the user to pick a block of cells in the workbook shown; returns a reference text such
// as "B2:D5" or "Sheet2!A1:C9", or none when the user cancels.
class BlockPrompt {
public:
    virtual ~BlockPrompt() = default;
    [[nodiscard]] virtual std::optional<std::string> askForBlock(std::string_view prompt,
                                                                 Workbook& workbook) = 0;
};

// The workbooks open in one application instance; item 1 was opened first.
class WorkbookList {
public:
    explicit WorkbookList(WorkbookOpener& opener) : m_opener(opener) {}

    Workbook& Open(const std::string& path);
    [[nodiscard]] int32_t count() const { return static_cast<int32_t>(m_open.size()); }
    // Throws ServerError outside 1..count.
    [[nodiscard]] Workbook& item(int32_t index);

private:
    WorkbookOpener& m_opener;
    std::vector<std::unique_ptr<Workbook>> m_open;
};

// One instance of the server. After Quit every member throws ServerError.
class Application {
public:
    // The input box type that returns a cell reference.
    static constexpr int kReferenceInput = 8;

    Application(WorkbookOpener& opener, BlockPrompt* prompt);

    [[nodiscard]] WorkbookList& Workbooks();
    [[nodiscard]] bool Visible() const;
    void setVisible(bool visible);

    // Asks for a block in the most recently opened workbook. Returns none when the user
    // cancels; throws ServerError when no workbook is open, type is not 8, no prompt is
    // available or the answer is not a reference to a worksheet of the workbook.
    [[nodiscard]] std::optional<Range> InputBox(std::string_view prompt, int type);

    void Quit();

private:
    void checkRunning() const;

    WorkbookList m_workbooks;
    BlockPrompt* m_prompt;
    bool m_visible = false;
    bool m_quit = false;
};

// The block `reference` names in `workbook`, e.g. "B2:D5" on the active sheet or
// "'Sheet 2'!A1:C9". Throws ServerError when it names no block of a worksheet of the workbook.
[[nodiscard]] Range blockAt(Workbook& workbook, std::string_view reference);

// Creates application instances: the counterpart of creating "Excel.Application".
class Server {
public:
    virtual ~Server() = default;
    // A new, invisible, independent instance. Throws ServerError when none can be made.
    [[nodiscard]] virtual std::unique_ptr<Application> CreateApplication() = 0;
};

// The server embedded in this program: instances read workbooks through the opener.
class EmbeddedServer final : public Server {
public:
    EmbeddedServer(WorkbookOpener& opener, BlockPrompt* prompt) : m_opener(opener), m_prompt(prompt) {}
    [[nodiscard]] std::unique_ptr<Application> CreateApplication() override
    {
        return std::make_unique<Application>(m_opener, m_prompt);
    }

private:
    WorkbookOpener& m_opener;
    BlockPrompt* m_prompt;
};

} // namespace sw::excel
