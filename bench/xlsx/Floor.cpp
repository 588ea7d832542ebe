// The floor of reading a workbook: inflates its worksheet and shared-string parts with zlib
// and discards the bytes. libzip only finds the entries and hands over their raw deflate
// streams; no CRC is computed and nothing is parsed.
//
//   sw_xlsx_floor /tmp/bench-200k.xlsx   # prints the inflated byte count
#include <zip.h>
#include <zlib.h>

#include <cstdint>
#include <iostream>
#include <memory>
#include <string>

namespace {

bool wanted(const std::string& name)
{
    const bool xml = name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0;
    return xml && (name.rfind("xl/worksheets/", 0) == 0 || name == "xl/sharedStrings.xml");
}

// Inflates one entry; returns the inflated size.
uint64_t inflateEntry(zip_t* archive, zip_uint64_t index)
{
    zip_stat_t stat;
    zip_stat_index(archive, index, 0, &stat);
    zip_file_t* file = zip_fopen_index(archive, index, ZIP_FL_COMPRESSED);
    if (!file)
        throw std::runtime_error(zip_strerror(archive));
    constexpr size_t kIn = 256 * 1024;
    constexpr size_t kOut = 256 * 1024;
    auto in = std::make_unique<unsigned char[]>(kIn);
    auto out = std::make_unique<unsigned char[]>(kOut);
    uint64_t total = 0;
    if (stat.comp_method == ZIP_CM_STORE) {
        for (zip_int64_t got; (got = zip_fread(file, in.get(), kIn)) > 0;)
            total += static_cast<uint64_t>(got);
        zip_fclose(file);
        return total;
    }
    z_stream stream{};
    inflateInit2(&stream, -MAX_WBITS); // raw deflate, as zip stores it
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        const zip_int64_t got = zip_fread(file, in.get(), kIn);
        if (got <= 0)
            break;
        stream.next_in = in.get();
        stream.avail_in = static_cast<uInt>(got);
        while (stream.avail_in > 0 && status != Z_STREAM_END) {
            stream.next_out = out.get();
            stream.avail_out = kOut;
            status = inflate(&stream, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END)
                throw std::runtime_error("inflate failed");
            total += kOut - stream.avail_out;
        }
    }
    inflateEnd(&stream);
    zip_fclose(file);
    return total;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: sw_xlsx_floor FILE.xlsx\n";
        return 2;
    }
    int error = 0;
    zip_t* archive = zip_open(argv[1], ZIP_RDONLY, &error);
    if (!archive) {
        std::cerr << "cannot open " << argv[1] << "\n";
        return 1;
    }
    uint64_t total = 0;
    try {
        const zip_int64_t entries = zip_get_num_entries(archive, 0);
        for (zip_int64_t i = 0; i < entries; ++i) {
            const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
            if (name && wanted(name))
                total += inflateEntry(archive, static_cast<zip_uint64_t>(i));
        }
    } catch (const std::exception& e) {
        std::cerr << "sw_xlsx_floor: " << e.what() << "\n";
        zip_discard(archive);
        return 1;
    }
    zip_discard(archive);
    std::cout << total << " bytes inflated\n";
    return 0;
}
