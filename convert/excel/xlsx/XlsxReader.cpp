/*
 * Opens a zip-packaged SpreadsheetML workbook. checkFileKind first turns away empty and OLE2 files
 * with their own fault. readWorkbook then finds the main part through the package relationships,
 * parses it with WorkbookHandler, reads styles and shared strings at once, and registers each
 * worksheet with a loader that reads its part only when the sheet is first used. XlsxBook holds
 * the open package and the shared tables; StoredWorkbook owns it, and the loaders keep a reference
 * to it. isXlsxPackage reuses mainPart and WorkbookHandler in a stop-early mode and turns every
 * failure into false.
 */
#include "convert/excel/xlsx/XlsxReader.h"

#include "convert/excel/ServerError.h"
#include "convert/excel/common/StoredSheet.h"
#include "convert/excel/xlsx/detail/SheetParser.h"
#include "convert/excel/xlsx/detail/Styles.h"
#include "convert/excel/xlsx/detail/Values.h"
#include "convert/excel/xlsx/detail/Xml.h"

#include <array>
#include <charconv>
#include <fstream>
#include <map>

namespace sw::xlsx {
namespace {

using detail::FileError;

// What all sheets of one workbook share: the package they are read from on first use.
struct XlsxBook final : excel::common::BookCells {
    explicit XlsxBook(const std::string& path) : BookCells(path), package(detail::openPackage(path)) {}
    detail::ZipPackage package;
    // Stays 0 when the workbook has no sharedStrings relationship, so any cell of type s then
    // fails its read.
    uint32_t sharedCount = 0; // strings from here on are the sheets' inline ones
};

// True when the OLE2 file holds a stream named "EncryptionInfo", which is how an encrypted
// Office Open XML package is stored (MS-OFFCRYPTO 2.1.1). Directory entries hold names in
// UTF-16LE; they may be anywhere in the file, so it is read through in pieces.
bool holdsEncryptionInfo(std::ifstream& file)
{
    static constexpr std::string_view kAscii = "EncryptionInfo";
    // The name in UTF-16LE, built by following each ASCII byte with a zero byte.
    std::string name;
    for (const char c : kAscii) {
        name += c;
        name += '\0';
    }
    // The 8-byte signature read may have left the stream in a failed or end state, so its state is
    // cleared and it is rewound to scan from the first byte.
    file.clear();
    file.seekg(0);
    std::string window;
    std::array<char, 1 << 16> buffer;
    // A short final read sets failbit but still leaves gcount bytes, so the loop handles that
    // piece and stops on the next read, which gets none.
    while (file.read(buffer.data(), buffer.size()) || file.gcount() > 0) {
        window.append(buffer.data(), static_cast<size_t>(file.gcount()));
        if (window.find(name) != std::string::npos)
            return true;
        // Keeps the last name.size() bytes so a name split across two 64 KiB pieces is still
        // found, while the window never grows beyond one piece plus that tail.
        window.erase(0, window.size() - std::min(window.size(), name.size()));
    }
    return false;
}

// Refuses files that cannot be a zip package before libzip sees them, with a reason.
void checkFileKind(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return; // libzip reports a missing or unreadable file
    std::array<unsigned char, 8> magic{};
    file.read(reinterpret_cast<char*>(magic.data()), magic.size());
    const auto got = file.gcount();
    // A file of zero bytes gets its own fault instead of a zip error.
    if (got == 0)
        throw FileError("", excel::ReadFault::Empty);
    static constexpr std::array<unsigned char, 8> kOle2 = {0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1};
    // Only a full 8-byte OLE2 signature counts; anything else, including a file shorter than 8
    // bytes, is left to the zip reader to judge.
    if (got == 8 && magic == kOle2) {
        if (holdsEncryptionInfo(file))
            throw FileError("", excel::ReadFault::Encrypted);
        throw FileError("it is a legacy binary (OLE2) file, not an Office Open XML package",
                        excel::ReadFault::NotAWorkbook);
    }
}

// The workbook part: the target of the package's officeDocument relationship (ECMA-376
// Part 2, 9.3), or xl/workbook.xml where a writer left the relationship out.
std::string mainPart(const detail::ZipPackage& package)
{
    // Package-level relationships are those of the empty source; the first internal officeDocument
    // one wins.
    for (const detail::Relationship& relationship : detail::readRelationships(package, "")) {
        if (detail::typeName(relationship.type) == "officeDocument" && !relationship.external)
            return relationship.target;
    }
    // Reached only when no relationship qualifies; a found target is returned even if that part is
    // absent, which the callers then check.
    if (package.contains("xl/workbook.xml"))
        return "xl/workbook.xml";
    throw FileError("it has no workbook part");
}

struct SheetEntry {
    std::string name;
    std::string relationshipId;
};

// Reads workbook.xml (ECMA-376-1, 18.2.27 workbook): the date system, the active tab
// of the first view and the sheets in tab order.
class WorkbookHandler final : public detail::XmlHandler {
public:
    void startElement(const detail::XmlName& name, const char** attributes) override
    {
        // The first element seen is the root: only its name decides isWorkbook, and done() relies
        // on m_sawRoot to end parsing there in stop-early mode.
        if (!m_sawRoot) {
            m_sawRoot = true;
            m_isWorkbook = detail::isSpreadsheet(name, "workbook");
        }
        // Elements from other namespaces are skipped, whatever their local name.
        if (!detail::isSpreadsheetNamespace(name.uri))
            return;
        if (name.local == "workbookPr") {
            dates = detail::isTrue(detail::attribute(attributes, "date1904")) ? excel::DateSystem::Date1904
                                                                              : excel::DateSystem::Date1900;
        } else if (name.local == "workbookView" && !m_sawView) {
            m_sawView = true;
            if (const char* tab = detail::attribute(attributes, "activeTab")) {
                const std::string_view text(tab);
                std::from_chars(text.data(), text.data() + text.size(), activeTab);
            }
        } else if (name.local == "sheet") {
            const char* sheetName = detail::attribute(attributes, "name");
            const char* id = detail::relationshipId(attributes);
            // A sheet without a name or relationship id cannot be tied to a part, so the whole
            // workbook is refused.
            if (!sheetName || !id)
                throw FileError("a sheet in its workbook part lacks a name or relationship id");
            std::string decoded = sheetName; // ST_Xstring, like cell text
            detail::decodeEscapes(decoded);
            sheets.push_back({std::move(decoded), id});
        }
    }
    void endElement(const detail::XmlName&) override {}
    [[nodiscard]] bool done() const override { return m_stopAfterRoot && m_sawRoot; }

