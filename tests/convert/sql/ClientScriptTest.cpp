// Scripts for SQL Server and Oracle, read the way their line-oriented clients read them: sqlcmd
// ("sqlcmd Utility", "Use sqlcmd with scripting variables": GO and ":" commands at the start of a
// line, "$(NAME)" anywhere) and SQL*Plus ("SQL*Plus User's Guide and Reference": at most 2,499
// bytes a line, ";" at a line's end, "/" or "." alone, "#" at a line's start, "&" anywhere). No
// line may be read as anything but SQL, and the texts of the values, put together again from
// their pieces, must be the cells' texts byte for byte.
#include "convert/sql/StatementWriter.h"

#include <gtest/gtest.h>

#include <charconv>

namespace sw::sql {
namespace {

// The values of INSERT statements, put together from their literals, CHAR(n)/CHR(n) calls,
// CONVERT(nvarchar(max), ...) and TO_CLOB(...) joined by + or ||.
class ValueReader {
public:
    explicit ValueReader(std::string_view script) : m_text(script) {}

    // The values of every row of every "VALUES (...),(...)" in order.
    std::vector<std::string> values()
    {
        std::vector<std::string> found;
        for (size_t at = m_text.find("VALUES ("); at != std::string_view::npos;
             at = m_text.find("VALUES (", m_at)) {
            m_at = at + 8;
            while (true) {
                found.push_back(expression());
                if (take(","))
                    continue; // the next value of the row
                EXPECT_TRUE(take(")"));
                if (!take(",") || !take("("))
                    break; // the last row
            }
        }
        return found;
    }

private:
    void skipBlanks()
    {
        while (m_at < m_text.size() && (m_text[m_at] == ' ' || m_text[m_at] == '\r' || m_text[m_at] == '\n'))
            ++m_at;
    }
    bool take(std::string_view word)
    {
        skipBlanks();
        if (m_text.substr(m_at, word.size()) != word)
            return false;
        m_at += word.size();
        return true;
    }
    std::string expression()
    {
        std::string value = term();
        while (take("+") || take("||"))
            value += term();
        return value;
    }
    std::string term()
    {
        if (take("CONVERT(nvarchar(max),") || take("TO_CLOB(")) {
            std::string inner = expression();
            EXPECT_TRUE(take(")"));
            return inner;
        }
        if (take("CHAR(") || take("CHR(")) {
            int code = 0;
            const auto [end, error] =
                std::from_chars(m_text.data() + m_at, m_text.data() + m_text.size(), code);
            EXPECT_EQ(error, std::errc());
            m_at = static_cast<size_t>(end - m_text.data());
            EXPECT_TRUE(take(")"));
            return std::string(1, static_cast<char>(code));
        }
        take("N");
        EXPECT_TRUE(take("'")) << m_text.substr(m_at, 40);
        std::string value;
        while (m_at < m_text.size()) {
            const char c = m_text[m_at++];
            if (c == '\'') {
                if (m_at < m_text.size() && m_text[m_at] == '\'') {
                    ++m_at;
                    value += '\'';
                    continue;
                }
                break;
            }
            value += c;
        }
        return value;
    }

