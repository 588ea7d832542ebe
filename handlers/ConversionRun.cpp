#include "handlers/ConversionRun.h"

#include "convert/RunEngine.h"
#include "convert/excel/ServerError.h"
#include "handlers/ErrorReport.h"
#include "handlers/ServerPrompts.h"
#include "platform/LockFiles.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

namespace sw::handlers {
namespace {
using convert::AreaTooLargeError;
using convert::LinesLeft;
using convert::RunStep;
using convert::Scope;

void showMessage(platform::MessageBoxes& boxes, const std::string& text,
                 platform::MessageIcon icon = platform::MessageIcon::None)
{
    (void)boxes.show({text, "", icon, platform::MessageButtons::Ok});
}

// What the failure report says of a failed workbook's lines, or "" when it wrote none.
std::string linesLeftText(LinesLeft left)
{
    switch (left) {
    case LinesLeft::RolledBack:
        return "Its lines made so far end in ROLLBACK: loading the results adds none of its rows.";
    case LinesLeft::TakenBack:
        return "Its lines made so far were taken out of the results.";
    case LinesLeft::Stayed:
        return "Its lines made so far stay in the results; with \"Transaction\" on they would end in "
               "ROLLBACK.";
    case LinesLeft::None:
    case LinesLeft::OutputBroken:
        break;
    }
    return "";
}

// "N of M workbooks" as a sentence starts it.
std::string countOf(int32_t part, int32_t whole)
{
    return std::to_string(part) + " of " + std::to_string(whole) + (whole == 1 ? " workbook" : " workbooks");
}

// The text of a fault of the workbook itself (not of the program), which its own box reports.
std::optional<std::string> workbookFault(const std::exception_ptr& fault)
{
    try {
        std::rethrow_exception(fault);
    } catch (const excel::ServerError& e) {
        return e.what();
    } catch (const AreaTooLargeError& e) {
        return e.what();
    } catch (const sql::StatementError& e) {
        return e.what();
    } catch (...) {
    }
    return std::nullopt;
}

// The window's side of a run: a box for each workbook that fails, the block picker in the
// block scope, and the common error report, at the line of its step, for what is not the
// workbook's fault.
class WindowReport final : public convert::RunReport {
public:
    WindowReport(ErrorTrap& trap, RunServices& services, Scope scope)
        : m_trap(trap), m_services(services), m_scope(scope)
    {
    }

    bool startWorkbook(int32_t number, int32_t total, const std::string& path) override
    {
        bool goOn = true;
        if (m_services.progress != nullptr)
            m_trap.step(114, [&] { goOn = m_services.progress->startWorkbook(number, total, path); });
        return goOn;
    }
    bool rowDone() override { return m_services.progress == nullptr || m_services.progress->rowDone(); }
    bool keepGoing() override { return m_services.progress == nullptr || m_services.progress->keepGoing(); }

    std::optional<excel::Range> blockFor(excel::Application& application, excel::Workbook&) override
    {
        std::optional<excel::Range> block;
        m_trap.step(138, [&] { application.setVisible(true); });
        m_trap.step(140, [&] { block = PromptForBlock(&application); });
        return block;
    }

    void failed(const convert::WorkbookFailure& failure) override
    {
        const std::optional<std::string> fault = workbookFault(failure.fault);
        if (!fault) {
            m_trap.step(lineOf(failure.step), [&] { std::rethrow_exception(failure.fault); });
            return;
        }
        const bool opened = failure.step == RunStep::Walk;
        m_trap.step(opened ? 150 : 118, [&] {
            showMessage(
                m_services.boxes,
                workbookFailureMessage(failure.path, *fault, opened, linesLeftText(failure.linesLeft)),
                platform::MessageIcon::Exclamation);
        });
    }

