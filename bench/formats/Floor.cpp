// The floor of reading a workbook in each format: getting its cell bytes off the disk and out
// of their container, with nothing parsed.
//   xlsb: inflate the worksheet parts and the shared strings (zlib, raw deflate as zip
//         stores it; libzip only finds the entries, no CRC is computed);
//   ods:  inflate content.xml the same way;
//   xls:  read the compound file's Workbook stream whole into memory through libgsf, as the
//         reader does;
//   csv:  read the file in 1 MiB pieces.
//
//   sw_bench_floor xls /tmp/bench-200k.xls   # prints the byte count
#include "../common/ZipFloor.h"
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-utils.h>

#include <cstdint>
#include <fstream>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using sw::bench::zipFloor;

bool endsWith(const std::string& name, const std::string& tail)
{
    return name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
}

bool xlsbPart(const std::string& name)
{
    return endsWith(name, ".bin") && (name.rfind("xl/worksheets/", 0) == 0 || name == "xl/sharedStrings.bin");
}

bool odsPart(const std::string& name)
{
    return name == "content.xml";
}

uint64_t xlsFloor(const std::string& path)
{
    gsf_init();
    GError* error = nullptr;
    GsfInput* input = gsf_input_stdio_new(path.c_str(), &error);
    if (!input)
        throw std::runtime_error("cannot open " + path);
    GsfInfile* root = gsf_infile_msole_new(input, &error);
    g_object_unref(input);
    if (!root)
        throw std::runtime_error(path + " is no compound file");
    GsfInput* stream = gsf_infile_child_by_name(root, "Workbook");
    if (!stream) {
        g_object_unref(root);
        throw std::runtime_error(path + " has no Workbook stream");
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(gsf_input_size(stream)));
    bool read = true;
    for (size_t done = 0; done < bytes.size() && read; done += size_t{1} << 20)
        read = gsf_input_read(stream, std::min(bytes.size() - done, size_t{1} << 20), bytes.data() + done) !=
               nullptr;
    g_object_unref(stream);
    g_object_unref(root);
    if (!read)
        throw std::runtime_error(path + ": the Workbook stream breaks off");
    return bytes.size();
}

uint64_t fileFloor(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot open " + path);
    std::vector<char> piece(size_t{1} << 20);
    uint64_t total = 0;
    while (file.read(piece.data(), static_cast<std::streamsize>(piece.size())) || file.gcount() > 0)
        total += static_cast<uint64_t>(file.gcount());
    return total;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: sw_bench_floor xls|xlsb|ods|csv FILE\n";
        return 2;
    }
    const std::string format = argv[1];
    const std::string path = argv[2];
    try {
        uint64_t total = 0;
        if (format == "xlsb")
            total = zipFloor(path, xlsbPart);
        else if (format == "ods")
            total = zipFloor(path, odsPart);
        else if (format == "xls")
            total = xlsFloor(path);
        else if (format == "csv")
            total = fileFloor(path);
        else {
            std::cerr << "sw_bench_floor: unknown format " << format << "\n";
            return 2;
        }
        std::cout << total << " bytes\n";
    } catch (const std::exception& e) {
        std::cerr << "sw_bench_floor: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
