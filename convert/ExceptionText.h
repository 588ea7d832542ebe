// The text a user is shown for a failure: the message of the exception being handled.
#pragma once

#include <exception>
#include <string>

namespace sw::convert {

// The description of the exception being handled: its what() text, "Out of memory" for
// std::bad_alloc and "Unknown error" for anything that is no std::exception. Call only inside
// a catch block.
//   try { throw std::runtime_error("File not found"); }
//   catch (...) { describeCurrentException() == "File not found"; }
[[nodiscard]] std::string describeCurrentException();

// The same description of an exception kept for later.
[[nodiscard]] std::string describeException(const std::exception_ptr& fault);

} // namespace sw::convert
