// The zip container of a workbook package: finds parts by name and inflates them in pieces,
// with a limit on how far a part may inflate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

struct zip;
struct zip_file;

namespace sw::excel::common {

// A fault of the file's content. Readers turn it into notReadableMessage(path, what()).
class FileError : public std::runtime_error {
public:
    explicit FileError(const std::string& reason) : std::runtime_error(reason) {}
};

// "\"PATH\" is not a workbook this program can read: REASON."
[[nodiscard]] std::string notReadableMessage(const std::string& path, const std::string& reason);

// How far a part may inflate. A part that has inflated to more than `checkedAbove` bytes
// must stay within `maxRatio` times its compressed size (the usual check against zip
// bombs); declared sizes are checked on opening, actual bytes while reading.
struct InflateLimits {
    uint64_t checkedAbove = 8u << 20;
    uint64_t maxRatio = 100;
};

class ZipPackage {
public:
    // Opens the zip file. Throws excel::ServerError for a missing or unreadable file and
    // FileError when it is not a zip file.
    explicit ZipPackage(const std::string& path, InflateLimits limits = {});
    ~ZipPackage();
    ZipPackage(const ZipPackage&) = delete;
    ZipPackage& operator=(const ZipPackage&) = delete;

    [[nodiscard]] const std::string& path() const { return m_path; }
    // True when the package holds the part; names are compared exactly, as OpenDocument
    // packages name them (OpenDocument v1.2 part 3, 3.1: case-sensitive paths).
    [[nodiscard]] bool contains(const std::string& part) const;

    // Reads one part in pieces. Throws FileError when the part is missing, damaged or
    // inflates beyond the limits.
    class Reader {
    public:
        Reader(const ZipPackage& package, const std::string& part);
        ~Reader();
        Reader(const Reader&) = delete;
        Reader& operator=(const Reader&) = delete;
        // Fills up to `size` bytes; 0 at the end of the part.
        [[nodiscard]] size_t read(char* buffer, size_t size);

    private:
        zip_file* m_file = nullptr;
        std::string m_part;
        uint64_t m_compressed = 0;
        uint64_t m_declared = 0;
        uint64_t m_done = 0;
        InflateLimits m_limits;
    };

    // The first `limit` bytes of a part (all of it when shorter).
    [[nodiscard]] std::string readStart(const std::string& part, size_t limit) const;

private:
    std::string m_path;
    zip* m_zip = nullptr;
    InflateLimits m_limits;
};

} // namespace sw::excel::common
