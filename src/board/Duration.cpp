#include "board/Duration.h"

#include "ui/Text.h"

#include <iterator>

namespace {

struct Unit {
    double limit;   // also the divisor to the next unit
    const char16_t* word;
};

constexpr double kWeeksPerMonth = 30.0 / 7.0;

constexpr Unit kUnits[] = {
    {1000, u" 毫秒"}, {60, u" 秒"}, {60, u" 分"}, {24, u" 时"},
    {7, u" 天"}, {kWeeksPerMonth, u" 周"}, {3, u" 月"}, {4, u" 季"},
};

}  // namespace

QString FormatDuration(double ms) {
    double value = ms;
    for (size_t u = 0; u < std::size(kUnits); ++u) {
        const Unit& unit = kUnits[u];
        // A value a hair below the limit already counts as the next unit.
        if (value - unit.limit < -0.0000001) {
            const double shown = u == 0 ? value : RoundTo(value, 8);
            return ToText(shown) + QString::fromUtf16(unit.word);
        }
        value /= unit.limit;
    }
    return ToText(RoundTo(value, 8)) + QStringLiteral(" 年");
}
