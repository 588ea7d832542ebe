// The number formats of a workbook's cell styles, as the .xlsx and .xlsb readers keep them:
// each distinct format code once, which code each style uses, and the renderer's compiled
// form of every code.
#pragma once

#include "convert/excel/TextRenderer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sw::excel::common {

// How many distinct format codes a workbook may use: the bits a stored cell gives them.
inline constexpr uint32_t kMaxFormatCodes = 1u << 14;

class NumberFormats {
public:
    explicit NumberFormats(uint32_t maxCodes = kMaxFormatCodes);

    // The index of `code`; 0 is "General". Throws FileError past the most codes.
    //
    //   NumberFormats formats;
    //   formats.addStyle(formats.intern("0.00%"));   // style 0 shows percentages
    uint32_t intern(std::string_view code);
    [[nodiscard]] const std::string& code(uint32_t index) const { return m_codes[index]; }
    // How many codes there are: indexes run below it.
    [[nodiscard]] uint32_t size() const { return static_cast<uint32_t>(m_codes.size()); }

    void addStyle(uint32_t codeIndex) { m_styleCodes.push_back(codeIndex); }
    // The code index of cell style (XF) `style`; General for a style the workbook lacks.
    [[nodiscard]] uint32_t codeOfStyle(uint32_t style) const
    {
        return style < m_styleCodes.size() ? m_styleCodes[style] : 0;
    }

    // Compiles every code with `renderer`, once: after the last intern() (the handles refer to
    // the codes). Later calls, and compiled(), then only read.
    void compileAll(const excel::TextRenderer& renderer);
    // The compiled form of code `index`, which these formats own; the first call compiles
    // every code (compileAll), and later calls must pass the same renderer.
    [[nodiscard]] const excel::FormatHandle& compiled(uint32_t index, const excel::TextRenderer& renderer);

private:
    uint32_t m_maxCodes;
    std::vector<std::string> m_codes;
    std::unordered_map<std::string, uint32_t> m_index;
    std::vector<uint32_t> m_styleCodes;
    std::vector<std::unique_ptr<excel::CompiledFormat>> m_compiled; // freed with the workbook
    std::vector<excel::FormatHandle> m_handles;
};

} // namespace sw::excel::common
