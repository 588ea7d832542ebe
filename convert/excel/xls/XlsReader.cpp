#include "convert/excel/xls/XlsReader.h"

#include "convert/excel/ServerError.h"
#include "convert/excel/common/ReadErrors.h"
#include "convert/excel/common/StoredSheet.h"
#include "convert/excel/xls/cfb/CompoundFile.h"
#include "convert/excel/xls/detail/Globals.h"
#include "convert/excel/xls/detail/OldBiff.h"
#include "convert/excel/xls/detail/SheetReader.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <strings.h>

namespace sw::xls {
namespace {

using detail::FileError;

// What all sheets of one workbook share: the workbook stream they are read from on first use,
// and what its globals say.
struct XlsBook final : excel::common::BookCells {
    explicit XlsBook(const std::string& path) : BookCells(path) {}
    std::vector<uint8_t> stream;
    detail::Globals globals{formats, strings};
};

std::optional<std::string> findRootName(const std::vector<std::string>& names, const char* wanted)
{
    for (const std::string& name : names) {
        if (strcasecmp(name.c_str(), wanted) == 0)
            return name;
    }
    return std::nullopt;
}

// The stream with the BIFF records: "Workbook" (BIFF8) before "Book" (BIFF5/7), since a file
// saved for both holds both.
std::optional<std::string> workbookStream(const std::vector<std::string>& names)
{
    if (auto name = findRootName(names, "Workbook"))
        return name;
    return findRootName(names, "Book");
}

// The first bytes of the file, up to `count`; fewer for a shorter or unreadable file.
std::vector<uint8_t> firstBytes(const std::string& path, size_t count)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> head(count);
    file.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(count));
    head.resize(static_cast<size_t>(file.gcount()));
    return head;
}

// The whole file: a bare stream of BIFF records, as Excel 2.x-4.0 saved worksheets and
// workbooks (and as BIFF5-8 workbooks may be stored too).
std::vector<uint8_t> readWholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        throw FileError(std::strerror(errno), excel::ReadFault::CannotOpen);
    const std::streamoff size = file.tellg();
    if (size < 0)
        throw FileError("the file cannot be read");
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(bytes.data()), size))
        throw FileError("the file cannot be read to its end");
    return bytes;
}

// Explains a file that is neither a compound file nor a stream of BIFF records.
[[noreturn]] void refuseFileKind(const std::string& path)
{
    if (firstBytes(path, 1).empty())
        throw FileError("", excel::ReadFault::Empty);
    throw FileError(
        "it is neither a compound (OLE2) file nor a stream of Excel records, as .xls workbooks are",
        excel::ReadFault::NotAWorkbook);
}

// The stream of BIFF records: a root stream of a compound file, or the whole file.
std::vector<uint8_t> readRecordStream(const std::string& path)
{
    if (!cfb::hasSignature(path)) {
        if (!detail::isBiffRecordStream(firstBytes(path, 8), false))
            refuseFileKind(path);
        return readWholeFile(path);
    }
    const cfb::CompoundFile file(path);
    const std::vector<std::string> names = file.rootNames();
    const auto stream = workbookStream(names);
    if (!stream) {
        if (findRootName(names, "EncryptionInfo"))
            throw detail::PasswordError();
        throw FileError("its compound file holds no Workbook or Book stream");
    }
    return file.readStream(*stream);
}

// The name Excel gives the one sheet of a worksheet file: the file's name without extension.
std::string worksheetName(const std::string& path)
{
    const std::string stem = std::filesystem::path(path).stem().string();
    return stem.empty() ? "Sheet1" : stem;
}

std::unique_ptr<excel::Workbook> readWorkbook(const std::string& path, const excel::TextRenderer& renderer)
{
    auto data = std::make_unique<XlsBook>(path);
    data->renderer = &renderer;
    data->stream = readRecordStream(path);
    if (detail::isOldBiffStream(data->stream))
        detail::readOldGlobals(data->stream, worksheetName(path), data->globals);
    else
        detail::readGlobals(data->stream, data->globals);
    if (data->globals.sheets.empty())
        throw FileError("it has no sheets");
    data->dates = data->globals.dates;

    XlsBook& shared = *data;
    auto book = std::make_unique<excel::common::StoredWorkbook>(std::move(data));
    for (const detail::SheetEntry& sheet : shared.globals.sheets) {
        // Chart, macro and module sheets hold no cells to convert but keep their tab.
        if (sheet.kind != detail::SheetKind::Worksheet) {
            book->addOtherSheet(sheet.name);
            continue;
        }
        book->addStoredSheet(sheet.name, [&shared, name = sheet.name,
                                          offset = sheet.offset](excel::common::SheetContent& content) {
            try {
                detail::readSheet(shared.stream, offset, shared.globals, content);
            } catch (const FileError& error) { // the stream has no part names: name the sheet
                throw FileError("sheet \"" + name + "\": " + error.what());
            }
        });
    }
    book->setActiveTab(shared.globals.activeTab);
    return book;
}

} // namespace

std::unique_ptr<excel::Workbook> openXlsWorkbook(const std::string& path, const excel::TextRenderer& renderer)
{
    return excel::common::readOrExplain(path, [&] {
        std::error_code error;
        if (!std::filesystem::exists(path, error))
            throw FileError("", excel::ReadFault::Missing);
        try {
            return readWorkbook(path, renderer);
        } catch (const detail::PasswordError&) {
            throw FileError("", excel::ReadFault::Encrypted);
        } catch (const detail::UnsupportedError& failure) {
            throw FileError(failure.what(), excel::ReadFault::Unsupported);
        } catch (const cfb::CfbError& failure) {
            throw FileError(failure.what());
        }
    });
}

bool isXlsFile(const std::string& path)
{
    try {
        if (!cfb::hasSignature(path))
            return detail::isBiffRecordStream(firstBytes(path, 8), true);
        const cfb::CompoundFile file(path);
        const std::vector<std::string> names = file.rootNames();
        return workbookStream(names).has_value() && !findRootName(names, "EncryptionInfo");
    } catch (...) {
        return false;
    }
}

} // namespace sw::xls
