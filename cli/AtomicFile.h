// A file that replaces its target only once completely written: the bytes go to a temporary
// file beside the target, which is renamed over it on commit. Until then, and after any
// failure, the old file stays as it was.
#pragma once

#include <cstdio>
#include <string>

namespace sw::cli {

class AtomicFile {
public:
    // Throws std::runtime_error naming the path when the temporary file cannot be made.
    explicit AtomicFile(std::string target);
    ~AtomicFile(); // removes the temporary file unless committed
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    [[nodiscard]] std::FILE* stream() const { return m_file; }
    // Flushes, syncs and renames; throws std::runtime_error when any of that fails.
    void commit();

private:
    std::string m_target;
    std::string m_temporary;
    std::FILE* m_file = nullptr;
    bool m_committed = false;
};

} // namespace sw::cli
