#include "convert/excel/xls/cfb/CompoundFile.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-utils.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace sw::xls::cfb {
namespace {

// The library reports damaged containers through GLib's log as well as through its results;
// we turn the results into our own messages, so its log lines would only clutter standard error.
void ignoreLibraryLog(const gchar*, GLogLevelFlags, const gchar*, gpointer)
{
}

void initialiseGsf()
{
    static std::once_flag once;
    std::call_once(once, [] {
        gsf_init();
        const auto levels =
            static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE);
        for (const char* domain : {"libgsf", "libgsf:msole"})
            g_log_set_handler(domain, levels, ignoreLibraryLog, nullptr);
    });
}

uint32_t le32(const unsigned char* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// Refuses a root directory entry with siblings before libgsf sees it. The root is the first
// entry of the directory (MS-CFB 2.6.2) and stands alone; libgsf follows the siblings anyway
// and loses the entries it makes for them (found by fuzzing). A header or directory that
// cannot be read here is left to libgsf, which reports it.
void checkRootEntry(const std::string& path)
{
    constexpr uint32_t kNoStream = 0xFFFFFFFF;
    std::ifstream file(path, std::ios::binary);
    std::array<unsigned char, 0x34> header{};
    file.read(reinterpret_cast<char*>(header.data()), header.size());
    if (file.gcount() != static_cast<std::streamsize>(header.size()))
        return;
    const unsigned shift = static_cast<unsigned>(header[0x1E] | header[0x1F] << 8); // 9 or 12
    if (shift != 9 && shift != 12)
        return;
    const uint64_t directory = (uint64_t{le32(&header[0x30])} + 1) << shift;
    std::array<unsigned char, 0x50> root{};
    file.seekg(static_cast<std::streamoff>(directory));
    file.read(reinterpret_cast<char*>(root.data()), root.size());
    if (file.gcount() != static_cast<std::streamsize>(root.size()))
        return;
    if (le32(&root[0x44]) != kNoStream || le32(&root[0x48]) != kNoStream)
        throw CfbError("its compound-file structure is damaged (the root directory entry has siblings)");
}

std::string takeMessage(GError*& error, const char* fallback)
{
    std::string message = error && error->message ? error->message : fallback;
    if (error)
        g_error_free(error);
    error = nullptr;
    return message;
}

} // namespace

struct CompoundFile::Handle {
    GsfInfile* root = nullptr;
    ~Handle()
    {
        if (root)
            g_object_unref(root);
    }
};

bool hasSignature(const std::string& path)
{
    static constexpr std::array<unsigned char, 8> kSignature = {0xd0, 0xcf, 0x11, 0xe0,
                                                                0xa1, 0xb1, 0x1a, 0xe1};
    std::ifstream file(path, std::ios::binary);
    std::array<unsigned char, 8> magic{};
    file.read(reinterpret_cast<char*>(magic.data()), magic.size());
    return file.gcount() == 8 && magic == kSignature;
}

CompoundFile::CompoundFile(const std::string& path) : m_handle(std::make_unique<Handle>()), m_path(path)
{
    initialiseGsf();
    std::error_code sizeError;
    m_fileSize = std::filesystem::file_size(path, sizeError);
    if (sizeError)
        throw CfbError("it cannot be read (" + sizeError.message() + ")");
    checkRootEntry(path);
    GError* error = nullptr;
    GsfInput* input = gsf_input_stdio_new(path.c_str(), &error);
    if (!input)
        throw CfbError("it cannot be read (" + takeMessage(error, "unknown error") + ")");
    m_handle->root = gsf_infile_msole_new(input, &error);
    g_object_unref(input);
    if (!m_handle->root)
        throw CfbError("its compound-file structure is damaged (" + takeMessage(error, "unknown error") +
                       ")");
}

CompoundFile::~CompoundFile() = default;

std::vector<std::string> CompoundFile::rootNames() const
{
    std::vector<std::string> names;
    const int count = gsf_infile_num_children(m_handle->root);
    for (int i = 0; i < count; ++i) {
        if (const char* name = gsf_infile_name_by_index(m_handle->root, i))
            names.emplace_back(name);
    }
    return names;
}

std::vector<uint8_t> CompoundFile::readStream(const std::string& name) const
{
    GsfInput* stream = gsf_infile_child_by_name(m_handle->root, name.c_str());
    if (!stream)
        throw CfbError("it has no stream named \"" + name + "\"");
    struct Unref {
        GsfInput* input;
        ~Unref() { g_object_unref(input); }
    } unref{stream};

    const gsf_off_t size = gsf_input_size(stream);
    if (size < 0 || static_cast<uint64_t>(size) > m_fileSize)
        throw CfbError("its stream \"" + name + "\" claims " + std::to_string(size) +
                       " bytes, more than the file's " + std::to_string(m_fileSize));
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    size_t done = 0;
    while (done < bytes.size()) {
        const size_t piece = std::min<size_t>(bytes.size() - done, size_t{1} << 20);
        if (!gsf_input_read(stream, piece, bytes.data() + done))
            throw CfbError("its stream \"" + name + "\" breaks off after " + std::to_string(done) + " of " +
                           std::to_string(bytes.size()) + " bytes (a damaged sector chain)");
        done += piece;
    }
    return bytes;
}

} // namespace sw::xls::cfb
