// Placeholder implementations; replaced by the full conversions.
#include "ui/Text.h"

double ToNumber(const QString& text) { return text.trimmed().toDouble(); }
QString ToText(qint64 value) { return QString::number(value); }
QString ToText(int value) { return QString::number(value); }
QString ToText(double value) { return QString::asprintf("%.13g", value); }
double RoundTo(double x, int) { return x; }
QStringList SplitText(const QString& text, const QString& separator, int) { return text.split(separator); }
int TextLength(const QString& text) { return int(text.size()); }
QString LeftBytes(const QString& text, int n) { return text.left(n); }
QString RightBytes(const QString& text, int n) { return text.right(n); }
QString NarrowText(const QString& text) { return text; }
quint32 MakeColour(int r, int g, int b) { return quint32(r + 256 * g + 65536 * b); }
static quint32 seedValue = 1;
void Reseed() { seedValue++; }
void Reseed(quint32 seed) { seedValue = seed; }
int RandomInt(int lo, int hi) {
    seedValue = seedValue * 214013u + 2531011u;
    return lo + int((seedValue >> 16) & 0x7FFF) % (hi - lo + 1);
}
