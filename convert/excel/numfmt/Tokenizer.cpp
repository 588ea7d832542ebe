#include "convert/excel/numfmt/Tokenizer.h"

#include <algorithm>
#include <charconv>

namespace sw::numfmt::detail {
namespace {

constexpr size_t kMaxSections = 4;

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Length of the UTF-8 sequence starting with byte `c` (1 for stray continuation bytes).
size_t utf8Length(char c)
{
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0xF0)
        return 4;
    if (b >= 0xE0)
        return 3;
    if (b >= 0xC0)
        return 2;
    return 1;
}

class Tokenizer {
public:
    explicit Tokenizer(std::string_view code) : m_code(code) {}

    std::optional<std::vector<RawSection>> run()
    {
        m_sections.emplace_back();
        while (m_pos < m_code.size()) {
            if (!step())
                return std::nullopt;
        }
        return std::move(m_sections);
    }

private:
    std::vector<Token>& tokens() { return m_sections.back().tokens; }

    void addLiteral(std::string_view text)
    {
        auto& t = tokens();
        // A digit literal (ch set) stays alone: it may be a fixed fraction denominator.
        if (!t.empty() && t.back().kind == TokenKind::Literal && t.back().ch == 0)
            t.back().text += text;
        else
            t.push_back(Token{TokenKind::Literal, 0, 0, Part::Integer, 0, std::string(text)});
    }

    void add(TokenKind kind, char ch = 0, uint8_t width = 0)
    {
        tokens().push_back(Token{kind, ch, width, Part::Integer, 0, {}});
    }

    // The run length of letter `c` (any case) from the current position.
    size_t runOf(char c) const
    {
        size_t n = 0;
        while (m_pos + n < m_code.size() && lower(m_code[m_pos + n]) == c)
            ++n;
        return n;
    }

    bool step()
    {
        const char c = m_code[m_pos];
        switch (c) {
        case ';':
            if (m_sections.size() == kMaxSections)
                return false;
            m_sections.emplace_back();
            ++m_pos;
            return true;
        case '"': {
            const size_t end = m_code.find('"', m_pos + 1);
            if (end == std::string_view::npos)
                return false;
            addLiteral(m_code.substr(m_pos + 1, end - m_pos - 1));
            m_pos = end + 1;
            return true;
        }
        case '\\':
        case '_':
        case '*': {
            if (m_pos + 1 >= m_code.size())
                return false;
            const size_t len = utf8Length(m_code[m_pos + 1]);
            if (c == '\\')
                addLiteral(m_code.substr(m_pos + 1, len));
            else if (c == '_')
                addLiteral(" "); // a space as wide as the next character
            // '*' repeats its character to fill the column; with no column width it shows nothing.
            m_pos += 1 + len;
            return true;
        }
        case '[':
            return bracket();
        case '0':
        case '#':
        case '?':
            add(TokenKind::Digit, c);
            ++m_pos;
            return true;
        case '.':
            add(TokenKind::Point);
            ++m_pos;
            return true;
        case ',':
            add(TokenKind::Comma);
            ++m_pos;
            return true;
        case '%':
            add(TokenKind::Percent);
            ++m_pos;
            return true;
        case '@':
            add(TokenKind::TextValue);
            ++m_pos;
            return true;
        case '/':
            add(TokenKind::Slash);
            ++m_pos;
            return true;
        default:
            break;
        }
        if (c >= '1' && c <= '9') {
            // Kept apart from other literals: a fixed fraction denominator is made of them.
            tokens().push_back(Token{TokenKind::Literal, c, 0, Part::Integer, 0, std::string(1, c)});
            ++m_pos;
            return true;
        }
        if (m_code.substr(m_pos, 3) == "\xE2\x80\xB0") {
            add(TokenKind::Permille);
            m_pos += 3;
            return true;
        }
        return letter(c);
    }

