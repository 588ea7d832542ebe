// The zip container of a workbook package: finds parts by name and inflates them in pieces,
// with a limit on how far a part may inflate.
#pragma once

#include "convert/excel/common/ByteSource.h"
#include "convert/excel/common/ReadErrors.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

struct zip;
struct zip_file;

namespace sw::excel::common {

// How far a part may inflate. A part that has inflated to more than `checkedAbove` bytes
// must stay within `maxRatio` times its compressed size (the usual check against zip
// bombs); declared sizes are checked on opening, actual bytes while reading.
struct InflateLimits {
    uint64_t checkedAbove = 8u << 20;
    uint64_t maxRatio = 100;
};

// How part names are compared: exactly, as OpenDocument packages name them (OpenDocument
// v1.2 part 3, 3.1: case-sensitive paths), or without regard to ASCII case, as the Open
// Packaging Conventions compare them (ECMA-376-2, 9.1.1).
enum class PartNames { Exact, AnyCase };

class ZipPackage {
public:
    // Opens the zip file. Throws excel::ServerError for a missing or unreadable file and
    // FileError when it is not a zip file.
    //
    //   ZipPackage package("book.xlsx", {}, PartNames::AnyCase);
    //   ZipPackage::Reader reader(package, "xl/workbook.xml");
    explicit ZipPackage(const std::string& path, InflateLimits limits = {}, PartNames names = PartNames::Exact);
    ~ZipPackage();
    ZipPackage(const ZipPackage&) = delete;
    ZipPackage& operator=(const ZipPackage&) = delete;

    [[nodiscard]] const std::string& path() const { return m_path; }
    // True when the package holds the part, its name compared as the package was opened for.
    [[nodiscard]] bool contains(const std::string& part) const;
    // The name under which the package stores `part`; none when it holds no such part.
    [[nodiscard]] std::optional<std::string> storedName(const std::string& part) const;

    // Reads one part in pieces. Throws FileError when the part is missing, damaged or
    // inflates beyond the limits.
    class Reader final : public ByteSource {
    public:
        Reader(const ZipPackage& package, const std::string& part);
        ~Reader() override;
        Reader(const Reader&) = delete;
        Reader& operator=(const Reader&) = delete;
        // Fills up to `size` bytes; 0 at the end of the part.
        [[nodiscard]] size_t read(char* buffer, size_t size) override;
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

    // The first `limit` bytes of a part (all of it when shorter).
    [[nodiscard]] std::string readStart(const std::string& part, size_t limit) const;

private:
    [[nodiscard]] int64_t locate(const std::string& part) const;

    std::string m_path;
    zip* m_zip = nullptr;
    InflateLimits m_limits;
    PartNames m_names;
};

} // namespace sw::excel::common
