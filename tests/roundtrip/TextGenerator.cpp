#include "TextGenerator.h"

#include <algorithm>
#include <array>
#include <set>
#include <string_view>

namespace sw::roundtrip {
namespace {

// Pieces cell texts are made of, each a hazard for one layer or another.
const std::vector<std::string>& cellFragments()
{
    static const std::vector<std::string> fragments = {
        // Plain and non-ASCII letters, combining marks, right-to-left scripts.
        "a",
        "Zebra",
        "hello world",
        "x",
        "Ünïcödé",
        "straße",
        "Ж",
        "λόγος",
        "中文",
        "日本語テキスト",
        "한국어",
        "עברית",
        "العربية",
        "e\u0301",
        "\u00a0",
        "\u2028",
        "\ufeff",
        "\ufffd",
        "\u200b",
        // Emoji: four-byte characters, modifiers, joiners, flags.
        "😀",
        "👍🏽",
        "👨‍👩‍👧",
        "🇫🇷",
        "𝄞",
        // Characters SQL dialects quote with, and what they close.
        "'",
        "''",
        "\"",
        "\"\"",
        "`",
        "``",
        "[",
        "]",
        "]]",
        "(",
        ")",
        "{",
        "}",
        "<",
        ">",
        // Backslash escapes some dialects honour inside literals.
        "\\",
        "\\\\",
        "\\'",
        "\\\"",
        "\\n",
        "\\0",
        "\\x41",
        // Statement ends and comments.
        ";",
        "--",
        "/*",
        "*/",
        "#",
        "'); DROP TABLE t; --",
        "' OR '1'='1",
        "$$",
        "$1",
        "?",
        ":name",
        "%s",
        // Line ends and tabs.
        "\r",
        "\n",
        "\r\n",
        "\n\r",
        "\t",
        // Blanks.
        " ",
        "  ",
        "   ",
        // XML markup and references as text.
        "&",
        "&amp;",
        "&lt;",
        "&#13;",
        "<b>",
        "]]>",
        "<![CDATA[x]]>",
        "<?xml?>",
        // Escapes of ECMA-376 ST_Xstring as text, which a writer must escape in turn.
        "_x000D_",
        "_x0041_",
        "_x005F_",
        "_xD83D_",
        "_x",
        "_x12",
        "x0041_",
        // Control characters XML 1.0 does not allow as they are.
        "\x01",
        "\x08",
        "\x0b",
        "\x0c",
        "\x1b",
        "\x1f",
        "\x7f",
        // Texts a spreadsheet or database might take for something else.
        "0",
        "0042",
        "-0",
        "1e5",
        "3.14",
        "1,000",
        "TRUE",
        "NULL",
        "null",
        "#N/A",
        "=1+1",
        "@",
        "+",
        "-",
        "%",
    };
    return fragments;
}

// Pieces sheet names are made of: none of : \ / ? * [ ], no control characters.
const std::vector<std::string>& nameFragments()
{
    static const std::vector<std::string> fragments = {
        "Sheet", "Data", "a", "Q", "x", "Liste", "Übersicht", "Ж", "中文",    "😀", "🇫🇷",   " ",  " ", "'",
        "''",    "\"",   "`", "(", ")", "{",     "}",         "<", ">",       "&", ";",    "--", "#", "!",
        "%",     "+",    "=", ",", ".", "-",     "_",         "$", "_x0041_", "1", "2024", "é",
    };
    return fragments;
}

bool isBlankText(const std::string& text)
{
    return text.find_first_not_of(' ') == std::string::npos;
}

} // namespace

size_t utf16Length(const std::string& utf8)
{
    size_t units = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xc0) == 0x80)
            continue;
        units += byte >= 0xf0 ? 2 : 1;
    }
    return units;
}

std::string clipUtf8(const std::string& utf8, size_t bytes)
{
    if (utf8.size() <= bytes)
        return utf8;
    size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xc0) == 0x80)
        --end;
    return utf8.substr(0, end);
}

