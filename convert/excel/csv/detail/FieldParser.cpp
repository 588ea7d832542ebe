#include "convert/excel/csv/detail/FieldParser.h"

namespace sw::csv::detail {

void FieldParser::endField()
{
    m_sink.field(m_field);
    m_field.clear();
}

void FieldParser::endRow()
{
    endField();
    m_sink.endRow();
    m_rowStarted = false;
}

void FieldParser::feed(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        switch (m_state) {
        case State::AfterCR:
            m_state = State::FieldStart;
            if (c == '\n') {
                ++i;
                continue;
            }
            [[fallthrough]];
        case State::FieldStart:
            if (c == '"') {
                m_rowStarted = true;
                m_state = State::Quoted;
                ++i;
                continue;
            }
            m_state = State::Unquoted;
            [[fallthrough]];
        case State::Unquoted: {
            // Take the run up to the next special character at once.
            size_t end = i;
            while (end < text.size() && text[end] != m_delimiter && text[end] != '\r' && text[end] != '\n')
                ++end;
            if (end > i) {
                m_rowStarted = true;
                m_field.append(text.substr(i, end - i));
                i = end;
                continue;
            }
            ++i;
            if (c == m_delimiter) {
                m_rowStarted = true;
                endField();
                m_state = State::FieldStart;
            } else {
                endRow();
                m_state = c == '\r' ? State::AfterCR : State::FieldStart;
            }
            continue;
        }
        case State::QuotedAfterCR:
            m_state = State::Quoted;
            if (c == '\n') {
                ++i;
                continue;
            }
            [[fallthrough]];
        case State::Quoted: {
            size_t end = i;
            while (end < text.size() && text[end] != '"' && text[end] != '\r')
                ++end;
            m_field.append(text.substr(i, end - i));
            i = end;
            if (i == text.size())
                continue;
            ++i;
            if (text[end] == '"') {
                m_state = State::QuoteInQuoted;
            } else {
                m_field += '\n'; // CR LF and a lone CR inside quotes are one line break
                m_state = State::QuotedAfterCR;
            }
            continue;
        }
        case State::QuoteInQuoted:
            if (c == '"') {
                m_field += '"';
                m_state = State::Quoted;
                ++i;
            } else {
                // The closing quote: what follows it up to the separator is kept as written.
                m_state = State::Unquoted;
            }
            continue;
        }
    }
}

void FieldParser::finish()
{
    if (m_rowStarted)
        endRow();
    m_state = State::FieldStart;
}

} // namespace sw::csv::detail
