#include "convert/excel/csv/TextReader.h"

#include "convert/excel/ServerError.h"
#include "convert/excel/common/ReadErrors.h"
#include "convert/excel/common/TabbedWorkbook.h"
#include "convert/excel/csv/detail/Decoder.h"
#include "convert/excel/csv/detail/FieldParser.h"
#include "convert/excel/csv/detail/TextSheet.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <vector>

namespace sw::csv {
namespace {

using detail::Encoding;

constexpr size_t kPieceSize = 64 * 1024;
constexpr size_t kMaxTabNameCharacters = 31;

// The file name without extension, cut to the 31 characters a tab name holds (whole UTF-8
// characters are kept).
std::string sheetName(const std::string& path)
{
    std::string name = std::filesystem::path(path).stem().string();
    size_t characters = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        if ((static_cast<unsigned char>(name[i]) & 0xC0) == 0x80)
            continue; // a continuation byte
        if (++characters > kMaxTabNameCharacters) {
            name.resize(i);
            break;
        }
    }
    return name;
}

// How many bytes of the file an ASCII character takes.
size_t bytesPerAsciiCharacter(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf16LE:
    case Encoding::Utf16BE:
        return 2;
    case Encoding::Utf32LE:
    case Encoding::Utf32BE:
        return 4;
    default:
        return 1;
    }
}

// Reads the whole file through the decoder into `fields`. Returns false when the file had
// no byte order mark and proved not to be UTF-8; `fields` must then be cleared.
bool readFile(std::ifstream& file, Encoding encoding, size_t skip, char delimiter, detail::FieldStore& fields)
{
    detail::Decoder decoder(encoding);
    detail::FieldParser parser(delimiter, fields);
    std::vector<char> piece(kPieceSize);
    std::string utf8;
    file.clear();
    file.seekg(static_cast<std::streamoff>(skip));
    for (;;) {
        file.read(piece.data(), static_cast<std::streamsize>(piece.size()));
        const auto got = static_cast<size_t>(file.gcount());
        if (got == 0) {
            if (file.bad())
                throw detail::FileError(std::strerror(errno), excel::ReadFault::CannotOpen);
            break;
        }
        utf8.clear();
        if (!decoder.decode({piece.data(), got}, utf8))
            return false;
        parser.feed(utf8);
    }
    utf8.clear();
    if (!decoder.finish(utf8))
        return false;
    parser.feed(utf8);
    parser.finish();
    return true;
}

std::unique_ptr<excel::Workbook> readWorkbook(const std::string& path)
{
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        throw detail::FileError("", excel::ReadFault::Missing);
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw detail::FileError(std::strerror(errno), excel::ReadFault::CannotOpen);

    std::vector<char> start(detail::kDetectionSampleSize);
    file.read(start.data(), static_cast<std::streamsize>(start.size()));
    const detail::DetectedEncoding detected =
        detail::detectEncoding({start.data(), static_cast<size_t>(file.gcount())});
    const std::string extension = excel::common::lowerExtension(path);
    const char delimiter = extension == ".tsv" || extension == ".txt" ? '\t' : ',';

    auto fields = std::make_unique<detail::FieldStore>();
    // The file's size is only a hint for the text buffer: the UTF-8 of mostly ASCII text is
    // about as long as an 8-bit file, half a UTF-16 file and a quarter of a UTF-32 file.
    const auto size = std::filesystem::file_size(path, error);
    if (!error)
        fields->reserveText(static_cast<size_t>(
            std::min<uintmax_t>(size / bytesPerAsciiCharacter(detected.encoding), uintmax_t{1} << 30)));
    if (!readFile(file, detected.encoding, detected.markLength, delimiter, *fields)) {
        fields->clear();
        readFile(file, Encoding::Windows1252, 0, delimiter, *fields);
    }
    return std::make_unique<detail::TextWorkbook>(
        excel::common::fileNameOf(path),
        std::make_unique<detail::TextWorksheet>(sheetName(path), std::move(fields)));
}

} // namespace

std::unique_ptr<excel::Workbook> openTextWorkbook(const std::string& path, const excel::TextRenderer&)
{
    return excel::common::readOrExplain(path, [&] { return readWorkbook(path); });
}

bool isTextWorkbookName(const std::string& path)
{
    const std::string extension = excel::common::lowerExtension(path);
    return extension == ".csv" || extension == ".tsv" || extension == ".txt";
}

} // namespace sw::csv
