// Files that are no readable workbook end in a ServerError the user can act on, never in a
// crash, a hang or a huge allocation.
#include "BiffWriter.h"
#include "OldBiffWriter.h"

#include "convert/excel/ServerError.h"
#include "convert/excel/xls/XlsReader.h"
#include "convert/excel/xls/cfb/CompoundFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <random>

namespace sw::xls {
namespace {

using namespace test;
using ::testing::HasSubstr;
using ::testing::StartsWith;

class BadFilesTest : public ::testing::Test {
protected:
    // The message of the ServerError that opening and reading every worksheet (and the
    // texts of its used range) raises.
    std::string failure(const std::string& path)
    {
        try {
            auto book = openXlsWorkbook(path, m_renderer);
            std::vector<std::string> texts;
            for (excel::Worksheet* sheet : book->Worksheets()) {
                const excel::Range used = sheet->UsedRange();
                for (int32_t row = used.Row(); row <= used.lastRow(); ++row)
                    sheet->rowTexts(row, used.Column(), used.lastColumn(), texts);
            }
        } catch (const excel::ServerError& error) {
            return error.what();
        }
        return "(no error)";
    }

    std::string writeStream(const std::string& stream, const std::string& streamName = "Workbook")
    {
        const std::string path = m_dir.file("bad" + std::to_string(m_count++) + ".xls");
        writeCompoundFile(path, {{streamName, stream}});
        return path;
    }

    void expectCleanFailures(const std::string& stream, size_t step,
                             const std::function<std::string(const std::string&)>& write);

    static std::string notReadable(const std::string& path, const std::string& reason)
    {
        return "\"" + path + "\" is not a workbook this program can read: " + reason + ".";
    }

    TempDir m_dir;
    TestRenderer m_renderer;
    int m_count = 0;
};

std::string readAll(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

uint32_t le32(const std::string& bytes, size_t at)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes.at(at))) |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes.at(at + 1))) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes.at(at + 2))) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes.at(at + 3))) << 24;
}

// Where the directory entry of the root stream "Workbook" lies (MS-CFB 2.6): the directory
// starts at the sector named in the header at 0x30; sectors are 512 bytes after the header.
size_t workbookEntry(const std::string& file)
{
    const size_t directory = (le32(file, 0x30) + 1) * 512;
    const std::string name = std::string("W\0o\0r\0k\0b\0o\0o\0k\0", 16);
    const size_t at = file.find(name, directory);
    if (at == std::string::npos)
        throw std::runtime_error("no Workbook entry");
    return at;
}

TEST_F(BadFilesTest, FilesThatAreNoCompoundFile)
{
    const std::string empty = m_dir.write("empty.xls", "");
    EXPECT_EQ(failure(empty), notReadable(empty, "the file is empty"));
    const std::string text = m_dir.write("notes.xls", "Dear diary,\nthis is not a workbook.\n");
    EXPECT_EQ(failure(text),
              notReadable(text, "it is neither a compound (OLE2) file nor a stream of Excel records, "
                                "as .xls workbooks are"));
    EXPECT_EQ(failure(m_dir.file("missing.xls")),
              "Cannot open \"" + m_dir.file("missing.xls") + "\": the file does not exist.");
    EXPECT_FALSE(isXlsFile(text));
}

// Excel 2.x-4.0 files are read (OldBiffTest); those without a worksheet are named for what
// they are, bare and in a compound file.
TEST_F(BadFilesTest, OldBiffFilesWithoutWorksheets)
{
    const struct {
        std::string stream;
        std::string reason;
    } cases[] = {
        {OldBiff(2).bof(0x0020) + OldBiff(2).eof(),
         "it is an Excel 2.x chart, which holds no cells to convert"},
        {OldBiff(3).bof(0x0020) + OldBiff(3).eof(),
         "it is an Excel 3.0 chart, which holds no cells to convert"},
        {OldBiff(4).bof(0x0040) + OldBiff(4).eof(), "it is an Excel 4.0 macro sheet, not a worksheet"},
        {OldBiff(3).bof(0x0100) + OldBiff(3).eof(),
         "it is an Excel 3.0 workspace, which only lists other files; open those files instead"},
        {biff4Workbook(OldBiff(4).codePage(1252), {}), "it has no sheets"},
    };
    int i = 0;
    for (const auto& c : cases) {
        const std::string bare = m_dir.write("old" + std::to_string(i++) + ".xls", c.stream);
        EXPECT_EQ(failure(bare), notReadable(bare, c.reason));
        const std::string wrapped = writeStream(c.stream, "Book");
        EXPECT_EQ(failure(wrapped), notReadable(wrapped, c.reason));
    }
}

