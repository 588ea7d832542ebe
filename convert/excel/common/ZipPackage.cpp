/*
 * Opens a zip package with libzip and turns its open failures into FileError faults, then reads
 * parts through Reader. A Reader finds a part, refuses it when its declared size passes the limit
 * or it is encrypted, and opens it. A deflated part is opened in its compressed form and inflated
 * here with ISA-L; libzip decodes every other method itself. Each read adds the bytes produced to
 * a running total that is checked against maxPartBytes, so a part whose directory entry
 * understates its size still stops at the limit. locate applies the name rule chosen at opening
 * for contains, storedName and Reader alike.
 */
#include "convert/excel/common/ZipPackage.h"

#include "convert/excel/ServerError.h"

#include <isa-l/igzip_lib.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <limits>

namespace sw::excel::common {
namespace {

// The message is copied into the returned string before zip_error_fini releases the error.
std::string zipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// Strictly greater: a part of exactly maxPartBytes passes.
bool tooFar(uint64_t inflated, const InflateLimits& limits)
{
    return inflated > limits.maxPartBytes;
}

// "1,024 MiB"
std::string mebibytes(uint64_t bytes)
{
    // Whole mebibytes, rounded down; for 1 GiB, 1073741824 >> 20 gives "1024", and the loop
    // inserts one comma at index 1 to give "1,024". Anything under 1 MiB reads "0 MiB".
    std::string digits = std::to_string(bytes >> 20);
    for (size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ",");
    return digits + " MiB";
}

std::string bombReason(const std::string& part, const InflateLimits& limits)
{
    return "part " + part + " inflates to more than " + mebibytes(limits.maxPartBytes) +
           ", more than this computer's memory holds (a zip bomb or a damaged file)";
}

} // namespace

uint64_t defaultInflateBudget()
{
    // Computed once, on the first call. When sysconf fails, memory is 0 and the 1 GiB floor
    // applies, as it does on a machine with 512 MiB.
    static const uint64_t budget = [] {
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGE_SIZE);
        const uint64_t memory =
            pages > 0 && pageSize > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) : 0;
        return std::max<uint64_t>(memory, uint64_t{1} << 30);
    }();
    return budget;
}

ZipPackage::ZipPackage(const std::string& path, InflateLimits limits, PartNames names)
    : m_path(path), m_limits(limits), m_names(names)
{
    int code = 0;
    // On failure libzip leaves m_zip null and sets `code`, which the switch maps to a fault kind.
    m_zip = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (m_zip)
        return;
    switch (code) {
    case ZIP_ER_NOENT:
        throw FileError("", ReadFault::Missing);
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
        throw FileError(zipErrorText(code), ReadFault::CannotOpen);
    case ZIP_ER_MEMORY:
        throw FileError("", ReadFault::TooLarge);
    case ZIP_ER_NOZIP:
        throw FileError("it is not a zip package (damaged, truncated or another kind of file)",
                        ReadFault::NotAWorkbook);
    default:
        // Any other code is reported with no fault kind, as a damaged directory.
        throw FileError("its zip directory is damaged (" + zipErrorText(code) + ")");
    }
}

ZipPackage::~ZipPackage()
{
    // The archive is opened read-only, so discarding it loses nothing.
    if (m_zip)
        zip_discard(m_zip);
}

int64_t ZipPackage::locate(const std::string& part) const
{
    // Negative when no such part exists; callers test the sign.
    return zip_name_locate(m_zip, part.c_str(), m_names == PartNames::AnyCase ? ZIP_FL_NOCASE : 0);
}

bool ZipPackage::contains(const std::string& part) const
{
    return locate(part) >= 0;
}

std::optional<std::string> ZipPackage::storedName(const std::string& part) const
{
    const int64_t index = locate(part);
    // A missing part skips zip_get_name, and a null name also yields nullopt.
    const char* name = index < 0 ? nullptr : zip_get_name(m_zip, static_cast<zip_uint64_t>(index), 0);
    if (!name)
        return std::nullopt;
    return std::string(name);
}

std::string ZipPackage::readStart(const std::string& part, size_t limit) const
{
    // Going through Reader applies the same size limit, CRC and damage checks as a full read. The
    // loop is needed because one read may return fewer bytes than were asked for.
    Reader reader(*this, part);
    std::string bytes(limit, '\0');
    size_t got = 0;
    while (got < limit) {
        const size_t piece = reader.read(bytes.data() + got, limit - got);
        if (piece == 0)
            break;
        got += piece;
    }
    bytes.resize(got);
    return bytes;
}

// The raw deflate stream of one part, inflated with its CRC-32 computed on the way. A part is
// often inflated on a thread of its own (ReadAhead) while the caller's thread parses: the
// inflater's state and input, written with every piece, keep cache lines of their own.
class alignas(128) ZipPackage::Reader::Inflater {
public:
    Inflater(std::optional<uint32_t> crc, std::optional<uint64_t> size) : m_crc(crc), m_size(size)
    {
        isal_inflate_init(&m_state);
        m_state.crc_flag = ISAL_GZIP_NO_HDR; // raw deflate, with the CRC-32 zip and gzip share
    }

