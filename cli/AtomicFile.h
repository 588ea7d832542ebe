// A file that replaces its target only once completely written: the bytes go to a temporary
// file beside the target, which is renamed over it on commit. Until then, and after any
// failure, the old file stays as it was.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

namespace sw::cli {

class AtomicFile {
public:
    // Throws std::runtime_error naming the path when the temporary file cannot be made.
    explicit AtomicFile(std::string target);
    ~AtomicFile(); // removes the temporary file unless committed
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Where the bytes go. Every few MiB the system is asked to start putting them on disk,
    // so that the sync at commit waits for the last ones only.
    [[nodiscard]] std::ostream& stream() { return m_stream; }
    // The bytes written to stream() so far.
    [[nodiscard]] uint64_t size() const;
    // Takes back every byte after the first `size`, which were written; throws
    // std::runtime_error when that fails.
    void truncate(uint64_t size);
    // Flushes, syncs and renames; throws std::runtime_error when any of that fails.
    void commit();

private:
    class Buffer;

    std::string m_target;
    std::string m_temporary;
    int m_fd = -1;
    std::unique_ptr<Buffer> m_buffer;
    std::ostream m_stream;
    bool m_committed = false;
};

} // namespace sw::cli
