// A positive number as at most 15 significant decimal digits, the precision a spreadsheet
// keeps, with rounding half away from zero done on the decimal digits.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace sw::numfmt::detail {

// The 15 significant digits of a positive number: value = 0.d1 d2 ... d15 × 10^exponent,
// where `digits` holds d1 ... d15 as an integer in [10^14, 10^15).
struct Significand {
    uint64_t digits = 0;
    int exponent = 0;
};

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

// More places than any double has digits: no rounding beyond the 15 significant digits.
constexpr int kAllPlaces = 1000;

// `value` (finite, > 0) rounded to 15 significant digits.
[[nodiscard]] Significand toSignificand(double value);

// How many of the 15 digits are significant (trailing zeros not counted).
[[nodiscard]] inline int significantDigits(Significand s)
{
    int count = 15;
    while (count > 1 && s.digits % 10 == 0) {
        s.digits /= 10;
        --count;
    }
    return count;
}

// `s` × 10^shift, rounded half away from zero to `places` digits after the decimal point.
[[nodiscard]] Decimal toDecimal(const Significand& s, int shift = 0, int places = kAllPlaces);

// The same for a finite `value` >= 0 (zero gives the zero Decimal).
[[nodiscard]] Decimal toDecimal(double value, int shift = 0, int places = kAllPlaces);

} // namespace sw::numfmt::detail
