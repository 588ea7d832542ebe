#include "handlers/ConversionRun.h"

#include "convert/Excel1.h"
#include "convert/excel/ServerAccess.h"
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
using convert::ClearResults;
using convert::RunCancelled;
using convert::Scope;
using convert::WalkTarget;

void showMessage(platform::MessageBoxes& boxes, const std::string& text,
                 platform::MessageIcon icon = platform::MessageIcon::None)
{
    (void)boxes.show({text, "", icon, platform::MessageButtons::Ok});
}

void showFailure(platform::MessageBoxes& boxes, const std::string& path, const std::string& reason,
                 bool opened, const std::string& linesLeft = {})
{
    showMessage(boxes, workbookFailureMessage(path, reason, opened, linesLeft),
                platform::MessageIcon::Exclamation);
}

// Gives up the lines of a workbook that failed since `saved`; returns what the failure report
// says of them, or "" when it wrote none.
std::string abandonWorkbook(sql::StatementWriter& writer, const sql::StatementWriter::Checkpoint& saved)
{
    const bool wrote = writer.linesSince(saved) > 0;
    const bool takenBack = saved.mark.has_value();
    if (writer.abandon(saved))
        return "Its lines made so far end in ROLLBACK: loading the results adds none of its rows.";
    if (!wrote)
        return "";
    return takenBack ? "Its lines made so far were taken out of the results."
                     : "Its lines made so far stay in the results; with \"Transaction\" on they would end in "
                       "ROLLBACK.";
}

// "N of M workbooks" as a sentence starts it.
std::string countOf(int32_t part, int32_t whole)
{
    return std::to_string(part) + " of " + std::to_string(whole) + (whole == 1 ? " workbook" : " workbooks");
}

// Runs `walk`; a fault of the workbook (not of the program) comes back as its text. A stop
// asked for by the progress sets `cancelled`.
template <class Walk> std::optional<std::string> workbookFault(Walk&& walk, bool& cancelled)
{
    try {
        std::forward<Walk>(walk)();
    } catch (const RunCancelled&) {
        cancelled = true;
    } catch (const excel::ServerError& e) {
        return e.what();
    } catch (const AreaTooLargeError& e) {
        return e.what();
    } catch (const sql::StatementError& e) {
        return e.what();
    }
    return std::nullopt;
}

// Asks whether to go on when listed workbooks are open elsewhere; true when the user declines.
bool declinedOpenWorkbooks(const InputRows& inputs, platform::MessageBoxes& boxes)
{
    std::vector<std::string> open;
    for (int32_t index = 1; index <= inputs.count(); ++index) {
        std::string path = inputs.text(index);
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

    trap.step(110, [&] { outcome.workbooks = inputs.count(); });

    // Emptying the results belongs to the run's first walk only, so no workbook's lines are lost;
    // one writer for the run creates each table once.
    ClearResults clear = ClearResults::Yes;
    sql::StatementWriter writer(options.statements, results);

    bool& cancelled = outcome.cancelled;
    for (int32_t index = 1; index <= outcome.workbooks && !cancelled; ++index) {
        std::string path;
        const int reportsBefore = trap.reportCount();
        trap.step(112, [&] { path = inputs.text(index); });
        if (trap.reportCount() != reportsBefore) {
            ++outcome.failed;
            continue;
        }
        if (services.progress != nullptr) {
            trap.step(114,
                      [&] { cancelled = !services.progress->startWorkbook(index, outcome.workbooks, path); });
            if (cancelled)
                break;
        }
        const WalkTarget target{writer, index, ClearResults::No, services.progress};
        // A workbook that does not open is reported once; none of its other steps can run.
        std::unique_ptr<excel::Application> application;
        excel::Workbook* workbook = nullptr;
        std::optional<std::string> fault;
        trap.step(116, [&] {
            fault = workbookFault(
                [&] {
                    application = excel::OpenWorkbook(services.server, path);
                    excel::WorkbookList& open = application->Workbooks();
                    workbook = &open.item(open.count());
                },
                cancelled);
        });
        if (fault || workbook == nullptr) {
            if (fault)
                trap.step(118, [&] { showFailure(services.boxes, path, *fault, false); });
            ++outcome.failed;
            continue;
        }

        // The run's first walk of a whole workbook or sheet empties the results, before the
        // workbook's lines are marked.
        if (clear == ClearResults::Yes &&
            (options.scope == Scope::EntireWorkbook || options.scope == Scope::ActiveSheet)) {
            writer.clearResults();
            clear = ClearResults::No;
        }
        // A workbook that fails leaves no rows: its lines are taken back where the results can
        // do that, else each workbook is a transaction of its own and the failed one's is rolled
        // back.
        const sql::StatementWriter::Checkpoint saved = writer.checkpoint();
        bool failed = false;
        bool declinedHere = false;
        const auto walkWhole = [&](int line, auto walk) {
            trap.step(line,
                      [&] { fault = workbookFault([&] { walk(*workbook, options, target); }, cancelled); });
        };
        if (trap.test(122, [&] { return options.scope == Scope::EntireWorkbook; })) {
            walkWhole(126, convert::ConvertEntireWorkbook);
        } else if (trap.test(128, [&] { return options.scope == Scope::ActiveSheet; })) {
            walkWhole(132, convert::ConvertActiveSheet);
        } else if (trap.test(134, [&] { return options.scope == Scope::Block; })) {
            std::optional<excel::Range> block;
            trap.step(138, [&] { application->setVisible(true); });
            trap.step(140, [&] { block = PromptForBlock(application.get()); });
            if (!block) {
                ++outcome.declined;
                declinedHere = true;
            } else {
                trap.step(146, [&] {
                    fault = workbookFault([&] { convert::ConvertBlock(*workbook, *block, options, target); },
                                          cancelled);
                });
            }
        }
        if (fault) {
            trap.step(150, [&] {
                showFailure(services.boxes, path, *fault, true, abandonWorkbook(writer, saved));
            });
            failed = true;
        } else if (!saved.mark && !cancelled) {
            writer.commit();
        }
        outcome.failed += failed ? 1 : 0;
        outcome.converted += !failed && !declinedHere && !cancelled ? 1 : 0;
        trap.step(152, [&] { application->Quit(); });
    }
    // The rows of an unfinished multi-row INSERT and the COMMIT of an open transaction.
    trap.step(156, [&] { writer.finish(); });
    trap.step(164, [&] { showMessage(services.boxes, closingMessage(outcome)); });
    return outcome;
}

} // namespace sw::handlers
