// Turns a cell's typed value and number-format code into the text a spreadsheet displays.
// Workbook readers keep values and codes and ask a renderer for the text.
#pragma once

#include "convert/excel/Cell.h"

#include <memory>
#include <string>
#include <string_view>

namespace sw::excel {

// Which day serial 0 is: 1900 (Windows default) or 1904 (older Mac workbooks).
enum class DateSystem { Date1900, Date1904 };

// What a number format shows of a number: a plain number, text (the "@" format), a date, a
// date with a time, a time of day, or an elapsed time ([h]:mm); `subSeconds` when it shows
// fractions of a second; `zeroPadded` when a number may show with leading zeros ("00000", a
// literal digit before the number), so that only its text tells.
struct FormatTraits {
    enum class Kind { Number, Text, Date, DateTime, Time, Elapsed };
    Kind kind = Kind::Number;
    bool subSeconds = false;
    bool zeroPadded = false;
    int decimals = 0; // places after the point a number format can show, of the value itself (0.0% shows 3)

    bool operator==(const FormatTraits&) const = default;
};

// The traits every renderer knows without parsing: "@" shows text, anything else a number.
[[nodiscard]] inline FormatTraits basicFormatTraits(std::string_view formatCode)
{
    return {formatCode == "@" ? FormatTraits::Kind::Text : FormatTraits::Kind::Number, false, false};
}

// A format code compiled by TextRenderer::compile for many cells. Its owner (a workbook's
// formats, say) keeps it as long as it renders with it; only the renderer that made it reads it.
class CompiledFormat {
public:
    virtual ~CompiledFormat() = default;
};

// A format code and its compiled form, both owned elsewhere; `compiled` is null for a code
// the renderer reads as it is (General, or a renderer that compiles nothing).
struct FormatHandle {
    std::string_view code;
    const CompiledFormat* compiled = nullptr;
};

class TextRenderer {
public:
    virtual ~TextRenderer() = default;
    // The en-US text shown for `value` under `formatCode` ("General" when the cell has none).
    [[nodiscard]] virtual std::string render(const CellValue& value, std::string_view formatCode,
                                             DateSystem dates) const = 0;

    // Compiles `formatCode` for the calls below; the caller owns the result. The default
    // compiles nothing, so that a renderer that implements render() alone still works through
    // them.
    //
    //   const auto compiled = renderer.compile("m/d/yyyy");
    //   const FormatHandle date{"m/d/yyyy", compiled.get()};
    //   std::string text;
    //   renderer.renderNumber(45292, date, DateSystem::Date1900, text); // text == "1/1/2024"
    [[nodiscard]] virtual std::unique_ptr<CompiledFormat> compile(std::string_view formatCode) const
    {
        (void)formatCode;
        return nullptr;
    }

    // Replace `out` with the text of a value, a number or a text under a compiled format:
    // the same text as render(), written into a string whose capacity is reused.
    virtual void renderInto(const CellValue& value, const FormatHandle& format, DateSystem dates,
                            std::string& out) const
    {
        out = render(value, format.code, dates);
    }
    virtual void renderNumber(double value, const FormatHandle& format, DateSystem dates,
                              std::string& out) const
    {
        renderInto(CellValue(value), format, dates, out);
    }
    virtual void renderText(std::string_view text, const FormatHandle& format, DateSystem dates,
                            std::string& out) const
    {
        renderInto(CellValue(std::string(text)), format, dates, out);
    }

    // What `formatCode` shows of a positive number. The default knows only "@"; a renderer that
    // parses codes tells dates and times apart.
    //   renderer.formatTraits("m/d/yyyy h:mm").kind == FormatTraits::Kind::DateTime
    [[nodiscard]] virtual FormatTraits formatTraits(std::string_view formatCode) const
    {
        return basicFormatTraits(formatCode);
    }
};

} // namespace sw::excel
