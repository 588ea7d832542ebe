#include "convert/excel/common/TabbedWorkbook.h"

#include "convert/excel/ServerError.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace sw::excel::common {

excel::Range SheetBase::usedRange(const UsedBounds& used)
{
    if (!used.any)
        return Cells(1, 1);
    return {*this, used.firstRow, used.firstColumn, used.lastRow, used.lastColumn};
}

excel::Worksheet& TabbedWorkbook::ActiveSheet()
{
    if (m_sheets.empty())
        throw excel::ServerError("Workbook \"" + m_name + "\" has no sheets.");
    return *m_sheets[m_activeTab < m_sheets.size() ? m_activeTab : 0];
}

void TabbedWorkbook::addSheet(std::unique_ptr<excel::Worksheet> sheet)
{
    m_worksheets.push_back(sheet.get());
    m_sheets.push_back(std::move(sheet));
}

void TabbedWorkbook::addOtherSheet(std::string name)
{
    m_sheets.push_back(std::make_unique<excel::ChartSheet>(std::move(name)));
}

std::string fileNameOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string lowerExtension(const std::string& path)
{
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

void clearRowTexts(std::vector<std::string>& texts, int32_t firstColumn, int32_t lastColumn)
{
    texts.resize(lastColumn >= firstColumn ? static_cast<size_t>(lastColumn - firstColumn) + 1 : 0);
    for (std::string& text : texts)
        text.clear();
}

} // namespace sw::excel::common