TEST_F(BadFilesTest, DamagedOldBiffWorksheets)
{
    // Each case: the stream of the bare worksheet file "NAME.xls" and the reason expected; "@"
    // stands for the offset of `marker` in the stream.
    const OldBiff b3(3);
    const std::string number = b3.number(0, 1, 2.5);
    const std::string good = b3.bof() + b3.label(0, 0, "x") + number + b3.eof();
    const std::string longLabel = record(0x0204, u16(0) + u16(0) + u16(0) + u16(50) + "short");
    const std::string lengthPastEnd = recordWithLength(0x0203, 0xFFFF, u16(0) + u16(0) + u16(0) + f64(1));
    const std::string farColumn = OldBiff(2).number(0, 16384, 1);
    const std::string shortFormat = record(0x001E, u8(10) + "0.");
    const struct {
        std::string name;
        std::string stream;
        std::string marker;
        std::string reason;
    } cases[] = {
        {"cut", good.substr(0, good.find(number) + 4 + 3), number.substr(0, 4 + 3),
         "sheet \"cut\": record 0x0203 at offset @ claims 14 bytes, but the workbook stream ends after 3"},
        {"noeof", good.substr(0, good.size() - 4), "",
         "sheet \"noeof\": the sheet at offset 0 ends without an EOF record"},
        {"pastend", b3.bof() + lengthPastEnd, lengthPastEnd,
         "sheet \"pastend\": record 0x0203 at offset @ claims 65535 bytes, but the workbook stream ends "
         "after 14"},
        {"longlabel", b3.bof() + longLabel + b3.eof(), longLabel,
         "sheet \"longlabel\": record 0x0204 at offset @ is 13 bytes, too short for the 58 bytes it needs"},
        {"farcolumn", OldBiff(2).bof() + farColumn + b3.eof(), farColumn,
         "sheet \"farcolumn\": record 0x0003 at offset @ names column 16385, past the last column of a "
         "sheet"},
        {"shortformat", b3.bof() + shortFormat + b3.eof(), shortFormat,
         "record 0x001E at offset @ is 3 bytes, too short for the 11 bytes it needs"},
    };
    for (const auto& c : cases) {
        std::string reason = c.reason;
        if (const size_t at = reason.find('@'); at != std::string::npos)
            reason.replace(at, 1, std::to_string(c.stream.find(c.marker)));
        const std::string path = m_dir.write(c.name + ".xls", c.stream);
        EXPECT_EQ(failure(path), notReadable(path, reason)) << c.name;
    }
    const std::string locked =
        m_dir.write("locked.xls", b3.bof() + record(0x002F, u16(0) + u16(0)) + number + b3.eof());
    EXPECT_EQ(failure(locked),
              "\"" + locked + "\" is password-protected: save it without a password and try again.");
}

