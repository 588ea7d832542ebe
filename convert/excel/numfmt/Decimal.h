// A positive number as at most 15 significant decimal digits, the precision a spreadsheet
// keeps, with rounding half away from zero done on the decimal digits.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace sw::numfmt::detail {

// value = 0.d1 d2 ... dn × 10^exponent; no trailing zeros; count == 0 means zero.
struct Decimal {
    std::array<char, 20> digits{};
    int count = 0;
    int exponent = 0;

    [[nodiscard]] bool isZero() const { return count == 0; }
    // The digit with place value 10^(exponent - 1 - index); '0' outside the stored digits.
    [[nodiscard]] char digitAt(int index) const
    {
        return index >= 0 && index < count ? digits[static_cast<std::size_t>(index)] : '0';
    }
    // How many digits the integer part has (0 when the value is below 1).
    [[nodiscard]] int integerDigits() const { return isZero() || exponent < 0 ? 0 : exponent; }
};

// `value` (finite, >= 0) rounded to 15 significant digits.
[[nodiscard]] Decimal toDecimal(double value);

// Keeps the first `keep` significant digits, rounding half away from zero.
void roundToDigits(Decimal& d, int keep);

// Rounds to `places` digits after the decimal point, half away from zero.
inline void roundToPlaces(Decimal& d, int places)
{
    if (!d.isZero())
        roundToDigits(d, d.exponent + places);
}

// The integer part as an unsigned number, saturating at a large bound (fractions, exponents).
[[nodiscard]] uint64_t integerValue(const Decimal& d);

} // namespace sw::numfmt::detail