    void finishFailed(std::exception_ptr fault) override
    {
        m_trap.step(156, [&] { std::rethrow_exception(fault); });
    }

private:
    // The line of the handler that a step of the run stands for in the error report.
    [[nodiscard]] int lineOf(RunStep step) const
    {
        switch (step) {
        case RunStep::ListPath:
            return 112;
        case RunStep::Open:
            return 116;
        case RunStep::Walk:
            break;
        }
        return m_scope == Scope::EntireWorkbook ? 126 : m_scope == Scope::ActiveSheet ? 132 : 146;
    }

    ErrorTrap& m_trap;
    RunServices& m_services;
    Scope m_scope;
};

// Asks whether to go on when listed workbooks are open elsewhere; true when the user declines.
bool declinedOpenWorkbooks(const InputRows& inputs, platform::MessageBoxes& boxes)
{
    std::vector<std::string> open;
    for (int32_t index = 1; index <= inputs.count(); ++index) {
        std::string path = inputs.path(index);
        if (platform::lockFileOf(path) && std::find(open.begin(), open.end(), path) == open.end())
            open.push_back(std::move(path));
    }
    if (open.empty())
        return false;
    const auto answer = boxes.show(
        {openWorkbooksQuestion(open), "", platform::MessageIcon::Question, platform::MessageButtons::YesNo});
    return answer == platform::MessageAnswer::No;
}

} // namespace

std::string openWorkbooksQuestion(const std::vector<std::string>& paths)
{
    std::string text = paths.size() == 1 ? "This workbook is open in a spreadsheet program:\r\n"
                                         : "These workbooks are open in a spreadsheet program:\r\n";
    for (const std::string& path : paths)
        text += path + "\r\n";
    text += paths.size() == 1
                ? "\r\nIts latest unsaved changes will not be in the output; save it there first to "
                  "include them.\r\n\r\n"
                : "\r\nTheir latest unsaved changes will not be in the output; save them there first "
                  "to include them.\r\n\r\n";
    return text + "Would you like to proceed anyway?";
}

std::string workbookFailureMessage(const std::string& path, const std::string& reason, bool opened,
                                   const std::string& linesLeft)
{
    std::string text =
        (opened ? "This workbook could not be converted:\r\n" : "This workbook could not be opened:\r\n") +
        path + "\r\n\r\n" + reason + "\r\n\r\n";
    if (!linesLeft.empty())
        text += linesLeft + "\r\n\r\n";
    text +=
        opened
            ? "Choose other cells (another scope or block) or other options and convert it again."
            : "Check that the file is there and that a spreadsheet program opens it, then convert it again, "
              "or remove it from the list.";
    return text;
}

std::string closingMessage(const RunOutcome& outcome)
{
    if (outcome.cancelled)
        return "The run was cancelled. The lines made so far are kept; " +
               countOf(outcome.converted, outcome.workbooks) + (outcome.converted == 1 ? " was" : " were") +
               " converted completely.";
    std::string text = kDone;
    if (outcome.failed > 0)
        text += " " + countOf(outcome.failed, outcome.workbooks) + " could not be converted.";
    if (outcome.declined > 0)
        text += " " + countOf(outcome.declined, outcome.workbooks) +
                (outcome.declined == 1 ? " was" : " were") + " skipped: no block was chosen.";
    return text;
}

RunOutcome RunConversion(const InputRows& inputs, const convert::ConversionOptions& options,
                         convert::ResultsSink& results, RunServices& services)
{
    ErrorTrap trap(services.boxes, {"Sheetwright", "Form1", "PushButton2_Click"}, services.supportEmail);
    RunOutcome outcome;

    if (trap.test(102, [&] { return inputs.count() == 0; })) {
        trap.step(168, [&] { showMessage(services.boxes, kNoFilesAdded); });
        return outcome;
    }

    bool declined = false; // a failing warning counts as consent
    trap.step(106, [&] { declined = declinedOpenWorkbooks(inputs, services.boxes); });
    if (declined)
        return outcome;

    WindowReport report(trap, services, options.scope);
    outcome = convert::runConversion(inputs, options, services.server, results, report);
    trap.step(164, [&] { showMessage(services.boxes, closingMessage(outcome)); });
    return outcome;
}

} // namespace sw::handlers
