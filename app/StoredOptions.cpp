#include "app/StoredOptions.h"

#include "app/Settings.h"

#include "convert/TableNameTemplate.h"

#include <charconv>
#include <optional>

namespace sw::app {
namespace {
using convert::ConversionOptions;

// Why the text is not a choice of the option, or nullopt once the option took it.
using Apply = std::optional<std::string> (*)(const std::string& text, ConversionOptions& options);

std::optional<int64_t> wholeNumber(const std::string& text, int64_t least)
{
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < least)
        return std::nullopt;
    return value;
}

std::optional<std::string> setNumber(const std::string& text, int64_t least, int64_t& option)
{
    const auto value = wholeNumber(text, least);
    if (!value)
        return "which is not a whole number of at least " + std::to_string(least);
    option = *value;
    return std::nullopt;
}

// "True" and "False", as the window stores its check boxes.
std::optional<std::string> setSwitch(const std::string& text, bool& option)
{
    if (text != "True" && text != "False")
        return std::string("which is neither True nor False");
    option = text == "True";
    return std::nullopt;
}

std::optional<std::string> setDialect(const std::string& text, ConversionOptions& options)
{
    if (const auto dialect = sql::dialectFromName(text)) {
        options.statements.dialect = *dialect;
        return std::nullopt;
    }
    return "which is not one of: " + sql::dialectNameList();
}

std::optional<std::string> setCreateForm(const std::string& text, ConversionOptions& options)
{
    if (const auto form = sql::createFormFromName(text)) {
        options.statements.create = *form;
        return std::nullopt;
    }
    return std::string("which is not one of: plain, if-not-exists, drop-and-create");
}

std::optional<std::string> setTemplate(const std::string& text, ConversionOptions& options)
{
    if (auto problem = convert::templateProblem(text))
        return "which is not a table name template: " + *problem;
    options.tableNameTemplate = text;
    return std::nullopt;
}

std::optional<std::string> setLineEnd(const std::string& text, ConversionOptions& options)
{
    const auto lineEnd = convert::lineEndFromName(text);
    if (!lineEnd)
        return std::string("which is neither crlf nor lf");
    options.lineEnd = *lineEnd;
    return std::nullopt;
}

// "text" or "null", for what an empty or an error cell becomes.
std::optional<std::string> setTextOrNull(const std::string& text, bool& option)
{
    if (text != "text" && text != "null")
        return std::string("which is neither text nor null");
    option = text == "null";
    return std::nullopt;
}

std::optional<std::string> setTypes(const std::string& text, ConversionOptions& options)
{
    if (text != "text" && text != "infer")
        return std::string("which is neither text nor infer");
    options.tables.inferTypes = text == "infer";
    return std::nullopt;
}

std::optional<std::string> setValueMode(const std::string& text, ConversionOptions& options)
{
    const auto mode = convert::valueModeFromName(text);
    if (!mode)
        return std::string("which is not one of: displayed, raw, iso");
    options.tables.values = *mode;
    return std::nullopt;
}

// Texts separated by "|", as the window keeps its lists.
std::optional<std::string> setNullTexts(const std::string& text, ConversionOptions& options)
{
    options.tables.nullTexts.clear();
    for (size_t start = 0; start <= text.size();) {
        const size_t end = std::min(text.find('|', start), text.size());
        if (end > start)
            options.tables.nullTexts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return std::nullopt;
}

struct StoredOption {
    const Setting* setting;
    Apply apply;
};

// Every key with how its text sets the option; an absent key leaves the option's default.
const StoredOption kStoredOptions[] = {
    {&settings::Dialect, setDialect},
    {&settings::CreateForm, setCreateForm},
    {&settings::RowsPerInsert,
     [](const std::string& t, ConversionOptions& o) { return setNumber(t, 1, o.statements.rowsPerInsert); }},
    {&settings::MaxStatementBytes,
     [](const std::string& t, ConversionOptions& o) {
         return setNumber(t, 1024, o.statements.maxStatementBytes);
     }},
    {&settings::ColumnList,
     [](const std::string& t, ConversionOptions& o) { return setSwitch(t, o.statements.columnList); }},
    {&settings::Transaction,
     [](const std::string& t, ConversionOptions& o) { return setSwitch(t, o.statements.transaction); }},
    {&settings::CommitEvery,
     [](const std::string& t, ConversionOptions& o) { return setNumber(t, 0, o.statements.commitEvery); }},
    {&settings::TableNameTemplate, setTemplate},
    {&settings::LineEnds, setLineEnd},
    {&settings::HeaderRow,
     [](const std::string& t, ConversionOptions& o) { return setSwitch(t, o.tables.headerRow); }},
    {&settings::TrimArea,
     [](const std::string& t, ConversionOptions& o) { return setSwitch(t, o.tables.trimArea); }},
    {&settings::SkipEmptyRows,
     [](const std::string& t, ConversionOptions& o) { return setSwitch(t, o.tables.skipEmptyRows); }},
    {&settings::FillMergedCells,
     [](const std::string& t, ConversionOptions& o) { return setSwitch(t, o.tables.fillMerged); }},
    {&settings::EmptyCells,
     [](const std::string& t, ConversionOptions& o) { return setTextOrNull(t, o.tables.emptyAsNull); }},
    {&settings::ErrorCells,
     [](const std::string& t, ConversionOptions& o) { return setTextOrNull(t, o.tables.errorsAsNull); }},
    {&settings::NullTexts, setNullTexts},
    {&settings::ColumnTypes, setTypes},
    {&settings::ValueMode, setValueMode},
};

// A key that the store does not hold reads as this text, which no option takes.
constexpr const char* kAbsent = "\x01";

} // namespace

std::vector<std::string> readStoredOptions(const platform::SettingsStore& store, ConversionOptions& options)
{
    std::vector<std::string> problems;
    for (const StoredOption& stored : kStoredOptions) {
        const std::string text = store.read(stored.setting->key, kAbsent);
        if (text == kAbsent)
            continue;
        if (const auto problem = stored.apply(text, options))
            problems.push_back("The setting \"" + std::string(stored.setting->key) + "\" holds \"" + text +
                               "\", " + *problem + ".");
    }
    if (const auto limit = wholeNumber(store.read(settings::MaxCells.key, ""), 1))
        options.maxCells = *limit;
    return problems;
}

} // namespace sw::app