    void stopAfterRoot() { m_stopAfterRoot = true; }
    [[nodiscard]] bool isWorkbook() const { return m_isWorkbook; }

    excel::DateSystem dates = excel::DateSystem::Date1900;
    size_t activeTab = 0;
    std::vector<SheetEntry> sheets;

private:
    bool m_sawRoot = false;
    bool m_isWorkbook = false;
    bool m_sawView = false;
    bool m_stopAfterRoot = false;
};

std::unique_ptr<excel::Workbook> readWorkbook(const std::string& path, const excel::TextRenderer& renderer)
{
    auto data = std::make_unique<XlsxBook>(path);
    data->renderer = &renderer;
    const detail::ZipPackage& package = data->package;
    // A relationship's target need not exist, so it is checked here to give a clearer reason.
    const std::string workbookPart = mainPart(package);
    if (!package.contains(workbookPart))
        throw FileError("its workbook part " + workbookPart + " is missing");

    WorkbookHandler workbook;
    detail::parsePart(package, workbookPart, workbook);
    if (!workbook.isWorkbook())
        throw FileError("its main part " + workbookPart + " is not a spreadsheet workbook");
    data->dates = workbook.dates;

    std::map<std::string, detail::Relationship> relationships;
    // External relationships are skipped before the map insert, so a sheet pointing at one finds
    // no part; a repeated id keeps the later relationship.
    for (detail::Relationship& relationship : detail::readRelationships(package, workbookPart)) {
        const std::string_view type = detail::typeName(relationship.type);
        if (relationship.external) {
            continue;
        } else if (type == "styles" && package.contains(relationship.target)) {
            // Styles and shared strings are read now, before any sheet loader can run, since each
            // loader reads formats and sharedCount from the book.
            detail::readStyles(package, relationship.target, data->formats);
        } else if (type == "sharedStrings" && package.contains(relationship.target)) {
            data->sharedCount = detail::readSharedStrings(package, relationship.target, data->strings);
        }
        relationships.insert_or_assign(relationship.id, std::move(relationship));
    }

    // Taken before the move: the unique_ptr moves into the workbook, but the XlsxBook it points at
    // stays where it is, so this reference stays valid while the workbook lives.
    XlsxBook& shared = *data;
    auto book = std::make_unique<excel::common::StoredWorkbook>(std::move(data));
    for (const SheetEntry& sheet : workbook.sheets) {
        const auto part = excel::common::worksheetPartOf(relationships, sheet.name, sheet.relationshipId);
        // A sheet whose relationship gives no worksheet part is still added by name through
        // addOtherSheet rather than dropped.
        if (!part) {
            book->addOtherSheet(sheet.name);
            continue;
        }
        // A missing worksheet part fails the open at once, not later when the sheet is read.
        if (!package.contains(*part))
            throw FileError("part " + *part + " of sheet \"" + sheet.name + "\" is missing");
        book->addStoredSheet(
            sheet.name,
            [&shared, part = *part](excel::common::SheetContent& content) {
                detail::readWorksheet(shared.package, part,
                                      {shared.formats, shared.sharedCount, shared.dates}, content);
            },
            excel::common::DeclaresArea::Yes);
    }
    if (book->sheetCount() == 0)
        throw FileError("it has no sheets");
    // The tab index from the file is passed on unchecked.
    book->setActiveTab(workbook.activeTab);
    return book;
}

} // namespace

std::unique_ptr<excel::Workbook> openXlsxWorkbook(const std::string& path,
                                                  const excel::TextRenderer& renderer)
{
    return excel::common::readOrExplain(path, [&] {
        // The signature check runs before libzip so an encrypted or legacy file gets its own
        // reason instead of a zip error.
        checkFileKind(path);
        return readWorkbook(path, renderer);
    });
}

bool isXlsxPackage(const std::string& path)
{
    // Any exception, of whatever type, makes the answer false.
    try {
        const detail::ZipPackage package = detail::openPackage(path);
        const std::string part = mainPart(package);
        if (!package.contains(part))
            return false;
        WorkbookHandler root;
        // Parsing stops once the root element is seen, so only the start of the main part is read.
        root.stopAfterRoot();
        detail::parsePart(package, part, root);
        return root.isWorkbook();
    } catch (...) {
        return false;
    }
}

} // namespace sw::xlsx
