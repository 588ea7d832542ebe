// The zip container of a workbook package: finds parts by name and inflates them in pieces,
// with a limit on how many bytes a part may inflate to. libzip reads the directory and the
// raw bytes; deflated parts, nearly all of them, are inflated and checked against their CRC
// with ISA-L, several times faster than zlib, the largest single cost of reading a workbook.
#pragma once

#include "convert/excel/common/ByteSource.h"
#include "convert/excel/common/ReadErrors.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct zip;
struct zip_file;

namespace sw::excel::common {

// The most bytes one part of a package may inflate to by default: this computer's memory, at
// least 1 GiB. The cells read from a part take a good share of its inflated size, so a larger
// part could not be read even if it were honest; stopping there ends a zip bomb before it uses
// up memory or minutes. Honest parts often inflate a hundredfold and more (long repeated
// strings), so the ratio to the compressed size is no sign of a bomb.
[[nodiscard]] uint64_t defaultInflateBudget();

// How far a part may inflate: declared sizes are checked on opening, the bytes that actually
// come out while reading.
struct InflateLimits {
    uint64_t maxPartBytes = defaultInflateBudget();
};

// How part names are compared: exactly, as OpenDocument packages name them (OpenDocument
// v1.2 part 3, 3.1: case-sensitive paths), or without regard to ASCII case, as the Open
// Packaging Conventions compare them (ECMA-376-2, 9.1.1).
enum class PartNames { Exact, AnyCase };

class ZipPackage {
public:
    // Opens the zip file. Throws FileError with the fault: a missing or unreadable file, or
    // one that is not a zip file.
    //
    //   ZipPackage package("book.xlsx", {}, PartNames::AnyCase);
    //   ZipPackage::Reader reader(package, "xl/workbook.xml");
    explicit ZipPackage(const std::string& path, InflateLimits limits = {},
                        PartNames names = PartNames::Exact);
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
        class Inflater;
        [[noreturn]] void damaged(const std::string& reason) const;

        zip_file* m_file = nullptr;
        std::unique_ptr<Inflater> m_inflater; // for deflated parts; libzip reads the others
        std::string m_part;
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