std::string trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string nameKey(const std::string& tableName)
{
    std::string key = trimmed(clipUtf8(trimmed(tableName), 63));
    std::transform(key.begin(), key.end(), key.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return key;
}

bool TextGenerator::chance(double probability)
{
    return std::bernoulli_distribution(probability)(m_random);
}

size_t TextGenerator::below(size_t count)
{
    return std::uniform_int_distribution<size_t>(0, count - 1)(m_random);
}

const std::string& TextGenerator::fragment()
{
    const auto& fragments = cellFragments();
    return fragments[below(fragments.size())];
}

std::string TextGenerator::cellText()
{
    if (chance(0.08))
        return {};
    if (chance(0.03))
        return std::string(1 + below(4), ' ');
    if (chance(0.002))
        return longText(10'000 + below(32'767 - 10'000 + 1));
    std::string text;
    if (chance(0.15))
        text += std::string(1 + below(3), ' ');
    const size_t pieces = 1 + below(12);
    for (size_t i = 0; i < pieces; ++i)
        text += fragment();
    if (chance(0.15))
        text += std::string(1 + below(3), ' ');
    return text;
}

std::string TextGenerator::longText(size_t units)
{
    std::string text;
    size_t length = 0;
    for (;;) {
        const std::string& piece = fragment();
        const size_t pieceLength = utf16Length(piece);
        if (length + pieceLength > units)
            break;
        text += piece;
        length += pieceLength;
    }
    // Fill up to the exact length with a letter, so texts at the limit of a cell occur too.
    text.append(units - length, 'z');
    return text;
}

bool TextGenerator::allowedInNames(const std::string& piece) const
{
    return !m_basicPlaneNames || std::none_of(piece.begin(), piece.end(),
                                              [](char c) { return static_cast<unsigned char>(c) >= 0xf0; });
}

std::string TextGenerator::sheetName()
{
    if (chance(0.1))
        return wideSheetName();
    const auto& fragments = nameFragments();
    for (;;) {
        std::string name;
        const size_t pieces = 1 + below(8);
        for (size_t i = 0; i < pieces;) {
            const std::string& piece = fragments[below(fragments.size())];
            if (allowedInNames(piece)) {
                name += piece;
                ++i;
            }
        }
        if (utf16Length(name) > 31 || isBlankText(name) || name.front() == '\'' || name.back() == '\'')
            continue;
        return name;
    }
}

std::string TextGenerator::wideSheetName()
{
    // At least two bytes for each UTF-16 code unit, so "Table1_" and the name exceed 63 bytes.
    static const std::vector<std::string> wide = {"中文", "😀", "🇫🇷", "日本", "👍🏽", "한국"};
    std::string name = "x";
    for (;;) {
        const std::string& piece = wide[below(wide.size())];
        if (!allowedInNames(piece))
            continue;
        if (utf16Length(name) + utf16Length(piece) > 31)
            return name;
        name += piece;
    }
}

std::vector<WorkbookModel> TextGenerator::workbooks(int count, int maxRows, int longTexts,
                                                    const NameOptions& names)
{
    m_basicPlaneNames = names.basicPlaneOnly;
    std::vector<WorkbookModel> books(static_cast<size_t>(count));
    std::set<std::string> keys;
    for (WorkbookModel& book : books) {
        const size_t sheetCount = 1 + below(4);
        for (size_t s = 0; s < sheetCount; ++s) {
            SheetModel sheet;
            // The first sheet of the first workbook always has a name PostgreSQL cuts short.
            const bool first = &book == &books.front() && s == 0;
            do {
                sheet.name = first ? wideSheetName() : sheetName();
            } while (!keys.insert(nameKey(names.tablePrefix + "_" + sheet.name)).second);
            // Now and then a sheet whose cells end at A1: the walker leaves such a sheet out.
            const bool tiny = !first && chance(0.05);
            const size_t rows = tiny ? 1 : 1 + below(static_cast<size_t>(maxRows));
            const size_t columns = tiny ? 1 : (rows == 1 ? 2 : 1) + below(rows == 1 ? 7 : 8);
            sheet.cells.assign(rows, std::vector<std::optional<std::string>>(columns));
            for (auto& row : sheet.cells) {
                for (auto& cell : row) {
                    std::string text = cellText();
                    // Some empty cells are left out of the part; they read back as "" all the same.
                    if (!(text.empty() && chance(0.5)))
                        cell = std::move(text);
                }
            }
            book.sheets.push_back(std::move(sheet));
        }
    }
    // The long texts go to random cells of random sheets.
    for (int i = 0; i < longTexts; ++i) {
        WorkbookModel& book = books[below(books.size())];
        SheetModel& sheet = book.sheets[below(book.sheets.size())];
        auto& row = sheet.cells[below(sheet.cells.size())];
        row[below(row.size())] = longText(10'000 + below(32'767 - 10'000 + 1));
    }
    return books;
}

} // namespace sw::roundtrip
