#include "ui/Text.h"

#include <QLocale>
#include <cmath>
#include <utility>

namespace {

QChar NarrowChar(QChar c) {
    const char16_t u = c.unicode();
    if (u >= 0xFF01 && u <= 0xFF5E) return QChar(char16_t(u - 0xFEE0));
    if (u == 0x3000) return QLatin1Char(' ');
    return c;
}

}  // namespace

QString NarrowText(const QString& text) {
    QString out = text;
    for (QChar& c : out) c = NarrowChar(c);
    return out;
}

namespace {

// More significant digits than any rounding boundary between doubles has.
constexpr qsizetype kMaxDigits = 800;
// Exponents this large already give an infinity or 0 with any mantissa.
constexpr qint64 kExponentCap = 100000;

bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool IsSign(QChar c) { return c == QLatin1Char('+') || c == QLatin1Char('-'); }
bool IsBlank(QChar c) {
    const char16_t u = c.unicode();
    return u == ' ' || (u >= '\t' && u <= '\r');
}

// Bytes of the character starting at i, and how many QChars it spans.
struct CharSpan {
    int bytes;
    int units;
};
CharSpan CharAt(const QString& text, qsizetype i) {
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        return {2, 2};
    return {c.unicode() < 0x80 ? 1 : 2, 1};
}

}  // namespace

double ToNumber(const QString& text) {
    // Read in place: a field may be megabytes long (a pasted line).
    const qsizetype n = text.size();
    const auto at = [&](qsizetype k) { return NarrowChar(text.at(k)); };
    qsizetype i = 0;
    while (i < n && IsBlank(at(i))) ++i;
    const bool negative = i < n && at(i) == QLatin1Char('-');
    if (i < n && IsSign(at(i))) ++i;
    // The digits before and after the point, as one run with a scale.
    QString digits;
    qint64 scale = 0;      // the value is digits x 10^scale
    bool sticky = false;   // a digit past the kept ones was not 0
    bool any = false;
    // False when the digit falls past the kept ones.
    const auto take = [&](QChar d) {
        any = true;
        if (digits.size() < kMaxDigits) {
            if (!digits.isEmpty() || d != QLatin1Char('0')) digits += d;
            return true;
        }
        sticky = sticky || d != QLatin1Char('0');
        return false;
    };
    for (; i < n && IsDigit(at(i)); ++i)
        if (!take(at(i))) ++scale;   // a whole-number digit dropped still counts as a place
    if (i < n && at(i) == QLatin1Char('.')) {
        for (++i; i < n && IsDigit(at(i)); ++i)
            if (take(at(i))) --scale;
    }
    if (!any) return 0;
    if (i < n && (at(i) == QLatin1Char('e') || at(i) == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        const bool down = j < n && at(j) == QLatin1Char('-');
        if (j < n && IsSign(at(j))) ++j;
        qint64 exponent = 0;
        const qsizetype firstDigit = j;
        for (; j < n && IsDigit(at(j)); ++j)   // saturates far beyond any double's range
            exponent = qMin<qint64>(exponent * 10 + (at(j).unicode() - '0'), kExponentCap);
        if (j > firstDigit) scale += down ? -exponent : exponent;   // needs a digit to count
    }
    if (digits.isEmpty()) return negative ? -0.0 : 0.0;
    // Past the longest decimal a rounding boundary of a double can have, only
    // whether a dropped digit was not 0 matters: one "1" stands for them.
    if (sticky) {
        digits += QLatin1Char('1');
        --scale;
    }
    scale = qBound(-kExponentCap, scale, kExponentCap);
    const QString literal = (negative ? QStringLiteral("-") : QString()) + digits + QLatin1Char('e') +
                            QString::number(scale);
    // Out of range gives an infinity or 0, as the C library would.
    return QLocale::c().toDouble(literal);
}

QString ToText(qint64 value) { return QString::number(value); }
QString ToText(int value) { return QString::number(value); }

QString ToText(double value) {
    if (value == 0) return QStringLiteral("0");   // no "-0"
    QString text = QString::asprintf("%.13g", value);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    if (e < 0) return text;
    // The exponent is written with its sign and at least three digits.
    const qsizetype digits = text.size() - (e + 2);
    if (digits < 3) text.insert(e + 2, QString(3 - digits, QLatin1Char('0')));
    return text;
}

double RoundTo(double x, int places) {
    if (x == 0 || !std::isfinite(x)) return x;
    const double magnitude = std::fabs(x);
    double result;
    // Negative places divide by an exact power of ten instead of multiplying by
    // an inexact 0.01 and the like.
    if (places >= 0) {
        const double scale = std::pow(10.0, places);
        result = std::floor(magnitude * scale + 0.000000000001 + 0.5) / scale;
    } else {
        const double scale = std::pow(10.0, -places);
        result = std::floor(magnitude / scale + 0.000000000001 + 0.5) * scale;
    }
    return x < 0 ? -result : result;
}

QStringList SplitText(const QString& text, const QString& separator, int maxCount) {
    QStringList pieces;
    if (text.isEmpty() || maxCount == 0) return pieces;
    if (separator.isEmpty()) return {text};
    const auto room = [&] { return maxCount < 0 || pieces.size() < maxCount; };
    qsizetype from = 0;
    while (room()) {
        const qsizetype at = text.indexOf(separator, from);
        if (at < 0) break;
        pieces << text.mid(from, at - from);
        from = at + separator.size();
    }
    if (from < text.size() && room()) pieces << text.mid(from);
    return pieces;
}

int TextLength(const QString& text) {
    int bytes = 0;
    for (qsizetype i = 0; i < text.size();) {
        const CharSpan c = CharAt(text, i);
        bytes += c.bytes;
        i += c.units;
    }
    return bytes;
}

QString LeftBytes(const QString& text, int n) {
    int bytes = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const CharSpan c = CharAt(text, i);
        if (bytes + c.bytes > n) break;
        bytes += c.bytes;
        i += c.units;
    }
    return text.left(i);
}

QString RightBytes(const QString& text, int n) {
    int bytes = 0;
    qsizetype i = text.size();
    while (i > 0) {
        // Step back over one whole character: a low surrogate after its high one.
        qsizetype start = i - 1;
        if (start > 0 && text.at(start).isLowSurrogate() && text.at(start - 1).isHighSurrogate())
            --start;
        const int width = CharAt(text, start).bytes;
        if (bytes + width > n) break;
        bytes += width;
        i = start;
    }
    return text.mid(i);
}

quint32 MakeColour(int red, int green, int blue) {
    return quint32(red) + 256u * quint32(green) + 65536u * quint32(blue);
}
