/*
 * Formats, rounds, splits and measures values and strings without keeping any state between calls.
 * The byte-counting functions all step through text with CharAt, so a surrogate pair is counted
 * and cut as one character.
 */
#include "ui/Text.h"

#include "ui/NumberRead.h"

#include <cmath>
#include <utility>

QString NarrowText(const QString& text) {
    QString out = text;
    // One unit replaces one unit, so length and positions stay the same.
    for (QChar& c : out) c = QChar(NarrowChar(c.unicode()));
    return out;
}

double ToNumber(const QString& text) { return ReadNumber({QStringView(text).utf16(), std::size_t(text.size())}); }

namespace {

// Bytes of the character starting at i, and how many QChars it spans.
struct CharSpan {
    int bytes;
    int units;
};
// A surrogate without its partner counts as one unit of 2 bytes, so loops over malformed text
// still advance.
CharSpan CharAt(const QString& text, qsizetype i) {
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        return {2, 2};
    return {c.unicode() < 0x80 ? 1 : 2, 1};
}

}  // namespace

QString ToText(qint64 value) { return QString::number(value); }
QString ToText(int value) { return QString::number(value); }

QString ToText(double value) {
    if (value == 0) return QStringLiteral("0");   // no "-0"
    // Thirteen significant digits hide binary noise: 0.1 + 0.2 gives "0.3".
    QString text = QString::asprintf("%.13g", value);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    if (e < 0) return text;
    // The exponent is written with its sign and at least three digits.
    const qsizetype digits = text.size() - (e + 2);
    // For 1e20 the text is "1e+20": e is 1, two digits follow the sign, and one zero goes in at 3,
    // giving "1e+020".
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
        // The tiny addend lifts products that land just under a half: 1.005 * 100 is
        // 100.49999999999999, yet two places give 1.01.
        result = std::floor(magnitude * scale + 0.000000000001 + 0.5) / scale;
    } else {
        const double scale = std::pow(10.0, -places);
        // 1250 at -2 places: 12.5 becomes 13, then 1300.
        result = std::floor(magnitude / scale + 0.000000000001 + 0.5) * scale;
    }
    return x < 0 ? -result : result;
}

QStringList SplitText(const QString& text, const QString& separator, int maxCount) {
    QStringList pieces;
    if (text.isEmpty() || maxCount == 0) return pieces;
    // An empty separator would match without moving from, and with no limit the loop would never
    // end.
    if (separator.isEmpty()) return {text};
    const auto room = [&] { return maxCount < 0 || pieces.size() < maxCount; };
    qsizetype from = 0;
    while (room()) {
        const qsizetype at = text.indexOf(separator, from);
        if (at < 0) break;
        pieces << text.mid(from, at - from);
        from = at + separator.size();
    }
    // Once maxCount is reached the rest is dropped, not joined to the last piece: "a,b,c" with 2
    // gives "a" and "b".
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
        // A two-byte character that would cross the limit is left out whole, so the result may be
        // one byte short of n; zero or negative n gives an empty text.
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
        // Starting on the high half lets CharAt see the pair as one character of 2 bytes.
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
    // Parts are not clamped: each must be 0 to 255, or it spills into the next, as red 256 equals
    // green 1.
    return quint32(red) + 256u * quint32(green) + 65536u * quint32(blue);
}
