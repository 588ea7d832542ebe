// The OLE2 compound file that holds a legacy workbook (MS-CFB), read through libgsf: the
// names of the root storage's streams and the bytes of one stream. Knows nothing of BIFF.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace sw::xls::cfb {

// The file is no compound file, or its sectors, chains or directory are damaged.
class CfbError : public std::runtime_error {
public:
    explicit CfbError(const std::string& reason) : std::runtime_error(reason) {}
};

// True when the file starts with the compound-file signature D0 CF 11 E0 A1 B1 1A E1
// (MS-CFB 2.2). Never throws.
[[nodiscard]] bool hasSignature(const std::string& path);

class CompoundFile {
public:
    // Opens the compound file. Throws CfbError naming what libgsf found wrong.
    explicit CompoundFile(const std::string& path);
    ~CompoundFile();
    CompoundFile(const CompoundFile&) = delete;
    CompoundFile& operator=(const CompoundFile&) = delete;

    // The names of the streams and storages directly under the root, in directory order.
    [[nodiscard]] std::vector<std::string> rootNames() const;

    // The whole content of the root stream `name` (found as written, see rootNames).
    // Throws CfbError when the stream is missing, claims more bytes than the file holds
    // or cannot be read to its end.
    [[nodiscard]] std::vector<uint8_t> readStream(const std::string& name) const;

private:
    struct Handle;
    std::unique_ptr<Handle> m_handle;
    std::string m_path;
    uint64_t m_fileSize = 0;
};

} // namespace sw::xls::cfb
