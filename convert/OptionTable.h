// The conversion options, each once: how the command line spells it, the key the window keeps it
// under, the SQL Output dialog's control for it, its kind, limits and default, and how its text
// reaches ConversionOptions and is read back. The command line's parser, the settings store and
// the dialog are all made from this table, so an option added here appears in all three.
//
// Beside it, the settings the window keeps for its own controls (option buttons, the table name
// box, the input list's last folder), each with its key, kind and default.
#pragma once

#include "convert/ConversionOptions.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sw::convert {

// What an option or setting holds, and how its text is stored.
enum class OptionKind {
    Choice, // the number of a choice among option buttons: "1", "2", ...
    Switch, // "True" or "False"; a flag on the command line, a check box in the dialog
    Number, // a whole number within the option's limits
    Word,   // one of the option's words ("crlf", "null", ...)
    Text,   // any text the option's check takes
    Texts,  // a list of texts: a repeatable flag, stored separated by "|"
};

// The texts of an option's value: one for every kind but Texts, which has one per item.
using OptionTexts = std::vector<std::string>;

// How an option's texts become its field of ConversionOptions, and the field its texts again.
// `set` is given only texts the option takes (see optionTextProblem).
struct OptionAccess {
    std::function<void(const OptionTexts& texts, ConversionOptions& options)> set;
    std::function<OptionTexts(const ConversionOptions& options)> get;
};

struct Option {
    // The command line: the flags as CLI11 takes them ("-t,--table"), and the help text.
    // No flags: the command line does not offer the option.
    std::string flags = {};
    std::string help = {};
    bool helpShowsDefault = true; // --help shows "=DEFAULT" after a word, number or text

    // The settings key the window keeps the option under; empty: the window does not keep it.
    std::string key = {};
    // A stored text that the option cannot take keeps the default without a message.
    bool quietWhenUnusable = false;

    // The SQL Output dialog's control: its label with the & of its mnemonic, its tool tip, and
    // its row among the dialog's controls. No label: the dialog does not show the option.
    std::string label = {};
    std::string toolTip = {};
    int dialogRow = 0;

    OptionKind kind = OptionKind::Text;
    std::vector<std::string> words = {}; // a Word's choices, as typed and stored
    bool wordsIgnoreCase = false;        // "PostgreSQL" is taken as "postgresql"
    int64_t least = 0;                   // a Number's limits
    int64_t most = std::numeric_limits<int64_t>::max();
    // A Text's or each Texts item's own check: why the text cannot be taken, or nullopt.
    std::function<std::optional<std::string>(const std::string& text)> check = {};
    // What the check wants, for the settings' message: "a table name template".
    std::string checkWants = {};

    OptionAccess access = {};

    // The long flag: "--table" of "-t,--table".
    [[nodiscard]] std::string longFlag() const;
};

using OptionTable = std::span<const Option>;

// Rows in one INSERT that the command line writes by default with a database's dialect.
inline constexpr int64_t kBatchedRows = 500;

// Every conversion option, in the order of the command line's --help.
[[nodiscard]] OptionTable optionTable();

// The option of the table with this settings key, or null.
[[nodiscard]] const Option* findByKey(OptionTable table, std::string_view key);

// Why `text` is not a whole number from `least` to `most`, checked on the text itself so that a
// value past int64_t is refused rather than cut: "must be a whole number", "must be at least 1",
// "must be at most 1073741824"; nullopt for a number within the limits.
[[nodiscard]] std::optional<std::string> numberProblem(std::string_view text, int64_t least, int64_t most);

// Why the stored text (for Texts, one item) cannot be the option's value, as the end of a
// sentence about it: "which is neither True nor False", "which is not one of: plain,
// if-not-exists, drop-and-create", "which is not a whole number of at least 0",
// "which is not a table name template: a \"{\" is not closed"; nullopt when it can.
[[nodiscard]] std::optional<std::string> optionTextProblem(const Option& option, const std::string& text);

// The option's own check of a stored text, for Texts of each item between its "|": the first
// problem, as the check gives it, or nullopt.
[[nodiscard]] std::optional<std::string> checkProblem(const Option& option, const std::string& text);

// The option's stored text of `options`, e.g. "True", "1048576", "N/A|-".
[[nodiscard]] std::string storedText(const Option& option, const ConversionOptions& options);
// The stored text of the option's default.
[[nodiscard]] std::string defaultText(const Option& option);

// Sets the option from its stored text; returns, without setting it, why the text cannot be taken
// (as optionTextProblem). A Texts option takes the items between its "|", empty ones left out.
[[nodiscard]] std::optional<std::string> applyStoredText(const Option& option, const std::string& text,
                                                         ConversionOptions& options);

// Sets every option of `table` that has a settings key and a stored text (`stored` gives it, or
// nullopt for a key not stored). Returns one message for each stored text that means nothing
// (that option keeps what it had):
//   The setting "Dialect" holds "db2", which is not one of: custom, ansi, ... .
[[nodiscard]] std::vector<std::string>
applyStoredSettings(const std::function<std::optional<std::string>(const std::string& key)>& stored,
                    ConversionOptions& options, OptionTable table = optionTable());

// A setting the window keeps for a control of its own.
struct Setting {
    const char* key;
    const char* fallback; // the value of an absent key
    OptionKind kind;
};

namespace settings {
inline constexpr Setting ReadOption{"Read Option", "1", OptionKind::Choice};
inline constexpr Setting Type{"Type", "1", OptionKind::Choice};
inline constexpr Setting Option{"Option", "2", OptionKind::Choice};
inline constexpr Setting Include{"Include", "True", OptionKind::Switch};
inline constexpr Setting TableName{"Table Name", "Table1", OptionKind::Text};
inline constexpr Setting TableDelimited{"Table Delimited", "'", OptionKind::Text};
inline constexpr Setting Snapshot{"Snapshot", "", OptionKind::Text};
inline constexpr Setting WindowGeometry{"Window Geometry", "", OptionKind::Text};
inline constexpr Setting Extension{"Extension", "xl*", OptionKind::Text};
inline constexpr Setting LastFolder{"LastFolder", "", OptionKind::Text};
} // namespace settings

// Every setting above, in that order.
[[nodiscard]] std::span<const Setting* const> windowSettings();

} // namespace sw::convert
