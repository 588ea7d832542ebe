/*
 * Creates or truncates a zip at path with libzip, adds each part in order and marks the named ones
 * uncompressed; a failure discards the archive and throws.
 */
#include "tests/support/ZipWriter.h"

#include <zip.h>

#include <stdexcept>

namespace sw::test {

void writeZip(const std::filesystem::path& path, const ZipEntries& parts, const std::set<std::string>& stored)
{
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        throw std::runtime_error("cannot create " + path.string());
    for (const auto& [name, content] : parts) {
        // The zero flag leaves the buffer owned by parts, which libzip reads only at zip_close.
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        const zip_int64_t index = source ? zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            zip_source_free(source);
            zip_discard(archive);
            throw std::runtime_error("cannot add " + name);
        }
        if (stored.count(name) != 0)
            zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    // A failed close leaves the archive open, so it is discarded.
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        throw std::runtime_error("cannot write " + path.string());
    }
}

} // namespace sw::test
