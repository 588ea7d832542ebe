// Strings of a workbook stream: BIFF8 Unicode strings (MS-XLS 2.5.293 XLUnicodeRichExtendedString,
// 2.5.294 XLUnicodeString, 2.5.240 ShortXLUnicodeString) and BIFF5 byte strings in the
// workbook's code page.
#pragma once

#include "convert/excel/common/StringPool.h"
#include "convert/excel/xls/detail/Records.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sw::xls::detail {

using excel::common::StringPool;

// UTF-16 code units to UTF-8; unpaired surrogates become U+FFFD.
[[nodiscard]] std::string utf16ToUtf8(std::u16string_view text);

// Converts BIFF5 byte strings from a Windows or Mac code page (the CODEPAGE record, MS-XLS
// 2.4.52) to UTF-8 with iconv. Bytes the code page lacks become U+FFFD.
class CodePage {
public:
    // 1252 until set; an unknown code page falls back to 1252.
    CodePage();
    ~CodePage();
    CodePage(const CodePage&) = delete;
    CodePage& operator=(const CodePage&) = delete;

    void set(uint16_t codePage);
    [[nodiscard]] std::string toUtf8(std::span<const uint8_t> bytes) const;

private:
    void open(const char* name);
    void* m_iconv = nullptr; // iconv_t
};

enum class Biff { Biff5, Biff8 };

// A string with a 16-bit character count (XLUnicodeString in BIFF8; count and code-page
// bytes in BIFF5) inside one record.
[[nodiscard]] std::string readString16(ByteReader& reader, Biff biff, const CodePage& codePage);
// The same with an 8-bit count (ShortXLUnicodeString; BIFF5 sheet and format names).
[[nodiscard]] std::string readString8(ByteReader& reader, Biff biff, const CodePage& codePage);
// A string with a 16-bit count that may go on in CONTINUE records (STRING, LABEL): an
// XLUnicodeString in BIFF8, code-page bytes in BIFF5.
[[nodiscard]] std::string readContinuedString16(ContinuedReader& reader, Biff biff, const CodePage& codePage);

// Reads the shared-string table (SST, MS-XLS 2.4.265) and its CONTINUE records into
// `strings`: cstUnique strings, or as many as the records hold when the count claims more.
// Rich-text runs and phonetic data are skipped. Returns the number read.
uint32_t readSharedStrings(ContinuedReader& reader, StringPool& strings);

} // namespace sw::xls::detail
