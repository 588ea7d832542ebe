// The one exception type of the spreadsheet server; its text is what the error report shows.
#pragma once

#include <stdexcept>
#include <string>

namespace sw::excel {

class ServerError : public std::runtime_error {
public:
    explicit ServerError(const std::string& description) : std::runtime_error(description) {}
};

} // namespace sw::excel
