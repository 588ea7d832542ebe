// Cell values that the readers store the same way: RK numbers (.xls and .xlsb) and error
// codes (every reader).
#pragma once

#include <bit>
#include <cstdint>
#include <optional>
#include <string_view>

namespace sw::excel::common {

// The value of an RK number: bit 0 divides by 100, bit 1 says the upper 30 bits are a
// signed integer rather than the upper 30 bits of a double.
//
//   rkValue(0x3FF00000); // 1.0
//   rkValue((123 << 2) | 3); // 1.23
[[nodiscard]] inline double rkValue(uint32_t rk)
{
    const double value = (rk & 0x02) != 0
                             ? static_cast<double>(static_cast<int32_t>(rk) >> 2)
                             : std::bit_cast<double>(static_cast<uint64_t>(rk & 0xFFFFFFFCu) << 32);
    return (rk & 0x01) != 0 ? value / 100 : value;
}

// The error values a cell can hold, by code: the BIFF error bytes (MS-XLS 2.5.10 BErr) and,
// from 0x80, the errors later versions write only as text.
inline constexpr struct {
    uint8_t code;
    std::string_view text;
} kErrorValues[] = {
    {0x00, "#NULL!"},    {0x07, "#DIV/0!"}, {0x0F, "#VALUE!"},   {0x17, "#REF!"},
    {0x1D, "#NAME?"},    {0x24, "#NUM!"},   {0x2A, "#N/A"},      {0x2B, "#GETTING_DATA"},
    {0x80, "#SPILL!"},   {0x81, "#CALC!"},  {0x82, "#FIELD!"},   {0x83, "#BLOCKED!"},
    {0x84, "#UNKNOWN!"}, {0x85, "#BUSY!"},  {0x86, "#CONNECT!"}, {0x87, "#PYTHON!"},
};

// The text of an error code, e.g. "#DIV/0!" for 0x07; empty for a code that names no error.
[[nodiscard]] constexpr std::string_view errorText(uint8_t code)
{
    for (const auto& error : kErrorValues) {
        if (error.code == code)
            return error.text;
    }
    return {};
}

// The code of an error text, e.g. 0x2A for "#N/A"; none for a text that is no error value.
[[nodiscard]] constexpr std::optional<uint8_t> errorCode(std::string_view text)
{
    for (const auto& error : kErrorValues) {
        if (error.text == text)
            return error.code;
    }
    return std::nullopt;
}

} // namespace sw::excel::common
