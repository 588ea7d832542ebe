// The errors of reading a workbook file: a fault of the file's content (FileError), and how
// the readers turn what goes wrong into the ServerError a user reads.
#pragma once

#include "convert/excel/ServerError.h"

#include <new>
#include <stdexcept>
#include <string>

namespace sw::excel::common {

// A fault of the file's content. Readers turn it into notReadableMessage(path, what()).
class FileError : public std::runtime_error {
public:
    explicit FileError(const std::string& reason) : std::runtime_error(reason) {}
};

// "\"PATH\" is not a workbook this program can read: REASON."
[[nodiscard]] inline std::string notReadableMessage(const std::string& path, const std::string& reason)
{
    return "\"" + path + "\" is not a workbook this program can read: " + reason + ".";
}

// Runs `read`, which reads the workbook at `path`, and returns what it returns. A FileError
// becomes a ServerError with notReadableMessage; running out of memory (or a size past what
// a container can hold) becomes "\"PATH\" is too large to read into memory."; a ServerError
// passes through.
//
//   return readOrExplain(path, [&] { return readWorkbook(path, renderer); });
template <class Read> auto readOrExplain(const std::string& path, Read&& read) -> decltype(read())
{
    try {
        return read();
    } catch (const FileError& error) {
        throw excel::ServerError(notReadableMessage(path, error.what()));
    } catch (const std::bad_alloc&) {
        throw excel::ServerError("\"" + path + "\" is too large to read into memory.");
    } catch (const std::length_error&) {
        throw excel::ServerError("\"" + path + "\" is too large to read into memory.");
    }
}

// Runs `read`, which reads sheet `sheet` of the workbook at `path`. A FileError becomes a
// ServerError with notReadableMessage(path, prefix + what()); running out of memory becomes
// "\"PATH\" is too large: sheet \"SHEET\" does not fit in memory."; anything else passes
// through.
//
//   readSheetOrExplain(path, name(), [&] { readSheet(stream, offset, cells); });
template <class Read>
void readSheetOrExplain(const std::string& path, const std::string& sheet, Read&& read,
                        const std::string& prefix = {})
{
    try {
        read();
    } catch (const FileError& error) {
        throw excel::ServerError(notReadableMessage(path, prefix + error.what()));
    } catch (const std::bad_alloc&) {
        throw excel::ServerError("\"" + path + "\" is too large: sheet \"" + sheet +
                                 "\" does not fit in memory.");
    }
}

} // namespace sw::excel::common
