// A workbook given as "-": read from standard input into a file of its own, which the readers
// open as any other (they need to seek), and which goes again with the run.
#pragma once

#include "cli/OpenAhead.h"

#include <filesystem>
#include <istream>
#include <string>

namespace sw::cli {

// The path that stands for standard input among the workbooks.
inline constexpr const char* kStandardInput = "-";

class StandardInputCopy {
public:
    // Copies `in` to a new file "stdin" (or "stdin.csv" when it is not a zip or compound file:
    // a text file is read as CSV) in a folder of its own. Throws std::runtime_error with the
    // system's reason when it cannot.
    explicit StandardInputCopy(std::istream& in);
    ~StandardInputCopy();
    StandardInputCopy(const StandardInputCopy&) = delete;
    StandardInputCopy& operator=(const StandardInputCopy&) = delete;

    [[nodiscard]] const std::string& path() const { return m_path; }

    // Openers from `makeOpener` that open this copy for kStandardInput.
    [[nodiscard]] OpenerFactory openers(OpenerFactory makeOpener) const;

private:
    std::filesystem::path m_folder;
    std::string m_path;
};

} // namespace sw::cli
