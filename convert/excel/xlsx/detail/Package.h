// The zip container of a workbook: finds parts by name and inflates them in pieces, with a
// limit on how far a part may inflate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

struct zip;
struct zip_file;

namespace sw::xlsx::detail {

// A fault of the file's content. The reader turns it into
// "\"PATH\" is not a workbook this program can read: <what()>".
class FileError : public std::runtime_error {
public:
    explicit FileError(const std::string& reason) : std::runtime_error(reason) {}
};

// How far a part may inflate. A part that has inflated to more than `checkedAbove` bytes
// must stay within `maxRatio` times its compressed size (the check that other readers use
// against zip bombs); declared sizes are checked on opening, actual bytes while reading.
// "\"PATH\" is not a workbook this program can read: REASON."
[[nodiscard]] std::string notReadableMessage(const std::string& path, const std::string& reason);

// A stream of bytes read in pieces: a part being inflated, or bytes in memory.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Fills up to `size` bytes; 0 at the end.
    virtual size_t read(char* buffer, size_t size) = 0;
};

struct InflateLimits {
    uint64_t checkedAbove = 8u << 20;
    uint64_t maxRatio = 100;
};

class Package {
public:
    // Opens the zip file. Throws excel::ServerError for a missing or unreadable file and
    // FileError when it is not a zip package.
    explicit Package(const std::string& path, InflateLimits limits = {});
    ~Package();
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    [[nodiscard]] const std::string& path() const { return m_path; }
    // Part names are compared without regard to ASCII case, as OPC requires.
    [[nodiscard]] bool contains(const std::string& part) const;

    // Reads one part in pieces. Throws FileError when the part is missing, damaged or
    // inflates beyond the limits.
    class Reader final : public ByteSource {
    public:
        Reader(const Package& package, const std::string& part);
        ~Reader();
        Reader(const Reader&) = delete;
        Reader& operator=(const Reader&) = delete;
        // Fills up to `size` bytes; 0 at the end of the part.
        size_t read(char* buffer, size_t size) override;
        // The inflated size the zip directory declares (0 when it declares none).
        [[nodiscard]] uint64_t declaredSize() const { return m_declared; }

    private:
        zip_file* m_file = nullptr;
        std::string m_part;
        uint64_t m_compressed = 0;
        uint64_t m_declared = 0;
        uint64_t m_done = 0;
        InflateLimits m_limits;
    };

private:
    std::string m_path;
    zip* m_zip = nullptr;
    InflateLimits m_limits;
};

} // namespace sw::xlsx::detail
