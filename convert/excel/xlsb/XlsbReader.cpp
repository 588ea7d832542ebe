#include "convert/excel/xlsb/XlsbReader.h"

#include "convert/excel/common/ReadAhead.h"
#include "convert/excel/common/StoredSheet.h"
#include "convert/excel/xlsb/detail/Globals.h"
#include "convert/excel/xlsb/detail/Package.h"
#include "convert/excel/xlsb/detail/Records.h"
#include "convert/excel/xlsb/detail/SheetReader.h"

#include <array>
#include <fstream>
#include <map>

namespace sw::xlsb {
namespace {

using detail::FileError;

// What all sheets of one workbook share: the package they are read from on first use.
struct XlsbBook final : excel::common::BookCells {
    explicit XlsbBook(const std::string& path) : BookCells(path), package(path) {}
    detail::Package package;
};

// Refuses files that cannot be a zip package before libzip sees them, with a reason.
void checkFileKind(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return; // the zip layer reports a missing or unreadable file
    std::array<unsigned char, 8> magic{};
    file.read(reinterpret_cast<char*>(magic.data()), magic.size());
    const auto got = file.gcount();
    if (got == 0)
        throw FileError("", excel::ReadFault::Empty);
    static constexpr std::array<unsigned char, 8> kOle2 = {0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1};
    if (got == 8 && magic == kOle2)
        throw FileError("it is a compound (OLE2) file, such as a legacy .xls or an encrypted workbook, "
                        "not a zip package",
                        excel::ReadFault::NotAWorkbook);
}

// The stored name of a part the workbook needs.
std::string requirePart(const detail::Package& package, const std::string& part, const std::string& what)
{
    const auto stored = package.find(part);
    if (!stored)
        throw FileError(what + " " + part + " is missing");
    return *stored;
}

std::unique_ptr<excel::Workbook> readWorkbook(const std::string& path, const excel::TextRenderer& renderer)
{
    checkFileKind(path);
    auto data = std::make_unique<XlsbBook>(path);
    data->renderer = &renderer;
    const detail::Package& package = data->package;
    const std::string workbookPart = package.mainPart();
    const std::string storedWorkbook = requirePart(package, workbookPart, "its workbook part");

    detail::WorkbookInfo info;
    {
        excel::common::ZipPackage::Reader source(package.zip(), storedWorkbook);
        detail::readWorkbookPart(source, workbookPart, info);
    }
    data->dates = info.dates;

    std::map<std::string, detail::Relationship> relationships;
    for (detail::Relationship& relationship : package.relationships(workbookPart)) {
        if (relationship.external)
            continue;
        const std::string_view type = detail::typeName(relationship.type);
        const auto stored = package.find(relationship.target);
        if (type == "styles" && stored) {
            excel::common::ZipPackage::Reader source(package.zip(), *stored);
            detail::readStylesPart(source, relationship.target, data->formats);
        } else if (type == "sharedStrings" && stored) {
            excel::common::ZipPackage::Reader source(package.zip(), *stored);
            detail::readSharedStringsPart(source, relationship.target, data->strings);
        }
        relationships.insert_or_assign(relationship.id, std::move(relationship));
    }

    XlsbBook& shared = *data;
    auto book = std::make_unique<excel::common::StoredWorkbook>(std::move(data));
    for (const detail::SheetEntry& sheet : info.sheets) {
        const auto part = excel::common::worksheetPartOf(relationships, sheet.name, sheet.relationshipId);
        if (!part) {
            book->addOtherSheet(sheet.name);
            continue;
        }
        const auto stored = package.find(*part);
        if (!stored)
            throw FileError("part " + *part + " of sheet \"" + sheet.name + "\" is missing");
        book->addStoredSheet(
            sheet.name,
            [&shared, part = *stored](excel::common::SheetContent& content) {
                excel::common::ZipPackage::Reader source(shared.package.zip(), part);
                const detail::SheetContext context{shared.formats, shared.strings.size()};
                // Inflating the part and reading its records overlap on two cores.
                excel::common::readPossiblyAhead(source, source.declaredSize(),
                                                 [&](excel::common::ByteSource& bytes) {
                                                     detail::readSheetPart(bytes, part, context, content);
                                                 });
            },
            excel::common::DeclaresArea::Yes);
    }
    if (book->sheetCount() == 0)
        throw FileError("it has no sheets");
    book->setActiveTab(info.activeTab);
    return book;
}

} // namespace

std::unique_ptr<excel::Workbook> openXlsbWorkbook(const std::string& path,
                                                  const excel::TextRenderer& renderer)
{
    return excel::common::readOrExplain(path, [&] { return readWorkbook(path, renderer); });
}

bool isXlsbPackage(const std::string& path)
{
    try {
        const detail::Package package(path);
        const auto part = package.find(package.mainPart());
        if (!part)
            return false;
        const std::string start = package.zip().readStart(*part, 4);
        // BrtBeginBook (type 131) with no payload: the bytes 0x83 0x01 0x00.
        return start.size() >= 3 && static_cast<unsigned char>(start[0]) == 0x83 &&
               static_cast<unsigned char>(start[1]) == 0x01;
    } catch (...) {
        return false;
    }
}

} // namespace sw::xlsb
