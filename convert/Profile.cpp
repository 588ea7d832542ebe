#include "convert/Profile.h"

#include "convert/OptionTable.h"
#include "convert/excel/common/Utf8.h"

#include <charconv>

namespace sw::convert {
namespace {

constexpr std::string_view kGroup = "Sheetwright";

// A key with its %XX escapes decoded.
std::string decodedKey(std::string_view key)
{
    std::string decoded;
    for (size_t i = 0; i < key.size(); ++i) {
        if (key[i] == '%' && i + 2 < key.size() && excel::common::hexDigit(key[i + 1]) >= 0 &&
            excel::common::hexDigit(key[i + 2]) >= 0) {
            decoded += static_cast<char>(excel::common::hexDigit(key[i + 1]) * 16 +
                                         excel::common::hexDigit(key[i + 2]));
            i += 2;
        } else {
            decoded += key[i];
        }
    }
    return decoded;
}

// A value as QSettings writes a text: in double quotes where it must be, with C's backslash
// escapes; blanks outside quotes dropped at both ends; "@@" at the start for a text that starts
// with "@".
std::string decodedValue(std::string_view value)
{
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
        value.remove_suffix(1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    std::string decoded;
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '"')
            continue; // quotes only keep blanks and separators in
        if (c != '\\' || i + 1 == value.size()) {
            decoded += c;
            continue;
        }
        const char escaped = value[++i];
        switch (escaped) {
        case 'a':
            decoded += '\a';
            break;
        case 'b':
            decoded += '\b';
            break;
        case 'f':
            decoded += '\f';
            break;
        case 'n':
            decoded += '\n';
            break;
        case 'r':
            decoded += '\r';
            break;
        case 't':
            decoded += '\t';
            break;
        case 'v':
            decoded += '\v';
            break;
        case 'x': {
            unsigned code = 0;
            size_t digits = 0;
            while (i + 1 < value.size() && excel::common::hexDigit(value[i + 1]) >= 0 && digits < 4) {
                code = code * 16 + static_cast<unsigned>(excel::common::hexDigit(value[++i]));
                ++digits;
            }
            // QSettings writes \xHHHH for a UTF-16 unit; those it writes are below U+0080.
            if (code < 0x80)
                decoded += static_cast<char>(code);
            break;
        }
        default:
            decoded += escaped; // \" \\ \' \? \; \, \=
        }
    }
    if (decoded.starts_with("@@"))
        decoded.erase(0, 1);
    return decoded;
}

} // namespace

std::map<std::string, std::string> profileSettings(std::string_view ini)
{
    std::map<std::string, std::string> settings;
    bool inGroup = false;
    while (!ini.empty()) {
        const size_t end = std::min(ini.find('\n'), ini.size());
        std::string_view line = ini.substr(0, end);
        ini.remove_prefix(std::min(end + 1, ini.size()));
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[') {
            inGroup = line == "[" + std::string(kGroup) + "]";
            continue;
        }
        const size_t equals = line.find('=');
        if (!inGroup || equals == std::string_view::npos)
            continue;
        std::string_view key = line.substr(0, equals);
        while (!key.empty() && key.back() == ' ')
            key.remove_suffix(1);
        settings[decodedKey(key)] = decodedValue(line.substr(equals + 1));
    }
    return settings;
}

std::vector<std::string> applyProfile(const std::map<std::string, std::string>& settings,
                                      ConversionOptions& options)
{
    const auto stored = [&](const std::string& key) -> std::optional<std::string> {
        const auto found = settings.find(key);
        return found == settings.end() ? std::nullopt : std::optional(found->second);
    };
    std::vector<std::string> problems = applyStoredSettings(stored, options);
    // The window's own controls: option buttons stored by number, the semicolon check box as
    // True or False, the two text boxes as they are.
    const auto choice = [&](const Setting& setting, int count, auto apply) {
        const std::optional<std::string> text = stored(setting.key);
        if (!text)
            return;
        int number = 0;
        const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), number);
        if (error != std::errc() || end != text->data() + text->size() || number < 1 || number > count) {
            problems.push_back("The setting \"" + std::string(setting.key) + "\" holds \"" + *text +
                               "\", which is not a number from 1 to " + std::to_string(count) + ".");
            return;
        }
        apply(number);
    };
    choice(settings::Type, 3, [&](int n) {
        options.scope = n == 1 ? Scope::EntireWorkbook : n == 2 ? Scope::ActiveSheet : Scope::Block;
    });
    choice(settings::Option, 2, [&](int n) {
        options.statements.mode = n == 1 ? CommandMode::InsertOnly : CommandMode::CreateTableThenInsert;
    });
    choice(settings::ReadOption, 2,
           [&](int n) { options.readOrder = n == 1 ? ReadOrder::Rows : ReadOrder::Columns; });
    if (const auto include = stored(settings::Include.key)) {
        if (*include == "True" || *include == "False")
            options.statements.semicolon = *include == "True";
        else
            problems.push_back("The setting \"Include\" holds \"" + *include +
                               "\", which is neither True nor False.");
    }
    if (const auto name = stored(settings::TableName.key))
        options.tableName = *name;
    if (const auto delimiter = stored(settings::TableDelimited.key))
        options.statements.delimiter = *delimiter;
    return problems;
}

} // namespace sw::convert
