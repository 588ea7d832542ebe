#include "convert/excel/file/FileOpener.h"

#include "convert/excel/ServerError.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace sw::excel::file {
namespace {

// Reads up to 8 bytes; throws with the system's reason when the file cannot be read. A folder,
// pipe, device or socket is refused before it is opened: reading a pipe would wait forever.
std::string readFirstBytes(const std::string& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            throw WorkbookReadError(path, ReadFault::Missing, "");
        throw WorkbookReadError(path, ReadFault::CannotOpen, std::strerror(errno));
    }
    if (S_ISDIR(info.st_mode))
        throw WorkbookReadError(path, ReadFault::CannotOpen, "it is a folder, not a workbook file");
    if (!S_ISREG(info.st_mode))
        throw WorkbookReadError(
            path, ReadFault::CannotOpen,
            "it is not a regular file (a pipe, device or socket), so it holds no workbook");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw WorkbookReadError(path, ReadFault::CannotOpen, std::strerror(errno));
    std::array<char, 8> bytes{};
    in.read(bytes.data(), bytes.size());
    return {bytes.data(), static_cast<size_t>(in.gcount())};
}

} // namespace

Container sniffContainer(std::string_view firstBytes)
{
    if (firstBytes.starts_with(std::string_view("PK\x03\x04", 4)))
        return Container::Zip;
    if (firstBytes.starts_with(std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)))
        return Container::Ole2;
    return Container::Other;
}

FileOpener::FileOpener(const TextRenderer& renderer, std::vector<Reader> readers)
    : m_renderer(renderer), m_readers(std::move(readers))
{
}

std::unique_ptr<Workbook> FileOpener::open(const std::string& path)
{
    const std::string first = readFirstBytes(path);
    const Container container = sniffContainer(first);
    for (const Reader& reader : m_readers) {
        if (reader.accepts(container, path))
            return reader.open(path, m_renderer);
    }
    // An empty text file is an empty sheet, taken above; any other empty file is nothing.
    if (first.empty())
        throw WorkbookReadError(path, ReadFault::Empty, "");
    switch (container) {
    case Container::Zip:
        throw WorkbookReadError(path, ReadFault::NotAWorkbook,
                                "it is a zip archive without a workbook in a format this program knows");
    case Container::Ole2:
        throw WorkbookReadError(path, ReadFault::NotAWorkbook, "it is an Office file of another kind");
    case Container::Other:
        break;
    }
    throw WorkbookReadError(path, ReadFault::NotAWorkbook, "");
}

} // namespace sw::excel::file
