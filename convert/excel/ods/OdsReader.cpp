#include "convert/excel/ods/OdsReader.h"

#include "convert/excel/ServerError.h"
#include "convert/excel/common/TabbedWorkbook.h"
#include "convert/excel/common/ZipPackage.h"
#include "convert/excel/ods/detail/ContentParser.h"
#include "convert/excel/ods/detail/OdsWorkbook.h"
#include "convert/excel/ods/detail/PackageInfo.h"
#include "convert/excel/ods/detail/StyleSheet.h"

#include <filesystem>
#include <new>

namespace sw::ods {
namespace {

using excel::common::FileError;

std::unique_ptr<excel::Workbook> readWorkbook(const std::string& path, const excel::TextRenderer& renderer)
{
    std::error_code error;
    if (std::filesystem::exists(path, error) && std::filesystem::file_size(path, error) == 0 && !error)
        throw FileError("", excel::ReadFault::Empty);
    const excel::common::ZipPackage package(path);
    if (!package.contains("content.xml"))
        throw FileError("it has no content.xml part, so it is no OpenDocument spreadsheet",
                        excel::ReadFault::NotAWorkbook);
    if (detail::isContentEncrypted(package))
        throw FileError("", excel::ReadFault::Encrypted);

    auto texts = std::make_unique<detail::StringPool>();
    auto formats = std::make_unique<detail::CellFormats>(renderer);
    detail::StyleSheet styles(formats->codes());
    detail::readStylesPart(package, styles);
    detail::Content content = detail::readContent(package, *texts, renderer, styles, *formats);
    if (content.body == detail::BodyKind::OtherDocument)
        throw FileError("it is an OpenDocument file but not a spreadsheet");
    if (content.body == detail::BodyKind::NoBody)
        throw FileError("its content.xml has no office:body");
    if (content.tables.empty())
        throw FileError("it has no tables");

    auto book = std::make_unique<detail::OdsWorkbook>(excel::common::fileNameOf(path), std::move(texts),
                                                      std::move(formats));
    // Dates count from 1899-12-30, as in the 1900 system from March 1900 on.
    book->setFormats(renderer, excel::DateSystem::Date1900);
    for (detail::Table& table : content.tables)
        book->addWorksheet(std::move(table.name), std::move(table.cells), std::move(table.merged));
    if (const auto active = detail::readActiveTable(package))
        book->setActiveTable(*active);
    return book;
}

} // namespace

std::unique_ptr<excel::Workbook> openOdsWorkbook(const std::string& path, const excel::TextRenderer& renderer)
{
    return excel::common::readOrExplain(path, [&] { return readWorkbook(path, renderer); });
}

bool isOdsPackage(const std::string& path)
{
    try {
        const excel::common::ZipPackage package(path);
        if (detail::hasSpreadsheetMediaType(package))
            return true;
        return package.contains("content.xml") &&
               detail::readBodyKind(package) == detail::BodyKind::Spreadsheet;
    } catch (...) {
        return false;
    }
}

} // namespace sw::ods