// An Excel 4.0 workbook whose second sheet breaks off keeps its first; the byte counts of the
// sheet headers are not needed, so counts past the end do no harm.
TEST_F(BadFilesTest, DamagedOldBiffWorkbooks)
{
    const OldBiff b(4);
    const std::string first = b.bof() + b.number(0, 0, 1.5) + b.eof();
    const std::string second = b.bof() + b.number(0, 0, 2.5) + b.number(1, 0, 3.5) + b.eof();
    const std::string whole = biff4Workbook("", {{"A", first}, {"B", second}});
    const size_t cut = whole.rfind(b.number(1, 0, 3.5)) + 4 + 5;
    {
        const std::string path = m_dir.write("cut.xlw", whole.substr(0, cut));
        auto book = openXlsWorkbook(path, m_renderer);
        ASSERT_EQ(book->Worksheets().size(), 2u);
        EXPECT_EQ(book->Worksheets().at(0)->cellText(1, 1), "1.5");
        EXPECT_EQ(failure(path),
                  notReadable(path, "sheet \"B\": record 0x0203 at offset " + std::to_string(cut - 9) +
                                        " claims 14 bytes, but the workbook stream ends after 5"));
    }
    std::string countsPastEnd = whole;
    for (size_t at = countsPastEnd.find(std::string("\x8f\x00", 2)); at != std::string::npos;
         at = countsPastEnd.find(std::string("\x8f\x00", 2), at + 1))
        countsPastEnd.replace(at + 4, 4, u32(0x7FFFFFFF));
    // A sheets-offset record (0x008E) past the end as well.
    countsPastEnd.insert(b.bof(0x0100).size(), record(0x008E, u32(0x7FFFFFFF)));
    const std::string path = m_dir.write("counts.xlw", countsPastEnd);
    EXPECT_EQ(failure(path), "(no error)");
    auto book = openXlsWorkbook(path, m_renderer);
    EXPECT_EQ(book->Worksheets().at(1)->cellText(2, 1), "3.5");

    const std::string shortHeader = biff4Workbook(record(0x008F, u32(0)), {{"A", first}});
    const std::string damaged = m_dir.write("header.xlw", shortHeader);
    EXPECT_EQ(failure(damaged),
              notReadable(damaged, "record 0x008F at offset 10 is 4 bytes, too short for the 5 "
                                   "bytes it needs"));
}

TEST_F(BadFilesTest, EncryptedWorkbooksArePasswordProtected)
{
    const std::string filePass = writeStream(StreamBuilder()
                                                 .globals(record(0x002F, u16(1) + std::string(52, '\0')))
                                                 .sheet("S", number(0, 0, 1))
                                                 .build());
    EXPECT_EQ(failure(filePass),
              "\"" + filePass + "\" is password-protected: save it without a password and try again.");
    const std::string path = m_dir.file("encrypted.xlsx");
    writeCompoundFile(path, {{"EncryptionInfo", "x"}, {"EncryptedPackage", "y"}});
    EXPECT_EQ(failure(path),
              "\"" + path + "\" is password-protected: save it without a password and try again.");
}

TEST_F(BadFilesTest, DamagedRecords)
{
    // Each case: the records of sheet "S", or globals records when `inGlobals`, and the
    // reason expected; "@" in the reason stands for the offset of `marker` in the stream.
    const std::string shortNumber = record(0x0203, u16(0) + u16(0) + u16(15) + u32(0));
    const std::string shortMulRk = record(0x00BD, u16(0) + u16(0) + u16(15) + u32(2)); // no last column
    const std::string farColumn = record(0x00BE, u16(0) + u16(16383) + u16(15) + u16(15) + u16(16384));
    const std::string badSst = record(0x00FC, u32(2) + u32(2) + string16("ok") + u16(50) + u8(0) + "short");
    // A STRING of three 16-bit characters whose record ends one byte into the first.
    const std::string halfChar =
        record(0x0207, u16(3) + u8(1) + "a") + record(0x003C, u8(1) + std::string("b\0c\0", 4));
    const std::string pendingFormula =
        record(0x0006,
               u16(0) + u16(0) + u16(15) + std::string("\0\0\0\0\0\0\xff\xff", 8) + u16(0) + u32(0) + u16(0));
    const struct {
        bool inGlobals;
        std::string records;
        std::string marker;
        std::string reason;
    } cases[] = {
        {false, shortNumber, shortNumber,
         "sheet \"S\": record 0x0203 at offset @ is 10 bytes, too short for the 14 bytes it needs"},
        {false, shortMulRk, shortMulRk,
         "sheet \"S\": MULRK record at offset @ is 10 bytes, not 6 plus a multiple of 6"},
        {false, farColumn, farColumn,
         "sheet \"S\": record 0x00BE at offset @ names column 16385, past the last column of a sheet"},
        {false, labelSst(0, 0, 0), labelSst(0, 0, 0),
         "sheet \"S\": LABELSST record at offset @ refers to shared string 0, but the table holds 0"},
        {false, pendingFormula + halfChar, halfChar,
         "sheet \"S\": record 0x0207 at offset @ splits a 16-bit character in half"},
        {true, badSst, badSst,
         "shared string 1 at offset @ runs past its table: record 0x00FC at offset @ and its 0 CONTINUE "
         "records end before the last 45 of 50 characters of a string"},
    };
    for (const auto& c : cases) {
        StreamBuilder builder;
        if (c.inGlobals)
            builder.globals(c.records).sheet("S", "");
        else
            builder.sheet("S", c.records);
        const std::string stream = builder.build();
        std::string reason = c.reason;
        const size_t offset = stream.find(c.marker);
        const std::string shared = std::to_string(offset);
        if (c.marker == badSst) // the string starts after the header, count and first string
            reason.replace(reason.find('@'), 1, std::to_string(offset + 4 + 8 + 5));
        for (size_t at = reason.find('@'); at != std::string::npos; at = reason.find('@'))
            reason.replace(at, 1, shared);
        const std::string path = writeStream(stream);
        EXPECT_EQ(failure(path), notReadable(path, reason)) << c.reason;
    }
}

