#include "cli/AtomicFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace sw::cli {
namespace {
std::runtime_error failure(const std::string& what, const std::string& path)
{
    return std::runtime_error("cannot " + what + " \"" + path + "\": " + std::strerror(errno));
}
} // namespace

AtomicFile::AtomicFile(std::string target) : m_target(std::move(target)), m_temporary(m_target + ".XXXXXX")
{
    const int fd = mkstemp(m_temporary.data());
    if (fd < 0)
        throw failure("write", m_target);
    // mkstemp makes the file private; give it the permissions a new file would have.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    m_file = fdopen(fd, "wb");
    if (m_file == nullptr) {
        close(fd);
        unlink(m_temporary.c_str());
        throw failure("write", m_target);
    }
}

AtomicFile::~AtomicFile()
{
    if (m_file != nullptr)
        std::fclose(m_file);
    if (!m_committed)
        unlink(m_temporary.c_str());
}

void AtomicFile::commit()
{
    const bool written = std::fflush(m_file) == 0 && !std::ferror(m_file) && fsync(fileno(m_file)) == 0;
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    if (!written || !closed)
        throw failure("write", m_target);
    if (std::rename(m_temporary.c_str(), m_target.c_str()) != 0)
        throw failure("replace", m_target);
    m_committed = true;
}

} // namespace sw::cli
