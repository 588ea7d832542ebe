/*
 * Checks how FileOpener turns a path into a workbook: a file it refuses raises WorkbookReadError
 * with a fault kind, the path, a full message and the reason alone, and any other file goes to a
 * reader whose predicate accepts its sniffed container. The fixture owns a per-process folder
 * under the system temp directory, writes each test's files there and deletes it afterwards. The
 * last test uses the standard readers, which find a bare old-Excel stream by its content under any
 * file name.
 */
#include "convert/excel/file/FileOpener.h"

#include "convert/excel/ServerError.h"
#include "tests/support/MemoryWorkbook.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sw::excel::file {
namespace {
namespace fs = std::filesystem;

// Returns the format code it is given, so a cell rendered through it shows its code rather than a
// formatted value.
class EchoRenderer final : public TextRenderer {
public:
    std::string render(const CellValue&, std::string_view code, DateSystem) const override
    {
        return std::string(code);
    }
};

class FileOpenerTest : public testing::Test {
protected:
    // The folder is named after the process id so test processes running side by side keep apart;
    // the constructor creates it and the destructor removes it with everything written inside.
    FileOpenerTest() : dir(fs::temp_directory_path() / ("sw-opener-" + std::to_string(getpid())))
    {
        fs::create_directories(dir);
    }
    ~FileOpenerTest() override { fs::remove_all(dir); }

    std::string write(const std::string& name, const std::string& bytes)
    {
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // whole before its path is handed to the opener.
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    }

    std::string errorOpening(FileOpener& opener, const std::string& path)
    {
        try {
            (void)opener.open(path);
        } catch (const ServerError& e) {
            return e.what();
        }
        return "opened";
    }

    fs::path dir;
    EchoRenderer renderer;
};

TEST_F(FileOpenerTest, UnusableFilesGiveTheirFaultAndAMessageNamingThePath)
{
    const std::string fifo = (dir / "pipe.xlsx").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        ReadFault fault;
        std::string message; // with PATH for the path
        std::string reason;  // the message without the path
    };
    // Each message puts the path where PATH stands; the reason is not always the message's tail:
    // for an empty file the message starts with the quoted path, the reason with "it is".
    const std::vector<Case> cases = {
        {(dir / "missing.xlsx").string(), ReadFault::Missing,
         "Cannot open \"PATH\": the file does not exist.", "the file does not exist."},
        {dir.string(), ReadFault::CannotOpen, "Cannot open \"PATH\": it is a folder, not a workbook file.",
         "it is a folder, not a workbook file."},
        // A pipe is refused before it is opened: reading it would wait for a writer forever.
        {fifo, ReadFault::CannotOpen,
         "Cannot open \"PATH\": it is not a regular file (a pipe, device or socket), so it holds no "
         "workbook.",
         "it is not a regular file (a pipe, device or socket), so it holds no workbook."},
        {write("empty.xlsx", ""), ReadFault::Empty,
         "\"PATH\" is not a workbook this program can read: the file is empty.",
         "it is not a workbook this program can read: the file is empty."},
        {write("notes.xlsx", "just some text"), ReadFault::NotAWorkbook,
         "\"PATH\" is not a workbook this program can read: its content is not a known workbook format.",
         "it is not a workbook this program can read: its content is not a known workbook format."},
        {write("other.doc", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)), ReadFault::NotAWorkbook,
         "\"PATH\" is not a workbook this program can read: it is an Office file of another kind.",
         "it is not a workbook this program can read: it is an Office file of another kind."},
    };
    // No readers are given, so every case here must be refused by the opener's own checks.
    FileOpener opener(renderer, {});
    for (const Case& c : cases) {
        try {
            (void)opener.open(c.path);
            ADD_FAILURE() << c.path << " opened";
        } catch (const WorkbookReadError& e) {
            std::string message = c.message;
            // Replaces the one PATH placeholder, so the first case expects "Cannot open" followed
            // by the quoted path of missing.xlsx.
            message.replace(message.find("PATH"), 4, c.path);
            EXPECT_EQ(e.fault(), c.fault) << c.path;
            EXPECT_EQ(e.path(), c.path);
            EXPECT_EQ(e.what(), message);
            EXPECT_EQ(e.reason(), c.reason);
        }
    }
}

TEST_F(FileOpenerTest, ReaderIsChosenByTheFirstBytes)
{
    std::vector<std::string> calls;
    // Each reader accepts only its own container and, when used, records its name and the file's
    // name, then returns an empty in-memory workbook.
    auto reader = [&](std::string name, Container wanted) {
        return Reader{
            name, [wanted](Container c, const std::string&) { return c == wanted; },
            [&calls, name](const std::string& path, const TextRenderer&) -> std::unique_ptr<Workbook> {
                calls.push_back(name + ":" + fs::path(path).filename().string());
                return std::make_unique<test::MemoryWorkbook>();
            }};
    };
    // The files are named .bin so that only their first bytes can pick the reader: the zip
    // signature goes to zip, the other signature to ole.
    FileOpener opener(renderer, {reader("zip", Container::Zip), reader("ole", Container::Ole2)});
    (void)opener.open(write("a.bin", std::string("PK\x03\x04rest", 8)));
    (void)opener.open(write("b.bin", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)));
    EXPECT_EQ(calls, (std::vector<std::string>{"zip:a.bin", "ole:b.bin"}));
    EXPECT_EQ(sniffContainer("PK\x05\x06"), Container::Other); // an empty zip holds no workbook
}

// Excel 2.x-4.0 worksheets are bare record streams, without the container of later .xls
// files: the standard readers know them by their first record, whatever the file is called.
TEST_F(FileOpenerTest, OldExcelWorksheetsAreFoundByContent)
{
    // A record here is a 16-bit little-endian type, a length whose high byte is always zero, and
    // the body, so a body must stay under 256 bytes.
    const auto record = [](uint16_t type, const std::string& body) {
        return std::string{static_cast<char>(type & 0xff), static_cast<char>(type >> 8),
                           static_cast<char>(body.size()), '\0'} +
               body;
    };
    // BIFF2: BOF (version, worksheet), INTEGER 7 in A1 (row, column, 3 attribute bytes, value), EOF.
    const std::string stream = record(0x0009, std::string("\x02\x00\x10\x00", 4)) +
                               record(0x0002, std::string("\0\0\0\0\0\0\0\x07\0", 9)) + record(0x000A, "");
    // The standard readers, not test ones, and a .dat name: only the content can mark the stream
    // as a worksheet.
    FileOpener opener(renderer, standardReaders());
    auto book = opener.open(write("export.dat", stream));
    ASSERT_EQ(book->Worksheets().size(), 1u);
    // The one sheet takes the file's name without its extension.
    EXPECT_EQ(book->Worksheets().at(0)->name(), "export");
    EXPECT_EQ(book->Worksheets().at(0)->cell(1, 1).value, CellValue(7.0));
}

} // namespace
} // namespace sw::excel::file
