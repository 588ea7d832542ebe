#include "convert/excel/file/FileOpener.h"

#include "convert/excel/ServerError.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace sw::excel::file {
namespace {

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

// Reads up to 8 bytes; throws with the system's reason when the file cannot be read.
std::string readFirstBytes(const std::string& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            throw ServerError("Cannot open " + quoted(path) + ": the file does not exist.");
        throw ServerError("Cannot open " + quoted(path) + ": " + std::strerror(errno) + ".");
    }
    if (S_ISDIR(info.st_mode))
        throw ServerError("Cannot open " + quoted(path) + ": it is a folder, not a workbook file.");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw ServerError("Cannot open " + quoted(path) + ": " + std::strerror(errno) + ".");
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
        throw ServerError(quoted(path) + " is not a workbook this program can read: the file is empty.");
    switch (container) {
    case Container::Zip:
        throw ServerError(quoted(path) + " is not a workbook this program can read: it is a zip archive "
                                         "without a workbook in a format this program knows.");
    case Container::Ole2:
        throw ServerError(quoted(path) + " is not a workbook this program can read: it is an Office "
                                         "file of another kind.");
    case Container::Other:
        break;
    }
    throw ServerError(quoted(path) + " is not a workbook this program can read: its content is not a "
                                     "known workbook format.");
}

} // namespace sw::excel::file
