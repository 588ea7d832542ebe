// The record layer on bytes in memory: headers of every length, payloads cut short, fields
// read past a record's end, UTF-16 strings, and the workbook part's sheet list.
#include "XlsbTestPackage.h"

#include "convert/excel/xlsb/detail/Globals.h"
#include "convert/excel/xlsb/detail/Records.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace sw::xlsb {
namespace {

using detail::FileError;
using detail::MemorySource;
using detail::Record;
using detail::RecordReader;
using ::testing::HasSubstr;

std::vector<std::pair<uint32_t, std::string>> readAll(const std::string& bytes)
{
    MemorySource source(bytes);
    RecordReader reader(source, "xl/part.bin");
    std::vector<std::pair<uint32_t, std::string>> records;
    Record record;
    while (reader.next(record))
        records.emplace_back(record.type, std::string(record.data));
    return records;
}

std::string failureOf(const std::string& bytes)
{
    try {
        (void)readAll(bytes);
    } catch (const FileError& error) {
        return error.what();
    }
    return "no error";
}

TEST(RecordReaderTest, HeadersOfEveryLength)
{
    // Types 0..127 take one byte, 128..16383 two; sizes up to 127 one byte, and so on.
    const std::string big(200, 'x');
    const std::string huge(20000, 'y');
    const std::string bytes = std::string("\x00\x00", 2) +
                              "\x05\x03"
                              "abc" +
                              std::string("\x83\x01\x00", 3) +
                              "\xe9\x04\x01"
                              "z" +
                              "\x13\xc8\x01" + big + "\x01\xa0\x9c\x01" + huge;
    const auto records = readAll(bytes);
    ASSERT_EQ(records.size(), 6u);
    EXPECT_EQ(records[0], (std::pair<uint32_t, std::string>{0, ""}));
    EXPECT_EQ(records[1], (std::pair<uint32_t, std::string>{5, "abc"}));
    EXPECT_EQ(records[2], (std::pair<uint32_t, std::string>{131, ""}));
    EXPECT_EQ(records[3], (std::pair<uint32_t, std::string>{617, "z"}));
    EXPECT_EQ(records[4], (std::pair<uint32_t, std::string>{19, big}));
    EXPECT_EQ(records[5], (std::pair<uint32_t, std::string>{1, huge}));
}

TEST(RecordReaderTest, TheTestWriterAgreesWithHandWrittenHeaders)
{
    EXPECT_EQ(test::record(617, "z"), "\xe9\x04\x01z");
    EXPECT_EQ(test::record(19, std::string(200, 'x')).substr(0, 3), "\x13\xc8\x01");
}

struct BadRecord {
    const char* name;
    std::string bytes;
    const char* message;
};

class BadRecordTest : public ::testing::TestWithParam<BadRecord> {};

TEST_P(BadRecordTest, GivesAnErrorWithData)
{
    EXPECT_EQ(failureOf(GetParam().bytes), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadRecordTest,
    ::testing::Values(
        BadRecord{"PayloadCutShort",
                  std::string("\x05\x00", 2) + "\x05\x10"
                                               "abc",
                  "record 0x0005 at offset 2 of part xl/part.bin claims 16 bytes, but only 3 remain"},
        BadRecord{"SizeClaimsFar", "\x07\xff\xff\xff\x7f",
                  "record 0x0007 at offset 0 of part xl/part.bin claims 268435455 bytes, but only 0 remain"},
        BadRecord{"EndsInsideType", "\x83",
                  "part xl/part.bin ends inside the type of the record at offset 0"},
        BadRecord{"EndsInsideSize", "\x05\x80",
                  "part xl/part.bin ends inside the size of the record at offset 0"},
        BadRecord{"TypeTooLong", "\xff\xff\x01\x00",
                  "the record at offset 0 of part xl/part.bin has a type field longer than 2 bytes"},
        BadRecord{"SizeTooLong", "\x05\xff\xff\xff\xff\x01",
                  "record 0x0005 at offset 0 of part xl/part.bin has a size field longer than 4 bytes"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FieldsTest, ReadsLittleEndianFieldsAndRefusesToReadPastTheRecord)
{
    const std::string payload = test::Bytes().u8(0xab).u16(0x1234).u32(0xdeadbeef).f64(-2.5).str();
    const Record record{5, 40, payload};
    detail::Fields fields(record, "xl/s.bin");
    EXPECT_EQ(fields.u8(), 0xab);
    EXPECT_EQ(fields.u16(), 0x1234);
    EXPECT_EQ(fields.u32(), 0xdeadbeefu);
    EXPECT_EQ(fields.f64(), -2.5);
    EXPECT_EQ(fields.remaining(), 0u);
    try {
        (void)fields.u8();
        FAIL() << "read past the record";
    } catch (const FileError& error) {
        EXPECT_STREQ(error.what(),
                     "record 0x0005 at offset 40 of part xl/s.bin is too short for its fields (15 bytes)");
    }
}

TEST(FieldsTest, WideStringsAreCheckedAndConverted)
{
    struct Case {
        std::vector<uint16_t> units;
        std::string utf8;
    };
    const std::vector<Case> cases = {
        {{'a', 'b'}, "ab"},
        {{0xe9}, "\xc3\xa9"},                           // é
        {{0x6771, 0x4eac}, "\xe6\x9d\xb1\xe4\xba\xac"}, // 東京
        {{0xd83d, 0xde00}, "\xf0\x9f\x98\x80"},         // a pair: U+1F600
        {{0xd83d, 'x'},
         "\xef\xbf\xbd"
         "x"}, // an unpaired surrogate: U+FFFD
        {{}, ""},
    };
    for (const Case& c : cases) {
        const std::string payload = test::Bytes().units(c.units).str();
        const Record record{6, 0, payload};
        detail::Fields fields(record, "p");
        EXPECT_EQ(fields.wideString(), c.utf8);
    }
    const std::string lying = test::Bytes().u32(1000).u16('a').str();
    const Record record{6, 12, lying};
    detail::Fields fields(record, "p");
    EXPECT_THROW(
        {
            try {
                (void)fields.wideString();
            } catch (const FileError& error) {
                EXPECT_THAT(error.what(),
                            HasSubstr("record 0x0006 at offset 12 of part p holds a string of 1000 "
                                      "characters, longer than the 2 bytes left in it"));
                throw;
            }
        },
        FileError);
}

TEST(WorkbookPartTest, SheetsWithStateDatesAndTheFirstViewsActiveTab)
{
    const std::string part =
        test::record(131) + test::record(153, test::Bytes().u32(0x1).u32(0).wide("").str()) +
        test::record(135) +
        test::record(158, test::Bytes().u32(0).u32(0).u32(0).u32(0).u32(600).u32(1).u32(2).u8(0).str()) +
        test::record(158, test::Bytes().u32(0).u32(0).u32(0).u32(0).u32(600).u32(0).u32(0).u8(0).str()) +
        test::record(136) + test::record(143) +
        test::record(156, test::Bytes().u32(0).u32(1).wide("rId1").wide("Visible").str()) +
        test::record(156, test::Bytes().u32(1).u32(2).wide("rId2").wide("Hidden").str()) +
        test::record(156, test::Bytes().u32(2).u32(3).wide("rId3").wide("Very").str()) + test::record(144) +
        test::record(132);
    MemorySource source(part);
    detail::WorkbookInfo info;
    detail::readWorkbookPart(source, "xl/workbook.bin", info);
    ASSERT_EQ(info.sheets.size(), 3u);
    EXPECT_EQ(info.sheets[0].name, "Visible");
    EXPECT_EQ(info.sheets[1].relationshipId, "rId2");
    EXPECT_EQ(info.sheets[1].visibility, 1u);
    EXPECT_EQ(info.sheets[2].visibility, 2u);
    EXPECT_EQ(info.dates, excel::DateSystem::Date1904);
    EXPECT_EQ(info.activeTab, 2u);
}

TEST(WorkbookPartTest, ASheetWithoutRelationshipIdIsRefused)
{
    const std::string part =
        test::record(131) + test::record(156, test::Bytes().u32(0).u32(1).u32(0xffffffff).wide("Lost").str());
    MemorySource source(part);
    detail::WorkbookInfo info;
    try {
        detail::readWorkbookPart(source, "xl/workbook.bin", info);
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_STREQ(error.what(),
                     "record 0x009c at offset 3 of part xl/workbook.bin names sheet \"Lost\" without "
                     "a relationship id");
    }
}

} // namespace
} // namespace sw::xlsb
