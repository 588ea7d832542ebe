// Number formats of a workbook's cell styles: cellXfs index -> format code (ECMA-376 Part 1,
// 18.8.10 cellXfs, 18.8.31 numFmts).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sw::xlsx::detail {

class Package;

class NumberFormats {
public:
    // Distinct codes a workbook may use; cells store the code's index in 13 bits.
    static constexpr uint32_t kMaxCodes = 1u << 13;

    NumberFormats();

    // The index of `code` (0 is "General"). Throws FileError past kMaxCodes codes.
    uint32_t intern(std::string_view code);
    [[nodiscard]] const std::string& code(uint32_t index) const { return m_codes[index]; }
    [[nodiscard]] uint32_t codeCount() const { return static_cast<uint32_t>(m_codes.size()); }

    void addStyle(uint32_t codeIndex) { m_styleCodes.push_back(codeIndex); }
    // The code index of cell style (xf) `style`; General for a style the workbook lacks.
    [[nodiscard]] uint32_t codeOfStyle(uint32_t style) const
    {
        return style < m_styleCodes.size() ? m_styleCodes[style] : 0;
    }

private:
    std::vector<std::string> m_codes;
    std::unordered_map<std::string, uint32_t> m_index;
    std::vector<uint32_t> m_styleCodes;
};

// Reads the styles part into `formats`. Custom codes (<numFmt>) take precedence over
// built-in ids; an id that is neither is General.
void readStyles(const Package& package, const std::string& part, NumberFormats& formats);

class StringStore;

// Reads the shared-string table (ECMA-376 Part 1, 18.4.9) into `strings`: one string per
// <si>, rich-text runs joined, phonetic runs (<rPh>) left out, escapes decoded. Returns the
// number of shared strings.
uint32_t readSharedStrings(const Package& package, const std::string& part, StringStore& strings);

} // namespace sw::xlsx::detail
