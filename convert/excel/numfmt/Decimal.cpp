#include "convert/excel/numfmt/Decimal.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace sw::numfmt::detail {
namespace {

// Reads the output of to_chars in scientific form ("d.ddde±XX") into `d`.
void parseScientific(const char* first, const char* last, Decimal& d)
{
    d.count = 0;
    const char* p = first;
    for (; p != last && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9' && d.count < static_cast<int>(d.digits.size()))
            d.digits[static_cast<size_t>(d.count++)] = *p;
    }
    int exp10 = 0;
    if (p != last) {
        ++p;
        if (*p == '+')
            ++p;
        std::from_chars(p, last, exp10);
    }
    d.exponent = exp10 + 1;
    while (d.count > 0 && d.digits[static_cast<size_t>(d.count - 1)] == '0')
        --d.count;
}

void stripTrailingZeros(Decimal& d)
{
    while (d.count > 0 && d.digits[static_cast<size_t>(d.count - 1)] == '0')
        --d.count;
}

// Powers of ten up to 10^22, all exact in a double.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Fast path: scales the value into [1e14, 1e15) with one correctly rounded multiplication or
// division by an exact power of ten. The scaled double is a multiple of its ulp (at least 1/64
// there), and so is any distance from it to a half; the rounding error is at most half an ulp.
// So the 15-digit integer is the scaled double rounded, except when its fraction is exactly one
// half: then the sign of the exact residual (an fma) tells which side the true product lies on.
// Returns false for magnitudes outside the table of exact powers.
bool toDecimalFast(double value, Decimal& d)
{
    if (!(value >= 1e-8 && value < 1e36))
        return false;
    const auto bits = std::bit_cast<uint64_t>(value);
    const int e2 = static_cast<int>((bits >> 52) & 0x7FF) - 1023; // value in [2^e2, 2^(e2+1))
    int e10 = (e2 * 78913) >> 18;                                 // floor(e2 * log10(2))
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int k = 14 - e10;
        if (k > 22 || k < -22)
            return false;
        const double p = kPow10[k >= 0 ? k : -k];
        const double scaled = k >= 0 ? value * p : value / p;
        if (scaled >= 1e15) {
            ++e10;
            continue;
        }
        if (scaled < 1e14) {
            --e10;
            continue;
        }
        auto n = static_cast<uint64_t>(scaled);
        const double frac = scaled - static_cast<double>(n);
        bool up = frac > 0.5;
        if (frac == 0.5) {
            // Residual of the rounding: product minus scaled, or (for division) dividend minus
            // quotient times divisor; a tie exactly in decimal rounds away from zero.
            const double residual = k >= 0 ? std::fma(value, p, -scaled) : std::fma(-scaled, p, value);
            up = residual >= 0;
        }
        if (up)
            ++n;
        if (n == UINT64_C(1000000000000000)) {
            n /= 10;
            ++e10;
        }
        char buf[16];
        const auto res = std::to_chars(buf, buf + sizeof buf, n);
        d.count = static_cast<int>(res.ptr - buf);
        std::memcpy(d.digits.data(), buf, static_cast<size_t>(d.count));
        d.exponent = e10 + 1;
        stripTrailingZeros(d);
        return true;
    }
    return false;
}

} // namespace

Decimal toDecimal(double value)
{
    Decimal d;
    if (!(value > 0))
        return d;
    if (toDecimalFast(value, d))
        return d;
    char buf[40];
    // The shortest form that reads back as the same double is exact to 15 digits whenever it
    // has no more than 15: the double lies within half a unit of the 16th digit of it.
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    parseScientific(buf, res.ptr, d);
    if (d.count > 15) {
        res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
        parseScientific(buf, res.ptr, d);
    }
    return d;
}

void roundToDigits(Decimal& d, int keep)
{
    if (d.isZero() || keep >= d.count)
        return;
    if (keep < 0) {
        d.count = 0;
        return;
    }
    const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
    d.count = keep;
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9')
            --i;
        if (i < 0) {
            // All nines (or nothing kept): the value becomes the next power of ten.
            d.digits[0] = '1';
            d.count = 1;
            ++d.exponent;
            return;
        }
        ++d.digits[static_cast<size_t>(i)];
        d.count = i + 1;
    }
    stripTrailingZeros(d);
}

uint64_t integerValue(const Decimal& d)
{
    const int n = d.integerDigits();
    if (n > 18)
        return UINT64_C(999999999999999999);
    uint64_t v = 0;
    for (int i = 0; i < n; ++i)
        v = v * 10 + static_cast<uint64_t>(d.digitAt(i) - '0');
    return v;
}

} // namespace sw::numfmt::detail
