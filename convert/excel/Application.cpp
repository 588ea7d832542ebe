#include "convert/excel/Application.h"

#include "convert/excel/ServerError.h"

namespace sw::excel {

Workbook& WorkbookList::Open(const std::string& path)
{
    m_open.push_back(m_opener.open(path));
    return *m_open.back();
}

Workbook& WorkbookList::item(int32_t index)
{
    if (index < 1 || index > count())
        throw ServerError(count() == 0 ? std::string("No workbook is open.")
                                       : "There is no workbook number " + std::to_string(index) + ".");
    return *m_open[static_cast<size_t>(index - 1)];
}

Application::Application(WorkbookOpener& opener, BlockPrompt* prompt) : m_workbooks(opener), m_prompt(prompt)
{
}

void Application::checkRunning() const
{
    if (m_quit)
        throw ServerError("The spreadsheet server instance has already quit.");
}

WorkbookList& Application::Workbooks()
{
    checkRunning();
    return m_workbooks;
}

bool Application::Visible() const
{
    checkRunning();
    return m_visible;
}

void Application::setVisible(bool visible)
{
    checkRunning();
    m_visible = visible;
}

std::optional<Range> Application::InputBox(std::string_view prompt, int type)
{
    checkRunning();
    if (type != kReferenceInput)
        throw ServerError("Only cell references (input type 8) can be asked for.");
    if (m_prompt == nullptr)
        throw ServerError("This program cannot ask for a block of cells here.");
    Workbook& workbook = m_workbooks.item(m_workbooks.count());
    const std::optional<std::string> answer = m_prompt->askForBlock(prompt, workbook);
    if (!answer)
        return std::nullopt;
    return blockAt(workbook, *answer);
}

Range blockAt(Workbook& workbook, std::string_view reference)
{
    const Reference ref = parseReference(reference);
    excel::Worksheet& sheet = ref.sheet ? workbook.worksheetNamed(*ref.sheet) : workbook.ActiveSheet();
    return Range(sheet, ref.firstRow, ref.firstColumn, ref.lastRow, ref.lastColumn);
}

void Application::Quit()
{
    checkRunning();
    m_quit = true;
}

} // namespace sw::excel
