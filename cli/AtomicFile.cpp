#include "cli/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <streambuf>
#include <vector>

namespace sw::cli {
namespace {
std::runtime_error failure(const std::string& what, const std::string& path)
{
    return std::runtime_error("cannot " + what + " \"" + path + "\": " + std::strerror(errno));
}
} // namespace

// Writes to the file descriptor in large pieces, and starts the write-back of every few MiB.
class AtomicFile::Buffer final : public std::streambuf {
public:
    explicit Buffer(int fd) : m_fd(fd), m_bytes(kBufferBytes)
    {
        setp(m_bytes.data(), m_bytes.data() + m_bytes.size());
    }

protected:
    int_type overflow(int_type c) override
    {
        if (!drain())
            return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return drain() ? 0 : -1; }

public:
    [[nodiscard]] uint64_t size() const { return m_written + static_cast<uint64_t>(pptr() - pbase()); }
    // Cuts the file to `size` bytes, which it has, and writes on from there; false (with errno
    // set) when that fails.
    bool truncate(uint64_t size)
    {
        if (!drain() || ::ftruncate(m_fd, static_cast<off_t>(size)) != 0 ||
            ::lseek(m_fd, static_cast<off_t>(size), SEEK_SET) < 0)
            return false;
        m_written = size;
        m_writtenBack = std::min(m_writtenBack, size);
        return true;
    }

private:
    // Writes what is buffered; false (with errno set) when that fails.
    bool drain()
    {
        const char* at = pbase();
        size_t left = static_cast<size_t>(pptr() - pbase());
        while (left > 0) {
            const ssize_t done = ::write(m_fd, at, left);
            if (done < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            at += done;
            left -= static_cast<size_t>(done);
            m_written += static_cast<uint64_t>(done);
        }
        setp(m_bytes.data(), m_bytes.data() + m_bytes.size());
        if (m_written - m_writtenBack >= kWriteBackBytes) {
            // Only a hint: a fault shows in the sync at commit.
            (void)sync_file_range(m_fd, static_cast<off64_t>(m_writtenBack),
                                  static_cast<off64_t>(m_written - m_writtenBack), SYNC_FILE_RANGE_WRITE);
            m_writtenBack = m_written;
        }
        return true;
    }

    static constexpr size_t kBufferBytes = 1 << 20;
    static constexpr uint64_t kWriteBackBytes = 8 << 20;

    int m_fd;
    std::vector<char> m_bytes;
    uint64_t m_written = 0;
    uint64_t m_writtenBack = 0; // bytes whose write-back has been started
};

AtomicFile::AtomicFile(std::string target)
    : m_target(std::move(target)), m_temporary(m_target + ".XXXXXX"), m_stream(nullptr)
{
    m_fd = mkstemp(m_temporary.data());
    if (m_fd < 0)
        throw failure("write", m_target);
    // mkstemp makes the file private; give it the permissions a new file would have.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(m_fd, 0666 & ~mask);
    m_buffer = std::make_unique<Buffer>(m_fd);
    m_stream.rdbuf(m_buffer.get());
}

AtomicFile::~AtomicFile()
{
    if (m_fd >= 0)
        close(m_fd);
    if (!m_committed)
        unlink(m_temporary.c_str());
}

uint64_t AtomicFile::size() const
{
    return m_buffer->size();
}

void AtomicFile::truncate(uint64_t size)
{
    if (!m_buffer->truncate(size))
        throw failure("write", m_target);
}

void AtomicFile::commit()
{
    const bool written = m_stream.flush() && fsync(m_fd) == 0; // flush drains the buffer
    const bool closed = close(m_fd) == 0;
    m_fd = -1;
    if (!written || !closed)
        throw failure("write", m_target);
    if (std::rename(m_temporary.c_str(), m_target.c_str()) != 0)
        throw failure("replace", m_target);
    m_committed = true;
}

} // namespace sw::cli
