#include "convert/ExceptionText.h"

#include <exception>
#include <new>

namespace sw::convert {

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

std::string describeException(const std::exception_ptr& fault)
{
    try {
        std::rethrow_exception(fault);
    } catch (...) {
        return describeCurrentException();
    }
}

} // namespace sw::convert