    // Fills up to `size` bytes from the compressed bytes `fill` gives (0 at their end);
    // returns 0 once the stream has ended and checked out. Returns the reason of a fault.
    template <typename Fill> size_t read(char* buffer, size_t size, Fill fill, std::string& fault)
    {
        if (m_ended)
            return 0;
        // avail_out is 32 bits wide, so a request above 4 GiB is clamped and this call returns
        // fewer bytes.
        m_state.next_out = reinterpret_cast<uint8_t*>(buffer);
        m_state.avail_out =
            static_cast<uint32_t>(std::min<size_t>(size, std::numeric_limits<uint32_t>::max()));
        const uint32_t wanted = m_state.avail_out;
        while (m_state.avail_out > 0 && m_state.block_state != ISAL_BLOCK_FINISH) {
            // Input is refilled only once the previous piece is used up; after the source returns
            // 0, no further fill is tried.
            if (m_state.avail_in == 0 && !m_inputEnded) {
                const size_t got = fill(m_input.data(), kInputPiece);
                m_inputEnded = got == 0;
                m_state.next_in = m_input.data();
                m_state.avail_in = static_cast<uint32_t>(got);
            }
            const uint32_t inBefore = m_state.avail_in;
            const uint32_t outBefore = m_state.avail_out;
            if (isal_inflate(&m_state) < 0) {
                fault = "Compressed data invalid";
                return 0;
            }
            // When a pass neither takes input nor gives output before the final block, the stream
            // cannot progress. This check ends what would otherwise be an endless loop.
            if (m_state.avail_in == inBefore && m_state.avail_out == outBefore &&
                m_state.block_state != ISAL_BLOCK_FINISH) {
                // Nothing taken and nothing given: the stream ends early, or cannot go on.
                fault = m_inputEnded ? "Premature end of file" : "Compressed data invalid";
                return 0;
            }
        }
        const size_t produced = wanted - m_state.avail_out;
        m_total += produced;
        // The stream is marked ended only on a call that finds the final block done and produces
        // nothing. The caller therefore needs one more read after the last bytes, and only then
        // are the CRC and size checked, once, with later calls returning 0 at once.
        if (produced == 0 && m_state.block_state == ISAL_BLOCK_FINISH) {
            m_ended = true;
            if (m_crc && m_state.crc != *m_crc)
                fault = "CRC error";
            else if (m_size && m_total != *m_size)
                fault = "Zip archive inconsistent";
        }
        return produced;
    }

private:
    static constexpr size_t kInputPiece = 256 * 1024;

    inflate_state m_state{};
    // The input buffer starts on its own cache line, apart from m_state, which the inflating
    // thread writes on every pass.
    alignas(128) std::array<uint8_t, kInputPiece> m_input;
    std::optional<uint32_t> m_crc;
    std::optional<uint64_t> m_size;
    uint64_t m_total = 0;
    bool m_inputEnded = false;
    bool m_ended = false;
};

ZipPackage::Reader::Reader(const ZipPackage& package, const std::string& part)
    : m_part(part), m_limits(package.m_limits)
{
    const zip_int64_t index = package.locate(part);
    if (index < 0)
        throw FileError("part " + part + " is missing");
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(package.m_zip, static_cast<zip_uint64_t>(index), 0, &stat) != 0)
        throw FileError("part " + part + " cannot be read (" + zip_strerror(package.m_zip) + ")");
    // When the directory gives no size, m_declared stays 0 and passes the check below; read still
    // enforces the limit.
    if ((stat.valid & ZIP_STAT_SIZE) != 0)
        m_declared = stat.size;
    if (tooFar(m_declared, m_limits))
        throw FileError(bombReason(part, m_limits), ReadFault::TooLarge);
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 && stat.encryption_method != ZIP_EM_NONE)
        throw FileError("part " + part + " is encrypted", ReadFault::Encrypted);
    // A deflated part is opened with ZIP_FL_COMPRESSED so that libzip hands over the raw deflate
    // bytes for the Inflater.
    const bool deflated = (stat.valid & ZIP_STAT_COMP_METHOD) != 0 && stat.comp_method == ZIP_CM_DEFLATE;
    m_file =
        zip_fopen_index(package.m_zip, static_cast<zip_uint64_t>(index), deflated ? ZIP_FL_COMPRESSED : 0);
    if (!m_file)
        throw FileError("part " + part + " cannot be read (" + zip_strerror(package.m_zip) + ")");
    if (deflated) {
        const auto crc = (stat.valid & ZIP_STAT_CRC) != 0 ? std::optional<uint32_t>(stat.crc) : std::nullopt;
        const auto size =
            (stat.valid & ZIP_STAT_SIZE) != 0 ? std::optional<uint64_t>(stat.size) : std::nullopt;
        m_inflater = std::make_unique<Inflater>(crc, size);
    }
}

ZipPackage::Reader::~Reader()
{
    if (m_file)
        zip_fclose(m_file);
}

void ZipPackage::Reader::damaged(const std::string& reason) const
{
    throw FileError("part " + m_part + " is damaged (" + reason + ")");
}

size_t ZipPackage::Reader::read(char* buffer, size_t size)
{
    // A negative result from zip_fread throws through damaged, so the cast below only ever sees a
    // count of zero or more.
    const auto rawRead = [this](void* into, size_t bytes) {
        const zip_int64_t got = zip_fread(m_file, into, bytes);
        if (got < 0)
            damaged(zip_file_strerror(m_file));
        return static_cast<size_t>(got);
    };
    size_t got = 0;
    if (m_inflater) {
        std::string fault;
        got = m_inflater->read(buffer, size, rawRead, fault);
        if (!fault.empty())
            damaged(fault);
    } else {
        got = rawRead(buffer, size);
    }
    // m_done counts inflated bytes handed to the caller, not compressed bytes read from the file.
    m_done += got;
    // The declared sizes come from the file: check what actually comes out as well.
    if (tooFar(m_done, m_limits))
        throw FileError(bombReason(m_part, m_limits), ReadFault::TooLarge);
    return got;
}

} // namespace sw::excel::common
