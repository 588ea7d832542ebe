#include "convert/ConversionRun.h"

#include "convert/Excel1.h"
#include "convert/excel/ServerAccess.h"
#include "convert/excel/ServerError.h"
#include "platform/ErrorReport.h"

#include <memory>
#include <optional>
#include <utility>

namespace sw::convert {
namespace {
using platform::PointerState;

void showMessage(platform::MessageBoxes& boxes, const char* text)
{
    (void)boxes.show({text, "", platform::MessageIcon::None, platform::MessageButtons::Ok});
}

// The objects of the current row; a step that needs one that is missing fails clearly.
struct CurrentWorkbook {
    std::unique_ptr<excel::Application> application;
    excel::Workbook* workbook = nullptr;

    excel::Application& app() const
    {
        if (!application)
            throw excel::ServerError("The spreadsheet server is not running for this file: it could not be opened.");
        return *application;
    }
    excel::Workbook& book() const
    {
        if (workbook == nullptr)
            throw excel::ServerError("There is no open workbook to convert: the file could not be opened.");
        return *workbook;
    }
};

} // namespace

void RunConversion(const InputRows& inputs, const ConversionOptions& options, ResultsSink& results,
                   RunServices& services)
{
    platform::ErrorTrap trap(services.boxes, {"Sheetwright", "Form1", "PushButton2_Click"}, services.supportEmail);
    platform::Pointer& pointer = services.pointer;

    if (trap.test(102, [&] { return inputs.count() == 0; })) {
        trap.step(168, [&] { showMessage(services.boxes, kNoFilesAdded); });
        return;
    }
    trap.step(104, [&] { pointer.set(PointerState::Hourglass); });

    bool declined = false; // a failing warning counts as consent
    trap.step(106, [&] { declined = excel::WarnIfExcelOpen(services.probe, services.boxes); });
    if (declined) {
        trap.step(166, [&] { pointer.set(PointerState::Default); });
        return;
    }

    bool blockNotChosen = false;
    int32_t entryCount = 0;
    trap.step(108, [&] { blockNotChosen = false; });
    trap.step(110, [&] { entryCount = inputs.count(); });

    // Emptying the results belongs to the run's first walk only, so no workbook's lines are lost;
    // one writer for the run creates each table once.
    ClearResults clear = ClearResults::Yes;
    sql::StatementWriter writer(options.statements, results);

    for (int32_t index = 1; index <= entryCount; ++index) {
        CurrentWorkbook current;
        std::string path;
        trap.step(112, [&] { path = inputs.text(index); });
        trap.step(114, [&] { pointer.set(PointerState::Hourglass); });
        trap.step(116, [&] { current.application = excel::OpenWorkbook(services.server, path); });
        trap.step(118, [&] { pointer.set(PointerState::Hourglass); });
        trap.step(120, [&] {
            excel::WorkbookList& open = current.app().Workbooks();
            current.workbook = &open.item(open.count());
        });

        if (trap.test(122, [&] { return options.scope == Scope::EntireWorkbook; })) {
            trap.step(124, [&] { pointer.set(PointerState::Hourglass); });
            trap.step(126, [&] {
                excel::Workbook& workbook = current.book();
                ConvertEntireWorkbook(workbook, options, {writer, index, std::exchange(clear, ClearResults::No)});
            });
        } else if (trap.test(128, [&] { return options.scope == Scope::ActiveSheet; })) {
            trap.step(130, [&] { pointer.set(PointerState::Hourglass); });
            trap.step(132, [&] {
                excel::Workbook& workbook = current.book();
                ConvertActiveSheet(workbook, options, {writer, index, std::exchange(clear, ClearResults::No)});
            });
        } else if (trap.test(134, [&] { return options.scope == Scope::Block; })) {
            std::optional<excel::Range> block;
            trap.step(136, [&] { pointer.set(PointerState::Hourglass); });
            trap.step(138, [&] { current.app().setVisible(true); });
            trap.step(140, [&] { block = excel::PromptForBlock(current.application.get()); });
            if (trap.test(142, [&] { return !block.has_value(); })) {
                trap.step(148, [&] { blockNotChosen = true; });
                trap.step(150, [&] { showMessage(services.boxes, kNoRangeSelected); });
            } else {
                trap.step(144, [&] { blockNotChosen = false; });
                trap.step(146, [&] { ConvertBlock(current.book(), *block, options, {writer, index, ClearResults::No}); });
            }
        }
        trap.step(152, [&] { current.app().Quit(); });
    }
    // The rows of an unfinished multi-row INSERT and the COMMIT of an open transaction.
    trap.step(156, [&] { writer.finish(); });

    if (trap.test(158, [&] { return blockNotChosen; })) {
        trap.step(166, [&] { pointer.set(PointerState::Default); });
        return;
    }
    trap.step(164, [&] { showMessage(services.boxes, kDone); });
    trap.step(166, [&] { pointer.set(PointerState::Default); });
}

} // namespace sw::convert
