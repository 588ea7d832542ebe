// The styles that decide how an OpenDocument spreadsheet's cells show numbers: the number
// styles (OpenDocument v1.2 part 1, 16.27 Data Styles) and the table-cell styles that name
// them with style:data-style-name, collected from the style containers of styles.xml and
// content.xml and resolved to format codes once per style.
#pragma once

#include "convert/excel/common/NumberFormats.h"
#include "convert/excel/common/XmlStream.h"
#include "convert/excel/ods/detail/NumberStyles.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace sw::excel::common {
class ByteSource;
class ZipPackage;
} // namespace sw::excel::common

namespace sw::ods::detail {

// Where styles come from, in the order a name is looked up: content.xml's automatic styles,
// styles.xml's common styles, styles.xml's automatic styles.
enum class StyleOrigin : uint8_t { ContentAutomatic, Common, StylesAutomatic };

class StyleSheet {
public:
    // Codes of the styles that cells use are interned into `codes`.
    explicit StyleSheet(excel::common::NumberFormats& codes) : m_codes(codes) {}

    // The elements inside one style container (office:styles or office:automatic-styles),
    // from its first child to its end; call beginContainer before them.
    void beginContainer(StyleOrigin origin);
    void startElement(const excel::common::XmlName& name, const char** attributes);
    void endElement(const excel::common::XmlName& name);
    void characters(std::string_view text);

    // The code index of cells of cell style `name`: its number style's code, through its parent
    // styles where it names none itself, else the default cell style's. 0 when that is no
    // style the reader renders (none, General, a text style, one it cannot translate), so the
    // cell shows its stored text. Each name is resolved once; the last one is remembered.
    //
    //   const uint32_t format = sheet.codeOfCellStyle("ce3"); // codes.code(format) == "0.00%"
    [[nodiscard]] uint32_t codeOfCellStyle(std::string_view name);
    // The code index of cells without any style: the table-cell default style's.
    [[nodiscard]] uint32_t codeOfDefaultStyle();

    // The number style of that name, or null.
    [[nodiscard]] const NumberStyle* numberStyle(std::string_view name) const;

private:
    struct CellStyle {
        std::optional<std::string> parent;
        std::optional<std::string> dataStyle;
    };
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    template <class T> using NameMap = std::unordered_map<std::string, T, Hash, std::equal_to<>>;

    void startNumberStyle(NumberStyle::Kind kind, const char** attributes);
    void startStylePart(const excel::common::XmlName& name, const char** attributes);
    void startMap(const char** attributes);
    void startCellStyle(const char** attributes, bool isDefault);
    // Sends the characters of the element just started to `target`.
    void collectText(std::string& target);

    [[nodiscard]] const CellStyle* cellStyle(std::string_view name) const;
    [[nodiscard]] uint32_t resolveCellStyle(std::string_view name);
    [[nodiscard]] uint32_t codeOfDataStyle(std::string_view name);

    excel::common::NumberFormats& m_codes;
    std::array<NameMap<NumberStyle>, 3> m_numberStyles;
    std::array<NameMap<CellStyle>, 3> m_cellStyles;
    std::optional<std::string> m_defaultDataStyle;

    // Collecting.
    StyleOrigin m_origin = StyleOrigin::Common;
    int m_depth = 0;               // depth inside the container; its children are at 1
    bool m_inNumberStyle = false;  // a number style is being read
    bool m_inNumberPart = false;   // inside its number:number
    std::string m_name;            // its name
    NumberStyle m_style;           // its content so far
    std::string* m_text = nullptr; // where the characters of the current element go
    int m_textDepth = 0;
    size_t m_textSize = 0; // characters of the current style so far

    // Resolving.
    NameMap<uint32_t> m_cellCodes;
    NameMap<uint32_t> m_dataCodes;
    std::optional<uint32_t> m_defaultCode;
    // The styles asked for last: a row's cells name a few styles again and again.
    struct RecentStyle {
        std::string name;
        uint32_t code = 0;
    };
    std::array<RecentStyle, 8> m_recent;
    size_t m_recentUsed = 0; // entries of m_recent in use
    size_t m_recentNext = 0; // the entry replaced next
};

// Reads the styles of styles.xml, where there is one. A damaged styles.xml only loses its
// styles (cells then show their stored texts): its errors are not the cells'.
void readStylesPart(const excel::common::ZipPackage& package, StyleSheet& sheet);
// Reads the office:styles and office:automatic-styles of a document shaped like styles.xml
// from `source`, named `part` in errors. Throws FileError for malformed XML.
//
//   MemorySource source("<office:document-styles ...><office:styles>...</office:styles>...");
//   readStyles(source, "styles.xml", sheet);
void readStyles(excel::common::ByteSource& source, const std::string& part, StyleSheet& sheet);

} // namespace sw::ods::detail
