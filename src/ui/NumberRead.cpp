#include "ui/NumberRead.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// More significant digits than any rounding boundary between doubles has.
constexpr std::size_t kMaxDigits = 800;
// Exponents this large already give an infinity or 0 with any mantissa.
constexpr int64_t kExponentCap = 100000;

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsSign(char16_t c) { return c == u'+' || c == u'-'; }
bool IsBlank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

}  // namespace

char16_t NarrowChar(char16_t unit) {
    if (unit >= 0xFF01 && unit <= 0xFF5E) return char16_t(unit - 0xFEE0);
    if (unit == 0x3000) return u' ';
    return unit;
}

double ReadNumber(std::u16string_view text) {
    // Read in place: a field may be megabytes long (a pasted line).
    const std::size_t n = text.size();
    const auto at = [&](std::size_t k) { return NarrowChar(text[k]); };
    std::size_t i = 0;
    while (i < n && IsBlank(at(i))) ++i;
    const bool negative = i < n && at(i) == u'-';
    if (i < n && IsSign(at(i))) ++i;
    // The digits before and after the point, as one run with a scale.
    std::string digits;
    int64_t scale = 0;     // the value is digits x 10^scale
    bool sticky = false;   // a digit past the kept ones was not 0
    bool any = false;
    // False when the digit falls past the kept ones.
    const auto take = [&](char16_t d) {
        any = true;
        if (digits.size() < kMaxDigits) {
            if (!digits.empty() || d != u'0') digits += char(d);
            return true;
        }
        sticky = sticky || d != u'0';
        return false;
    };
    for (; i < n && IsDigit(at(i)); ++i)
        if (!take(at(i))) ++scale;   // a whole-number digit dropped still counts as a place
    if (i < n && at(i) == u'.') {
        for (++i; i < n && IsDigit(at(i)); ++i)
            if (take(at(i))) --scale;
    }
    if (!any) return 0;
    if (i < n && (at(i) == u'e' || at(i) == u'E')) {
        std::size_t j = i + 1;
        const bool down = j < n && at(j) == u'-';
        if (j < n && IsSign(at(j))) ++j;
        int64_t exponent = 0;
        const std::size_t firstDigit = j;
        for (; j < n && IsDigit(at(j)); ++j)   // saturates far beyond any double's range
            exponent = std::min<int64_t>(exponent * 10 + (at(j) - u'0'), kExponentCap);
        if (j > firstDigit) scale += down ? -exponent : exponent;   // needs a digit to count
    }
    if (digits.empty()) return negative ? -0.0 : 0.0;
    // Past the longest decimal a rounding boundary of a double can have, only
    // whether a dropped digit was not 0 matters: one "1" stands for them.
    if (sticky) {
        digits += '1';
        --scale;
    }
    scale = std::clamp(scale, -kExponentCap, kExponentCap);
    const std::string literal = (negative ? "-" : "") + digits + 'e' + std::to_string(scale);
    // No decimal point in it, so no locale changes its reading; out of range
    // gives an infinity or 0.
    return std::strtod(literal.c_str(), nullptr);
}