TEST_F(BadFilesTest, DamagedStreams)
{
    const std::string good = StreamBuilder().sheet("S", number(0, 0, 1)).build();
    const size_t sheetOffset = good.find(record(0x0809, u16(0x0600) + u16(0x0010) + std::string(12, '\0')));
    const std::string truncatedRecord = good.substr(0, good.size() - 4 - 14 + 3); // 3 bytes into the NUMBER
    const std::string truncatedHeader = good + "\x03\x02";
    const std::string noGlobalsEof =
        record(0x0809, u16(0x0600) + u16(5) + std::string(12, '\0')) + record(0x0022, u16(0));
    std::string badOffset = good;
    badOffset.replace(good.find(record(0x0085, "").substr(0, 2)) + 4, 4, u32(99999));
    std::string notBof = good;
    notBof.replace(good.find(record(0x0085, "").substr(0, 2)) + 4, 4,
                   u32(static_cast<uint32_t>(sheetOffset + 4)));
    const struct {
        std::string stream;
        std::string reason;
    } cases[] = {
        {"", "its workbook stream is empty"},
        {record(0x0203, std::string(14, '\0')),
         "its workbook stream starts with record 0x0203, not a BOF record"},
        {record(0x0809, u16(0x0600) + u16(0x0010) + std::string(12, '\0')),
         "its workbook stream starts with a BOF record of substream type 0x0010, not the workbook globals"},
        {truncatedRecord, "sheet \"S\": record 0x0203 at offset " +
                              std::to_string(truncatedRecord.size() - 7) +
                              " claims 14 bytes, but the workbook stream ends after 3"},
        {truncatedHeader, "(no error)"}, // the sheet ends at its EOF; bytes after it are never read
        {noGlobalsEof, "its workbook globals end without an EOF record"},
        {StreamBuilder().build(), "it has no sheets"},
        {badOffset, "sheet \"S\": a sheet starts at offset 99999, past the end of the " +
                        std::to_string(good.size()) + "-byte workbook stream"},
        {notBof, "sheet \"S\": the sheet at offset " + std::to_string(sheetOffset + 4) +
                     " does not start with a BOF record"},
        {good.substr(0, good.size() - 4),
         "sheet \"S\": the sheet at offset " + std::to_string(sheetOffset) + " ends without an EOF record"},
    };
    for (const auto& c : cases) {
        const std::string path = writeStream(c.stream);
        EXPECT_EQ(failure(path), c.reason == "(no error)" ? c.reason : notReadable(path, c.reason))
            << c.reason;
    }
}

