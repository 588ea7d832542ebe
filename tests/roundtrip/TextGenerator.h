// Random cell texts, sheet names and workbooks for the round trip through real databases: the
// characters SQL quoting, XML escaping and line-end handling can get wrong, in random mixes.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace sw::roundtrip {

// One sheet: its name and a grid of cells, row by row. A cell that is nullopt is left out of
// the sheet part altogether (an empty text is written as a cell holding "").
struct SheetModel {
    std::string name;
    std::vector<std::vector<std::optional<std::string>>> cells;
};

struct WorkbookModel {
    std::vector<SheetModel> sheets;
};

// Number of UTF-16 code units of a UTF-8 text: how spreadsheets count the length of a cell
// text (at most 32,767) and of a sheet name (at most 31).
[[nodiscard]] size_t utf16Length(const std::string& utf8);

// The longest prefix of `utf8` of at most `bytes` bytes that ends on a character boundary.
[[nodiscard]] std::string clipUtf8(const std::string& utf8, size_t bytes);

// How the sheets of generated workbooks are named.
struct NameOptions {
    // The sheets of all workbooks are kept apart by nameKey(tablePrefix + "_" + sheet name).
    std::string tablePrefix = "Table1";
    // No character past U+FFFF in a sheet name: MySQL and MariaDB take none in a table name.
    bool basicPlaneOnly = false;
};

// Makes texts from a seed; the same seed gives the same texts.
class TextGenerator {
public:
    explicit TextGenerator(uint64_t seed) : m_random(seed) {}

    // A cell text: empty, blank, a mix of short fragments with leading or trailing blanks, or
    // (rarely) a text of 10,000 to 32,767 UTF-16 code units.
    [[nodiscard]] std::string cellText();

    // A text of about `units` UTF-16 code units, never more than `units`.
    [[nodiscard]] std::string longText(size_t units);

    // A sheet name a spreadsheet accepts: 1 to 31 UTF-16 code units, none of : \ / ? * [ ],
    // not starting or ending with an apostrophe, not blank.
    [[nodiscard]] std::string sheetName();

    // A sheet name of up to 31 UTF-16 code units that takes more than 56 bytes in UTF-8.
    [[nodiscard]] std::string wideSheetName();

    // Workbooks of 1 to 4 sheets with unique names (see `nameKey`), grids of 1 to `maxRows`
    // rows and 1 to 8 columns, and `longTexts` long texts spread over them.
    [[nodiscard]] std::vector<WorkbookModel> workbooks(int count, int maxRows, int longTexts,
                                                       const NameOptions& names = {});

    [[nodiscard]] std::mt19937_64& random() { return m_random; }

private:
    [[nodiscard]] bool chance(double probability);
    [[nodiscard]] size_t below(size_t count);
    [[nodiscard]] const std::string& fragment();
    [[nodiscard]] bool allowedInNames(const std::string& piece) const;

    std::mt19937_64 m_random;
    bool m_basicPlaneNames = false;
};

// `text` without the blanks (space, tab, CR, LF) around it, as the statement writer trims names.
[[nodiscard]] std::string trimmed(const std::string& text);

// The key under which two table names collide in any of the databases: the blanks around a name
// go, SQLite and MariaDB compare names without regard to ASCII case, PostgreSQL keeps only the
// first 63 bytes of a name.
[[nodiscard]] std::string nameKey(const std::string& tableName);

} // namespace sw::roundtrip