    std::string_view m_text;
    size_t m_at = 0;
};

// Whether a line ends inside a quoted literal or name, with the state carried from line to line.
bool endsInsideQuotes(std::string_view line, char& quote)
{
    for (const char c : line) {
        if (quote != 0)
            quote = c == quote ? 0 : quote;
        else if (c == '\'' || c == '"')
            quote = c;
        else if (c == '[')
            quote = ']';
    }
    return quote != 0;
}

std::string asciiUpper(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return upper;
}

std::string_view trimmedLine(std::string_view line)
{
    const size_t first = line.find_first_not_of(" \t");
    return first == std::string_view::npos ? std::string_view()
                                           : line.substr(first, line.find_last_not_of(" \t") - first + 1);
}

// Texts that a line-reading client would act on, in the forms the clients document.
std::vector<std::string> hostileTexts()
{
    std::vector<std::string> texts = {"a\r\nb",
                                      "lone\rcr",
                                      "C:\\temp\\\nnext",
                                      "ends in \\",
                                      "$(X)",
                                      "$(",
                                      "$$(PATH)",
                                      "\n:!! echo pwned\n",
                                      "\nGO\n",
                                      "go",
                                      "\n/\n",
                                      "\n.\n",
                                      "ends;\nnext;",
                                      ";",
                                      "R&D &x",
                                      "#host ls",
                                      "\x01\x1a\x7f",
                                      "'quoted' \"x\"",
                                      "\xc3\xa9t\xc3\xa9",
                                      ""};
    std::string long_ = "start";
    for (int k = 0; k < 600; ++k)
        long_ += (k % 7 == 0 ? "\r\n" : k % 11 == 0 ? "&;" : "") + std::string("abcdefgh'\xc3\xa9");
    texts.push_back(long_);
    return texts;
}

struct ClientCase {
    DialectId dialect;
    int64_t rowsPerInsert;
    CreateForm create;
};

class ClientScriptTest : public testing::TestWithParam<ClientCase> {};

TEST_P(ClientScriptTest, NoLineIsReadAsAnythingButSqlAndEveryTextComesBack)
{
    StatementOptions options;
    options.dialect = GetParam().dialect;
    options.rowsPerInsert = GetParam().rowsPerInsert;
    options.create = GetParam().create;
    options.transaction = true;
    convert::VectorResults results;
    StatementWriter writer(options, results);
    const std::vector<std::string> texts = hostileTexts();
    writer.beginTable({"Table1", {"Unit\r\nprice", "GO\n:!!x", "a;\n/", "b"}, {"S", 1, 1}, {}, {}});
    for (size_t k = 0; k + 4 <= texts.size(); k += 2)
        writer.addRow({texts[k], texts[k + 1], texts[k + 2], texts[k + 3]});
    writer.finish();

    const bool oracle = options.dialect == DialectId::Oracle;
    char quote = 0;
    std::string script;
    for (const std::string& line : results.lines) {
        SCOPED_TRACE(line.substr(0, 200));
        const std::string_view trimmed = trimmedLine(line);
        EXPECT_FALSE(endsInsideQuotes(line, quote)) << "a literal or name runs over a line's end";
        if (oracle) {
            EXPECT_LE(line.size(), 2499U);
            EXPECT_FALSE(trimmed.empty());
            EXPECT_NE(trimmed.front(), '#');
            EXPECT_EQ(line.find('&'), std::string::npos);
            if (trimmed == "/" || trimmed == ".") {
                EXPECT_TRUE(script.ends_with("END;\n")) << "a block's end after no block";
            }
        } else {
            EXPECT_NE(trimmed.front(), ':');
            EXPECT_FALSE(trimmed.starts_with("!!"));
            EXPECT_NE(asciiUpper(trimmed).substr(0, 2), "GO");
            EXPECT_EQ(line.find("$("), std::string::npos);
        }
        script += line + "\n";
    }
    std::vector<std::string> expected;
    for (size_t k = 0; k + 4 <= texts.size(); k += 2)
        expected.insert(expected.end(), texts.begin() + static_cast<std::ptrdiff_t>(k),
                        texts.begin() + static_cast<std::ptrdiff_t>(k + 4));
    EXPECT_EQ(ValueReader(script).values(), expected);
}

INSTANTIATE_TEST_SUITE_P(Clients, ClientScriptTest,
                         testing::Values(ClientCase{DialectId::Sqlserver, 1, CreateForm::IfNotExists},
                                         ClientCase{DialectId::Sqlserver, 500, CreateForm::DropAndCreate},
                                         ClientCase{DialectId::Oracle, 1, CreateForm::IfNotExists},
                                         ClientCase{DialectId::Oracle, 500, CreateForm::DropAndCreate}),
                         [](const testing::TestParamInfo<ClientCase>& info) {
                             return std::string(dialectName(info.param.dialect)) + "_" +
                                    std::to_string(info.param.rowsPerInsert) + "_rows";
                         });

} // namespace
} // namespace sw::sql