    bool letter(char c)
    {
        const char l = lower(c);
        if (l == 'e' && m_pos + 1 < m_code.size() && (m_code[m_pos + 1] == '+' || m_code[m_pos + 1] == '-')) {
            add(TokenKind::Exponent, c, m_code[m_pos + 1] == '+' ? 1 : 0);
            m_pos += 2;
            return true;
        }
        if (l == 'g' && startsWithNoCase(m_code, m_pos, "general")) {
            add(TokenKind::General);
            m_pos += 7;
            return true;
        }
        if (l == 'a') {
            if (startsWithNoCase(m_code, m_pos, "am/pm")) {
                tokens().push_back(
                    Token{TokenKind::AmPm, c, 2, Part::Integer, 0, std::string(m_code.substr(m_pos, 5))});
                m_pos += 5;
                return true;
            }
            if (startsWithNoCase(m_code, m_pos, "a/p")) {
                tokens().push_back(
                    Token{TokenKind::AmPm, c, 1, Part::Integer, 0, std::string(m_code.substr(m_pos, 3))});
                m_pos += 3;
                return true;
            }
        }
        TokenKind kind = TokenKind::Literal;
        switch (l) {
        case 'y':
        case 'e':
        case 'b':
            kind = TokenKind::Year;
            break;
        case 'm':
            kind = TokenKind::Month;
            break;
        case 'd':
            kind = TokenKind::Day;
            break;
        case 'h':
            kind = TokenKind::Hour;
            break;
        case 's':
            kind = TokenKind::Second;
            break;
        case 'g':
            m_pos += runOf('g'); // era names: none in the en-US calendar
            return true;
        default: {
            const size_t len = utf8Length(c);
            addLiteral(m_code.substr(m_pos, len));
            m_pos += len;
            return true;
        }
        }
        const size_t n = runOf(l);
        m_pos += n;
        uint8_t width = static_cast<uint8_t>(std::min<size_t>(n, 5));
        if (kind == TokenKind::Year) {
            // y and yy show two digits, yyy and longer four; e and bbbb are four-digit years.
            width = (l == 'e' || n > 2) ? 4 : 2;
            add(kind, l == 'b' ? 'b' : 'y', width);
            return true;
        }
        if (kind == TokenKind::Hour || kind == TokenKind::Second)
            width = std::min<uint8_t>(width, 2);
        if (kind == TokenKind::Day)
            width = std::min<uint8_t>(width, 4);
        add(kind, l, width);
        return true;
    }

    bool bracket()
    {
        const size_t end = m_code.find(']', m_pos + 1);
        if (end == std::string_view::npos)
            return false;
        const std::string_view body = m_code.substr(m_pos + 1, end - m_pos - 1);
        m_pos = end + 1;
        if (body.empty())
            return true;
        if (body[0] == '$') {
            // Currency and locale: [$€-407] shows €, [$-409] shows nothing.
            const size_t dash = body.find('-');
            const std::string_view symbol =
                body.substr(1, dash == std::string_view::npos ? body.npos : dash - 1);
            if (!symbol.empty())
                addLiteral(symbol);
            return true;
        }
        if (body[0] == '<' || body[0] == '>' || body[0] == '=')
            return condition(body);
        const char l = lower(body[0]);
        if ((l == 'h' || l == 'm' || l == 's') &&
            std::all_of(body.begin(), body.end(), [l](char ch) { return lower(ch) == l; })) {
            add(TokenKind::Elapsed, l, static_cast<uint8_t>(std::min<size_t>(body.size(), 9)));
            return true;
        }
        // Colours ([Red], [Color10]) and other display hints do not change the text.
        return true;
    }

    bool condition(std::string_view body)
    {
        Condition cond;
        size_t i = 1;
        if (body.starts_with("<=")) {
            cond.op = Condition::Op::Le, i = 2;
        } else if (body.starts_with(">=")) {
            cond.op = Condition::Op::Ge, i = 2;
        } else if (body.starts_with("<>")) {
            cond.op = Condition::Op::Ne, i = 2;
        } else if (body[0] == '<') {
            cond.op = Condition::Op::Lt;
        } else if (body[0] == '>') {
            cond.op = Condition::Op::Gt;
        } else {
            cond.op = Condition::Op::Eq;
        }
        while (i < body.size() && body[i] == ' ')
            ++i;
        const char* first = body.data() + i;
        const char* last = body.data() + body.size();
        if (first != last && *first == '+')
            ++first;
        const auto res = std::from_chars(first, last, cond.operand);
        if (res.ec != std::errc() || res.ptr != last)
            return false;
        m_sections.back().condition = cond;
        return true;
    }

    std::string_view m_code;
    size_t m_pos = 0;
    std::vector<RawSection> m_sections;
};

} // namespace

bool startsWithNoCase(std::string_view s, size_t at, std::string_view prefix)
{
    if (s.size() - at < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (lower(s[at + i]) != lower(prefix[i]))
            return false;
    }
    return true;
}

bool isDateKind(TokenKind k)
{
    switch (k) {
    case TokenKind::Year:
    case TokenKind::Month:
    case TokenKind::Minute:
    case TokenKind::Day:
    case TokenKind::Hour:
    case TokenKind::Second:
    case TokenKind::SubSecond:
    case TokenKind::AmPm:
    case TokenKind::Elapsed:
        return true;
    default:
        return false;
    }
}

std::optional<std::vector<RawSection>> tokenize(std::string_view code)
{
    return Tokenizer(code).run();
}

} // namespace sw::numfmt::detail
