#include "convert/excel/numfmt/Decimal.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>

namespace sw::numfmt::detail {
namespace {

// 10^0 ... 10^15 as integers.
constexpr auto kPow10Int = [] {
    std::array<uint64_t, 16> p{};
    p[0] = 1;
    for (size_t i = 1; i < p.size(); ++i)
        p[i] = p[i - 1] * 10;
    return p;
}();
constexpr uint64_t kEndDigits = kPow10Int[15];

// Powers of ten up to 10^22, all exact in a double.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Fast path: scales the value into [1e14, 1e15) with one correctly rounded multiplication or
// division by an exact power of ten. The scaled double is a multiple of its ulp (at least 1/64
// there), and so is any distance from it to a half; the rounding error is at most half an ulp.
// So the 15-digit integer is the scaled double rounded, except when its fraction is exactly one
// half: then the sign of the exact residual (an fma) tells which side the true product lies on.
// Returns false for magnitudes outside the table of exact powers.
bool toSignificandFast(double value, Significand& s)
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
        if (n == kEndDigits) {
            n /= 10;
            ++e10;
        }
        s = {n, e10 + 1};
        return true;
    }
    return false;
}

// Reads the output of to_chars in scientific form ("d.ddde±XX"), at most 15 digits.
Significand parseScientific(const char* first, const char* last)
{
    Significand s;
    int count = 0;
    const char* p = first;
    for (; p != last && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9' && count < 15) {
            s.digits = s.digits * 10 + static_cast<uint64_t>(*p - '0');
            ++count;
        }
    }
    s.digits *= kPow10Int[static_cast<size_t>(15 - count)];
    int exp10 = 0;
    if (p != last) {
        ++p;
        if (*p == '+')
            ++p;
        std::from_chars(p, last, exp10);
    }
    s.exponent = exp10 + 1;
    return s;
}

} // namespace

Significand toSignificand(double value)
{
    Significand s;
    if (toSignificandFast(value, s))
        return s;
    char buf[40];
    // The shortest form that reads back as the same double is exact to 15 digits whenever it
    // has no more than 15: the double lies within half a unit of the 16th digit of it.
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    char* mantissaEnd = std::find(buf, res.ptr, 'e');
    if (std::count_if(buf, mantissaEnd, [](char c) { return c >= '0' && c <= '9'; }) > 15)
        res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    return parseScientific(buf, res.ptr);
}

Decimal toDecimal(const Significand& s, int shift, int places)
{
    Decimal d;
    uint64_t n = s.digits;
    int exponent = s.exponent + shift;
    const int keep = exponent + places; // significant digits before the cut
    if (keep < 15) {
        if (keep < 0)
            return d;
        const uint64_t unit = kPow10Int[static_cast<size_t>(15 - keep)];
        n = n / unit + (n % unit >= unit / 2 ? 1 : 0);
        if (n == kPow10Int[static_cast<size_t>(keep)]) { // all nines carried: the next power of ten
            n = 1;
            ++exponent;
        }
    }
    if (n == 0)
        return d;
    while (n % 10 == 0)
        n /= 10;
    const auto res = std::to_chars(d.digits.data(), d.digits.data() + d.digits.size(), n);
    d.count = static_cast<int>(res.ptr - d.digits.data());
    d.exponent = exponent;
    return d;
}

Decimal toDecimal(double value, int shift, int places)
{
    if (!(value > 0))
        return {};
    return toDecimal(toSignificand(value), shift, places);
}

} // namespace sw::numfmt::detail
