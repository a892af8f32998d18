// Move-list parsing on arbitrary bytes, read as UTF-8 and as Latin-1: the
// split into lines, the two fields of a line and the number reading must
// never fail and must keep the rules the parser promises.
#include "demo/MoveList.h"
#include "demo/MoveListRead.h"
#include "ui/Text.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Broken(const char* rule, const QString& text) {
    std::fprintf(stderr, "fuzz_movelist: %s\n  input (UTF-8): \"%s\"\n", rule,
                 text.left(300).toUtf8().toPercentEncoding(" ,.+-").constData());
    std::abort();
}

#define EXPECT(cond, text) \
    do {                   \
        if (!(cond)) Broken(#cond, text); \
    } while (0)

const QString kCrLf = QStringLiteral("\r\n");

// Every ASCII character but the comma in its full-width form.
QString Widen(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (c.unicode() >= 0x21 && c.unicode() <= 0x7E && c != QLatin1Char(','))
            c = QChar(char16_t(c.unicode() + 0xFEE0));
    return out;
}

bool AllAsciiDigits(const QString& s) {
    if (s.isEmpty()) return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

void CheckSplit(const QString& text, const QString& separator, int maxCount) {
    const QStringList pieces = SplitText(text, separator, maxCount);
    if (maxCount >= 0) EXPECT(pieces.size() <= maxCount, text);
    if (text.isEmpty() || separator.isEmpty() || maxCount >= 0) return;
    // Every separator ends a piece; the rest after the last one is a piece
    // only when not empty. So joining gives the text back, less a final
    // separator.
    for (const QString& p : pieces) EXPECT(!p.contains(separator), text);
    const QString joined = pieces.join(separator);
    EXPECT(joined == text || joined + separator == text, text);
    if (separator == kCrLf) EXPECT(joined + (text.endsWith(kCrLf) ? kCrLf : QString()) == text, text);
}

void CheckNumber(const QString& text) {
    const double value = ToNumber(text);
    EXPECT(!std::isnan(value), text);
    // Leading blanks are skipped; full-width forms read as ASCII.
    EXPECT(ToNumber(QStringLiteral(" \t") + text) == value, text);
    EXPECT(ToNumber(Widen(text)) == value, text);
    const QString digits = text.left(9);
    if (AllAsciiDigits(digits)) EXPECT(ToNumber(digits) == double(digits.toLongLong()), text);
    if (!text.isEmpty() && text[0].isDigit() && text[0].unicode() < 0x80)
        EXPECT(ToNumber(QLatin1Char('-') + text) == -value, text);
}

void CheckLine(const QString& line) {
    const MoveLine move = ParseMoveLine(line);
    EXPECT(std::abs(move.first) < 1000000000 && std::abs(move.second) < 1000000000, line);
    const QStringList fields = SplitText(line, QStringLiteral(","));
    // Only the first two fields count; a missing one reads 0.
    if (fields.size() < 2) EXPECT(move.second == 0, line);
    if (fields.isEmpty()) EXPECT(move.first == 0, line);
    if (fields.size() >= 2) {
        const MoveLine two = ParseMoveLine(fields[0] + QLatin1Char(',') + fields[1]);
        EXPECT(two.first == move.first && two.second == move.second, line);
    }
    // A field of plain digits reads as its value (when an int holds it).
    for (int i = 0; i < 2 && i < fields.size(); ++i) {
        if (!AllAsciiDigits(fields[i]) || fields[i].size() > 9) continue;
        EXPECT((i == 0 ? move.first : move.second) == fields[i].toInt(), line);
    }
    const MoveLine wide = ParseMoveLine(Widen(line));
    EXPECT(wide.first == move.first && wide.second == move.second, line);
}

void CheckList(const QString& text) {
    const QStringList lines = MoveListLines(text);
    CheckSplit(text, kCrLf, -1);
    // Every LF ends a line (with the CR before it, if any), plus one line
    // for a non-empty rest; lists with CR LF alone read as the plain split.
    const qsizetype breaks = text.count(QLatin1Char('\n'));
    EXPECT(lines.size() == breaks + (text.endsWith(QLatin1Char('\n')) || text.isEmpty() ? 0 : 1), text);
    if (breaks == text.count(kCrLf)) EXPECT(lines == SplitText(text, kCrLf), text);
    for (const QString& line : lines) {
        EXPECT(!line.contains(QLatin1Char('\n')), text);
        CheckLine(line);
        CheckNumber(line);
    }
    CheckNumber(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString utf8 = QString::fromUtf8(bytes);
    const QString latin1 = QString::fromLatin1(bytes);
    CheckList(utf8);
    CheckList(latin1);
    // The command-line solver decodes the bytes itself: as the game reads them.
    const QStringList lines = MoveListLines(utf8);
    const std::vector<MoveLine> plain = ReadMoveList(std::string_view(reinterpret_cast<const char*>(data), size));
    EXPECT(plain.size() == std::size_t(lines.size()), utf8);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const MoveLine game = ParseMoveLine(lines[i]);
        EXPECT(plain[std::size_t(i)].first == game.first && plain[std::size_t(i)].second == game.second, utf8);
    }
    // The first byte picks a separator and a limit for the general splitter.
    if (size > 2) {
        const QString separator = latin1.mid(1, 1 + (data[0] & 1));
        const QString rest = utf8.mid(3);
        CheckSplit(rest, separator, -1);
        CheckSplit(rest, separator, int(data[0] >> 4) - 1);
    }
    return 0;
}
