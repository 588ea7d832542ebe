#include "convert/excel/ServerAccess.h"

namespace sw::excel {

bool IsExcelRunning(const platform::ProcessProbe& probe)
{
    try {
        return probe.spreadsheetProgramRunning();
    } catch (...) {
        return false;
    }
}

bool WarnIfExcelOpen(const platform::ProcessProbe& probe, platform::MessageBoxes& boxes)
{
    if (!IsExcelRunning(probe))
        return false;
    const auto answer = boxes.show({kExcelOpenWarning, "", platform::MessageIcon::None,
                                    platform::MessageButtons::YesNo});
    return answer == platform::MessageAnswer::No;
}

std::unique_ptr<Application> OpenWorkbook(Server& server, const std::string& path)
{
    std::unique_ptr<Application> application = server.CreateApplication();
    (void)application->Workbooks().Open(path);
    return application;
}

std::optional<Range> PromptForBlock(Application* application)
{
    if (application == nullptr)
        return std::nullopt;
    try {
        return application->InputBox(kBlockPromptText, Application::kReferenceInput);
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace sw::excel