TEST_F(BadFilesTest, DamagedCompoundFiles)
{
    std::string cells; // a stream of more than 4096 bytes lies in regular sectors, not the mini stream
    for (uint16_t r = 0; r < 400; ++r)
        cells += number(r, 0, r);
    const std::string path = writeStream(StreamBuilder().sheet("S", cells).build());
    const std::string file = readAll(path);
    const size_t entry = workbookEntry(file);
    const uint32_t start = le32(file, entry + 0x74);
    const size_t fat = (le32(file, 0x4C) + 1) * 512; // the first FAT sector

    std::string cycle = file; // the stream's first sector points to itself
    cycle.replace(fat + 4 * start, 4, u32(start));
    std::string oversized = file; // the stream claims far more bytes than the file holds
    oversized.replace(entry + 0x78, 4, u32(0x7FFFFF00));
    const struct {
        std::string name;
        std::string bytes;
    } cases[] = {{"cycle.xls", cycle}, {"oversized.xls", oversized}, {"truncated.xls", file.substr(0, 1024)}};
    for (const auto& c : cases) {
        const std::string damaged = m_dir.write(c.name, c.bytes);
        EXPECT_THAT(failure(damaged),
                    StartsWith("\"" + damaged + "\" is not a workbook this program can read: "))
            << c.name;
    }
}

// A root directory entry with a left or right sibling (found by fuzzing: the compound-file
// library made entries for the siblings and lost them) is refused as a damaged directory.
TEST_F(BadFilesTest, RootEntryWithSiblingsIsRefused)
{
    const std::string file = readAll(writeStream(StreamBuilder().sheet("S", number(0, 0, 1)).build()));
    const size_t root = (le32(file, 0x30) + 1) * 512; // the first directory entry
    const struct {
        const char* name;
        size_t field; // left sibling at 0x44, right sibling at 0x48 (MS-CFB 2.6.3)
    } cases[] = {{"left.xls", 0x44}, {"right.xls", 0x48}};
    for (const auto& c : cases) {
        std::string damaged = file;
        damaged.replace(root + c.field, 4, u32(1)); // entry 1, the Workbook stream
        const std::string path = m_dir.write(c.name, damaged);
        EXPECT_EQ(failure(path),
                  notReadable(
                      path, "its compound-file structure is damaged (the root directory entry has siblings)"))
            << c.name;
    }
}

// Every `step`th prefix of a stream, and the stream with bytes overwritten at many places,
// either reads or fails with the reader's message: no crash, no hang, no other exception.
// `write` stores a variant as a file and returns its path.
void BadFilesTest::expectCleanFailures(const std::string& stream, size_t step,
                                       const std::function<std::string(const std::string&)>& write)
{
    std::vector<std::string> variants;
    for (size_t cut = 0; cut < stream.size(); cut += step)
        variants.push_back(stream.substr(0, cut));
    std::mt19937 random(9); // fixed seed: the same variants every run
    for (int i = 0; i < 60; ++i) {
        std::string scrambled = stream;
        for (int k = 0; k < 8; ++k)
            scrambled[random() % scrambled.size()] = static_cast<char>(random() % 256);
        variants.push_back(scrambled);
    }
    for (size_t i = 0; i < variants.size(); ++i) {
        const std::string path = write(variants[i]);
        const std::string outcome = failure(path);
        if (outcome != "(no error)") {
            EXPECT_THAT(outcome, StartsWith("\"" + path + "\" is")) << "variant " << i;
        }
        std::filesystem::remove(path);
    }
}

TEST_F(BadFilesTest, CutAndScrambledStreamsFailCleanly)
{
    const std::vector<uint8_t> bytes =
        cfb::CompoundFile(std::string(SW_TEST_DATA) + "/xls/types.xls").readStream("Workbook");
    expectCleanFailures({bytes.begin(), bytes.end()}, 257,
                        [this](const std::string& variant) { return writeStream(variant); });
}

TEST_F(BadFilesTest, CutAndScrambledOldBiffStreamsFailCleanly)
{
    const OldBiff b(4);
    const std::string sheet = sampleWorksheet(b);
    int count = 0;
    const auto bare = [&](const std::string& variant) {
        return m_dir.write("old" + std::to_string(count++) + ".xls", variant);
    };
    // Every prefix of the small streams.
    expectCleanFailures(sampleWorksheet(OldBiff(2)), 1, bare);
    expectCleanFailures(sampleWorksheet(OldBiff(3)), 1, bare);
    expectCleanFailures(
        biff4Workbook(b.codePage(1252), {{"One", sheet}, {"Chart", b.bof(0x0020) + b.eof()}, {"Two", sheet}}),
        1, bare);
}

} // namespace
} // namespace sw::xls
