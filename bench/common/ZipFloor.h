// The floor of reading a zip package's parts, shared by the benchmarks of every zip format:
// inflates the chosen entries with zlib and discards the bytes. libzip only finds the entries
// and hands over their raw deflate streams; no CRC is computed and nothing is parsed.
// With SW_FLOOR_INFLATE=isal in the environment the entries are inflated with ISA-L instead,
// CRC-32 included, as the readers do: the floor of the inflater they use.
#pragma once

#include <isa-l/igzip_lib.h>
#include <zip.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace sw::bench {

inline constexpr size_t kZipPiece = 256 * 1024;

// Inflates one entry; returns the inflated size.
inline uint64_t inflateEntry(zip_t* archive, zip_uint64_t index)
{
    zip_stat_t stat;
    zip_stat_index(archive, index, 0, &stat);
    zip_file_t* file = zip_fopen_index(archive, index, ZIP_FL_COMPRESSED);
    if (!file)
        throw std::runtime_error(zip_strerror(archive));
    auto in = std::make_unique<unsigned char[]>(kZipPiece);
    auto out = std::make_unique<unsigned char[]>(kZipPiece);
    uint64_t total = 0;
    if (stat.comp_method == ZIP_CM_STORE) {
        for (zip_int64_t got; (got = zip_fread(file, in.get(), kZipPiece)) > 0;)
            total += static_cast<uint64_t>(got);
        zip_fclose(file);
        return total;
    }
    const char* inflater = std::getenv("SW_FLOOR_INFLATE");
    if (inflater && std::strcmp(inflater, "isal") == 0) {
        inflate_state state;
        isal_inflate_init(&state);
        state.crc_flag = ISAL_GZIP_NO_HDR;
        while (state.block_state != ISAL_BLOCK_FINISH) {
            if (state.avail_in == 0) {
                const zip_int64_t got = zip_fread(file, in.get(), kZipPiece);
                if (got <= 0)
                    break;
                state.next_in = in.get();
                state.avail_in = static_cast<uint32_t>(got);
            }
            state.next_out = out.get();
            state.avail_out = kZipPiece;
            if (isal_inflate(&state) < 0)
                throw std::runtime_error("inflate failed");
            total += kZipPiece - state.avail_out;
        }
        if (state.crc != stat.crc)
            throw std::runtime_error("CRC error");
        zip_fclose(file);
        return total;
    }
    z_stream stream{};
    inflateInit2(&stream, -MAX_WBITS);
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        const zip_int64_t got = zip_fread(file, in.get(), kZipPiece);
        if (got <= 0)
            break;
        stream.next_in = in.get();
        stream.avail_in = static_cast<uInt>(got);
        while (stream.avail_in > 0 && status != Z_STREAM_END) {
            stream.next_out = out.get();
            stream.avail_out = kZipPiece;
            status = inflate(&stream, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END)
                throw std::runtime_error("inflate failed");
            total += kZipPiece - stream.avail_out;
        }
    }
    inflateEnd(&stream);
    zip_fclose(file);
    return total;
}

// Inflates every entry whose name `wanted` takes; returns the inflated size.
inline uint64_t zipFloor(const std::string& path, bool (*wanted)(const std::string&))
{
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!archive)
        throw std::runtime_error("cannot open " + path);
    uint64_t total = 0;
    try {
        const zip_int64_t entries = zip_get_num_entries(archive, 0);
        for (zip_int64_t i = 0; i < entries; ++i) {
            const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
            if (name && wanted(name))
                total += inflateEntry(archive, static_cast<zip_uint64_t>(i));
        }
    } catch (...) {
        zip_discard(archive);
        throw;
    }
    zip_discard(archive);
    return total;
}

} // namespace sw::bench
