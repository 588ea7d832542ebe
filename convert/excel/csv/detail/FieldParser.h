// Splits delimited text into fields and rows (RFC 4180, section 2, read leniently), fed in
// pieces of UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace sw::csv::detail {

// Receives the fields of each row in order, then the end of the row. A line without any
// character gives a row of one empty field.
class FieldSink {
public:
    virtual ~FieldSink() = default;
    virtual void field(std::string_view text) = 0;
    virtual void endRow() = 0;
};

class FieldParser {
public:
    FieldParser(char delimiter, FieldSink& sink) : m_delimiter(delimiter), m_sink(sink) {}

    void feed(std::string_view text);
    // Ends the input. A last line without a line end still makes a row; a line end at the
    // very end of the text does not start another.
    void finish();

private:
    enum class State {
        FieldStart,    // at the start of a field
        Unquoted,      // inside a field that did not start with a quote
        Quoted,        // inside a quoted field
        QuotedAfterCR, // inside a quoted field, right after a CR (an LF there is dropped)
        QuoteInQuoted, // after a quote inside a quoted field: "" or the closing quote
        AfterCR,       // after a CR that ended a row (an LF there is part of that line end)
    };

    void endField();
    void endRow();

    char m_delimiter;
    FieldSink& m_sink;
    State m_state = State::FieldStart;
    bool m_rowStarted = false; // a character of the current row has been read
    std::string m_field;
};

} // namespace sw::csv::detail
