// Where the walkers put the lines they make.
#pragma once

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
};

// Results kept in a vector: the command-line converter's list, and the tests'.
class VectorResults final : public ResultsSink {
public:
    void clear() override { lines.clear(); }
    void append(std::string_view line) override { lines.emplace_back(line); }

    std::vector<std::string> lines;
};

} // namespace sw::convert
