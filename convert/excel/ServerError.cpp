#include "convert/excel/ServerError.h"

namespace sw::excel {
namespace {

// What a fault says of the file, and what it says when the file names no details.
struct Wording {
    const char* head; // after "\"PATH\" " or "it "; null: "Cannot open \"PATH\": DETAILS."
    const char* fallback;
};

Wording wordingOf(ReadFault fault)
{
    switch (fault) {
    case ReadFault::Missing:
        return {nullptr, "the file does not exist"};
    case ReadFault::CannotOpen:
        return {nullptr, "the system refuses to read it"};
    case ReadFault::Empty:
        return {"is not a workbook this program can read", "the file is empty"};
    case ReadFault::NotAWorkbook:
        return {"is not a workbook this program can read", "its content is not a known workbook format"};
    case ReadFault::Damaged:
        return {"is not a workbook this program can read", "its content is damaged"};
    case ReadFault::Unsupported:
        return {"is not a workbook this program can read", "it is in a form this program does not read"};
    case ReadFault::Encrypted:
        return {"is password-protected", "save it without a password and try again"};
    case ReadFault::TooLarge:
        return {"is too large", "it does not fit in memory"};
    }
    return {"is not a workbook this program can read", "its content is damaged"};
}

std::string describe(const std::string& path, ReadFault fault, const std::string& details)
{
    const Wording wording = wordingOf(fault);
    const std::string said = details.empty() || fault == ReadFault::Encrypted ? wording.fallback : details;
    if (!wording.head)
        return "Cannot open \"" + path + "\": " + said + ".";
    return "\"" + path + "\" " + wording.head + ": " + said + ".";
}

} // namespace

WorkbookReadError::WorkbookReadError(std::string path, ReadFault fault, std::string details)
    : ServerError(describe(path, fault, details)), m_path(std::move(path)), m_fault(fault),
      m_details(std::move(details))
{
}

std::string WorkbookReadError::reason() const
{
    const Wording wording = wordingOf(m_fault);
    const std::string said =
        m_details.empty() || m_fault == ReadFault::Encrypted ? wording.fallback : m_details;
    if (!wording.head)
        return said + ".";
    return std::string("it ") + wording.head + ": " + said + ".";
}

} // namespace sw::excel
