// Cell values that the .xls and .xlsb record formats store the same way: RK numbers and
// error bytes.
#pragma once

#include <bit>
#include <cstdint>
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

// The text of an error byte, e.g. "#DIV/0!" for 0x07; empty for a byte that names no error.
[[nodiscard]] inline std::string_view errorText(uint8_t code)
{
    switch (code) {
    case 0x00:
        return "#NULL!";
    case 0x07:
        return "#DIV/0!";
    case 0x0F:
        return "#VALUE!";
    case 0x17:
        return "#REF!";
    case 0x1D:
        return "#NAME?";
    case 0x24:
        return "#NUM!";
    case 0x2A:
        return "#N/A";
    case 0x2B:
        return "#GETTING_DATA";
    default:
        return {};
    }
}

} // namespace sw::excel::common
