// Where the walkers put the lines they make.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sw::convert {

class ResultsSink {
public:
    virtual ~ResultsSink() = default;
    virtual void clear() = 0;
    // Adds one line (no line break of its own) as the new last result.
    virtual void append(std::string_view line) = 0;
    // Where the lines so far end, to take back the lines after it: none where lines once
    // written stay.
    [[nodiscard]] virtual std::optional<uint64_t> mark() { return std::nullopt; }
    // Takes back every line after `mark`, which mark() gave since the last clear().
    virtual void takeBack(uint64_t mark) { (void)mark; }
    // Throws, with the reason, when lines appended so far could not be written.
    virtual void checkWritten() {}
    // True once nothing more can reach the results: the run stops.
    [[nodiscard]] virtual bool broken() const { return false; }
};

// Results kept in a vector: the command-line converter's list, and the tests'.
class VectorResults final : public ResultsSink {
public:
    void clear() override { lines.clear(); }
    void append(std::string_view line) override { lines.emplace_back(line); }
    [[nodiscard]] std::optional<uint64_t> mark() override { return lines.size(); }
    void takeBack(uint64_t mark) override { lines.resize(static_cast<size_t>(mark)); }

    std::vector<std::string> lines;
};

} // namespace sw::convert
