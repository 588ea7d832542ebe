/*
 * StandardInputCopy spools standard input into a file in a new temporary folder and removes that
 * folder when it is destroyed. openers() wraps each opener from a factory in a CopyOpener that
 * sends "-" to that file, so every reading thread opens the copy like any other path.
 */
#include "cli/StandardInput.h"

#include "convert/excel/file/FileOpener.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace sw::cli {
namespace {

// Opens the copy of standard input for kStandardInput, every other path through `inner`.
class CopyOpener final : public excel::WorkbookOpener {
public:
    CopyOpener(std::unique_ptr<excel::WorkbookOpener> inner, std::string copy)
        : m_inner(std::move(inner)), m_copy(std::move(copy))
    {
    }
    [[nodiscard]] std::unique_ptr<excel::Workbook> open(const std::string& path) override
    {
        return m_inner->open(path == kStandardInput ? m_copy : path);
    }

private:
    std::unique_ptr<excel::WorkbookOpener> m_inner;
    std::string m_copy;
};

[[noreturn]] void fail(const std::string& what)
{
    // EIO is used when errno is 0, so the message always names a reason.
    throw std::runtime_error("cannot read the workbook on standard input: " + what + ": " +
                             std::strerror(errno != 0 ? errno : EIO));
}

} // namespace

StandardInputCopy::StandardInputCopy(std::istream& in)
{
    std::string folder = (std::filesystem::temp_directory_path() / "sheetwright-stdin-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place and creates the folder, which is why the string's
    // writable data is passed.
    if (mkdtemp(folder.data()) == nullptr)
        fail("cannot make a folder for it");
    m_folder = folder;
    std::array<char, 1 << 16> buffer{};
    // The first 64 KiB decide the name: a zip or compound container keeps "stdin", and anything
    // else gets ".csv" so that it is read as CSV.
    in.read(buffer.data(), buffer.size());
    const std::string_view first(buffer.data(), static_cast<size_t>(in.gcount()));
    const bool container = excel::file::sniffContainer(first) != excel::file::Container::Other;
    m_path = (m_folder / (container ? "stdin" : "stdin.csv")).string();
    std::ofstream out(m_path, std::ios::binary);
    out.write(first.data(), static_cast<std::streamsize>(first.size()));
    // Stops at the end of input or once writing fails; bad() below then tells a read error from a
    // normal end.
    while (in && out) {
        in.read(buffer.data(), buffer.size());
        out.write(buffer.data(), in.gcount());
    }
    if (in.bad())
        fail("reading it failed");
    out.close();
    if (!out)
        fail("cannot store it in " + m_folder.string());
}

StandardInputCopy::~StandardInputCopy()
{
    std::error_code ignored;
    // The error_code overload of remove_all does not throw, so the destructor ends quietly even
    // when the folder cannot be deleted.
    std::filesystem::remove_all(m_folder, ignored);
}

OpenerFactory StandardInputCopy::openers(OpenerFactory makeOpener) const
{
    return [makeOpener = std::move(makeOpener), copy = m_path] {
        return std::make_unique<CopyOpener>(makeOpener(), copy);
    };
}

} // namespace sw::cli
