#include "platform/ErrorReport.h"

#include <stdexcept>

namespace sw::platform {
namespace {
// The build date that every location text carries after the project name.
constexpr std::string_view kLocationDate = "2021/08/31";
} // namespace

std::string formatErrorReport(std::string_view description, const ErrorLocation& where, int line,
                              std::string_view supportEmail)
{
    std::string text;
    text.append(description);
    text.append("\r\n");
    text.append("in ").append(where.project).append(kLocationDate);
    text.append(".").append(where.module).append(".").append(where.handler).append(" ");
    text.append("at line ").append(std::to_string(line));
    text.append("\r\r");
    text.append("Please email screenshot of this message to ").append(supportEmail);
    return text;
}

std::string describeCurrentException()
{
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return "Out of memory";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown error";
    }
}

ErrorTrap::ErrorTrap(MessageBoxes& boxes, ErrorLocation where, std::string supportEmail)
    : m_boxes(boxes), m_where(std::move(where)), m_supportEmail(std::move(supportEmail))
{
}

void ErrorTrap::report(int line, std::string_view description)
{
    ++m_reports;
    m_boxes.show({formatErrorReport(description, m_where, line, m_supportEmail), "Application Error",
                  MessageIcon::Exclamation, MessageButtons::Ok});
}

} // namespace sw::platform
