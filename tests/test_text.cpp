// Text and number conversions, the byte rules, the generator and durations.
#include "support/TestSupport.h"

#include "board/Duration.h"
#include "ui/Clock.h"
#include "ui/Random.h"
#include "ui/Text.h"

#include <QSet>
#include <climits>
#include <cmath>

namespace {

// Exact comparison of reals: fuzzy comparison would hide rounding faults.
QByteArray Show(double v) { return QByteArray::number(v, 'g', 17); }

// Takes its values from the one generator that Reseed sets, so the result depends on the last seed
// and on any draws since; the tests reseed before calling it. The bounds go through as given, so
// swapped or negative ones reach RandomInt untouched.
QList<int> Draw(int count, int lo, int hi) {
    QList<int> values;
    for (int i = 0; i < count; ++i) values << RandomInt(lo, hi);
    return values;
}

}  // namespace

// Qt Test runs each slot that has a matching _data slot once per row, and QFETCH finds a value by
// column name and type, so both must agree with the addColumn calls. The only state the tests
// share is the generator, and each test that draws sets its own seed first.
class TextTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void toNumber_data();
    void toNumber();
    void toTextReal_data();
    void toTextReal();
    void toTextInteger();
    void roundTo_data();
    void roundTo();
    void splitText_data();
    void splitText();
    void byteHelpers_data();
    void byteHelpers();
    void textLength_data();
    void textLength();
    void narrowText();
    void makeColour();
    void randomIsTheClassicGenerator();
    void randomBounds_data();
    void randomBounds();
    void reseedRepeatsAndDiffers();
    void formatDuration_data();
    void formatDuration();
};

// The rows fix a prefix rule: leading blanks are skipped, the longest valid number is read, and
// whatever follows is ignored. Text with no number at its start gives 0 rather than an error, so a
// caller can't tell "abc" from "0" by the result.
void TextTest::toNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::newRow("plain") << "91" << 91.0;
    QTest::newRow("full-width digits") << QStringLiteral("９１") << 91.0;
    QTest::newRow("full-width minus and point") << QStringLiteral("－１．５") << -1.5;
    QTest::newRow("full-width exponent") << QStringLiteral("１ｅ３") << 1000.0;
    QTest::newRow("ideographic space") << QStringLiteral("\u3000\u300012") << 12.0;
    QTest::newRow("mixed widths") << QStringLiteral("1９.5") << 19.5;
    QTest::newRow("stops at comma") << "91.9,11" << 91.9;
    QTest::newRow("blank sign exponent") << " +1.5e2x" << 150.0;
    QTest::newRow("tab and newline") << "\t\n-7" << -7.0;
    QTest::newRow("capital exponent") << "25E-2" << 0.25;
    // An exponent counts only when at least one digit follows it. Otherwise the number ends before
    // the letter, so "1e+" and "2ex5" keep their 1 and 2 instead of failing as a whole.
    QTest::newRow("exponent without digits") << "1e" << 1.0;
    QTest::newRow("exponent sign without digits") << "1e+" << 1.0;
    QTest::newRow("exponent then letter") << "2ex5" << 2.0;
    QTest::newRow("leading point") << ".5" << 0.5;
    QTest::newRow("trailing point") << "5." << 5.0;
    QTest::newRow("second point ends") << "1.2.3" << 1.2;
    QTest::newRow("blank inside ends") << "12 34" << 12.0;
    QTest::newRow("lone point") << "." << 0.0;
    QTest::newRow("lone sign") << "+" << 0.0;
    // Blanks are skipped before a sign but not after it. The sign is then followed by no digit,
    // and the result is 0, not -5.
    QTest::newRow("sign then blank") << "- 5" << 0.0;
    QTest::newRow("no hex") << "0x1A" << 0.0;
    QTest::newRow("letters") << "abc" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("blanks only") << "   " << 0.0;
    QTest::newRow("leading zeros") << "007" << 7.0;
    // A value too large becomes an infinity that keeps its sign, and one too small becomes 0;
    // neither is an error.
    QTest::newRow("overflow") << "-1e999" << -qInf();
    QTest::newRow("underflow") << "1e-999" << 0.0;
    QTest::newRow("long fraction") << "833.3333333333334" << 833.3333333333334;
    // Megabyte-long fields are read in place; the value stays exact.
    const QString zeros(1000, QLatin1Char('0'));
    // This value lies exactly between 1 and the next double, 1 + 2^-52. A tie goes to the even
    // mantissa, which is that of 1.0.
    const QString halfway = QStringLiteral("1.00000000000000011102230246251565404236316680908203125");  // 1 + 2^-53
    QTest::newRow("long leading zeros") << zeros + "91" << 91.0;
    // The whole part alone is 10^1000, far above the double range, and only the exponent brings it
    // back to 1. Turning the digits into a double before applying the exponent would give
    // infinity.
    QTest::newRow("long whole number") << "1" + zeros + "e-1000" << 1.0;
    // The mirror case: the digit 1 stands at decimal place 1001, so 10^-1001 times 10^1001 is 1.
    // Scaling the fraction first would underflow to 0.
    QTest::newRow("long zeros after point") << "0." + zeros + "1e1001" << 1.0;
    QTest::newRow("too long for a double") << "-1" + zeros << -qInf();
    QTest::newRow("halfway rounds to even") << halfway + zeros << 1.0;
    // A single digit more than a thousand places out breaks the tie upwards. A reader that kept
    // only a limited number of digits would still answer 1.0 here.
    QTest::newRow("far digit past halfway") << halfway + zeros + "1" << std::nextafter(1.0, 2.0);
}

void TextTest::toNumber() {
    QFETCH(QString, text);
    QFETCH(double, expected);
    const double actual = ToNumber(text);
    // Plain equality also holds between equal infinities, which the overflow rows need. It treats
    // 0.0 and -0.0 as the same, so the sign of a zero result is not checked.
    QVERIFY2(actual == expected, Show(actual).constData());
}

// The expected form has at most 13 significant digits, no trailing zeros and an exponent of at
// least three digits. Fixed notation covers decimal exponents from -4 to 12: 0.0001 and
// 1234567890123 stay fixed, while 1e-05 and 1e13 switch.
void TextTest::toTextReal_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("whole") << 3.0 << "3";
    QTest::newRow("half") << 0.5 << "0.5";
    // Three digits stand before the point, which leaves ten after it, so the final 4 is rounded
    // away.
    QTest::newRow("thirteen digits") << 833.3333333333334 << "833.3333333333";
    QTest::newRow("small exponent") << 1e-05 << "1e-005";
    QTest::newRow("large exponent") << 1e20 << "1e+020";
    QTest::newRow("exponent at 13") << 1e13 << "1e+013";
    QTest::newRow("largest fixed") << 1234567890123.0 << "1234567890123";
    QTest::newRow("rounded mantissa") << 123456789012345.0 << "1.234567890123e+014";
    QTest::newRow("three-digit exponent") << 1.5e300 << "1.5e+300";
    QTest::newRow("smallest fixed") << 0.0001 << "0.0001";
    QTest::newRow("negative") << -2.5 << "-2.5";
    QTest::newRow("negative exponent") << -1e-7 << "-1e-007";
    QTest::newRow("zero") << 0.0 << "0";
    // The texts are compared here, so unlike a numeric comparison this row does catch a stray
    // minus sign.
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("eight places") << 1.02056667 << "1.02056667";
}

void TextTest::toTextReal() {
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(ToText(value), expected);
}

void TextTest::toTextInteger() {
    QCOMPARE(ToText(0), QStringLiteral("0"));
    QCOMPARE(ToText(-42), QStringLiteral("-42"));
    // INT_MIN has no positive counterpart in int, so code that negates first and then prints the
    // digits would overflow on it.
    QCOMPARE(ToText(INT_MIN), QStringLiteral("-2147483648"));
    // This value needs more than 32 bits; cut down to an int it would print as a different number.
    QCOMPARE(ToText(qint64(-9000000000)), QStringLiteral("-9000000000"));
    QCOMPARE(ToText(qint64(100)), QStringLiteral("100"));
}

// Halves go away from zero, and negative places round to the left of the point: with -2, 1250
// becomes 12.5 hundreds, then 13, then 1300.
void TextTest::roundTo_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("places");
    QTest::addColumn<double>("expected");
    QTest::newRow("half up") << 2.5 << 0 << 3.0;
    QTest::newRow("half away from zero") << -2.5 << 0 << -3.0;
    QTest::newRow("below half") << 2.4999 << 0 << 2.0;
    QTest::newRow("two places") << 0.125 << 2 << 0.13;
    // The double nearest to 1.005 is slightly smaller than 1.005, so times 100 it gives
    // 100.49999999999999 and plain rounding would return 1.0. The expected 1.01 needs a small push
    // across the half.
    QTest::newRow("nudge over binary half") << 1.005 << 2 << 1.01;
    QTest::newRow("hundreds") << 1234.0 << -2 << 1200.0;
    QTest::newRow("hundreds half") << 1250.0 << -2 << 1300.0;
    QTest::newRow("negative hundreds") << -1250.0 << -2 << -1300.0;
    QTest::newRow("eight places") << 61.234 / 60 << 8 << 1.02056667;
    // Scaled by 10^8 this is 99999999.995, which rounds to 10^8, so the carry runs through all the
    // nines.
    QTest::newRow("eight places up to whole") << 0.99999999995 << 8 << 1.0;
    QTest::newRow("zero") << 0.0 << 0 << 0.0;
    QTest::newRow("zero at places") << 0.0 << 8 << 0.0;
    QTest::newRow("small negative to zero") << -0.4 << 0 << 0.0;
}

void TextTest::roundTo() {
    QFETCH(double, x);
    QFETCH(int, places);
    QFETCH(double, expected);
    const double actual = RoundTo(x, places);
    QVERIFY2(actual == expected, Show(actual).constData());
}

// Each separator closes one piece, and text left after the last separator makes one more. That is
// why ",1" starts with an empty piece while "1,91," does not end with one. A maxCount of -1 means
// no limit.
void TextTest::splitText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<int>("maxCount");
    QTest::addColumn<QStringList>("expected");
    const QString comma = QStringLiteral(",");
    QTest::newRow("pair") << "1,91" << comma << -1 << QStringList{"1", "91"};
    QTest::newRow("trailing separator") << "1,91," << comma << -1 << QStringList{"1", "91"};
    QTest::newRow("leading separator") << ",1" << comma << -1 << QStringList{"", "1"};
    QTest::newRow("empty middle") << "a,,b" << comma << -1 << QStringList{"a", "", "b"};
    // Two separators close two empty pieces and nothing is left after them, so the count is two,
    // not three.
    QTest::newRow("only separators") << ",," << comma << -1 << QStringList{"", ""};
    QTest::newRow("no separator") << "abc" << comma << -1 << QStringList{"abc"};
    QTest::newRow("empty text") << "" << comma << -1 << QStringList{};
    QTest::newRow("empty text, empty separator") << "" << "" << -1 << QStringList{};
    // An empty separator matches nowhere and leaves the text as a single piece; with empty text as
    // well, the row above expects no piece at all.
    QTest::newRow("empty separator") << "a,b" << "" << -1 << QStringList{"a,b"};
    // The limit drops the rest: "c,d" is lost, not joined to the second piece.
    QTest::newRow("at most two") << "a,b,c,d" << comma << 2 << QStringList{"a", "b"};
    QTest::newRow("limit on the rest") << "a,b,c" << comma << 3 << QStringList{"a", "b", "c"};
    QTest::newRow("limit above count") << "a,b" << comma << 5 << QStringList{"a", "b"};
    QTest::newRow("zero pieces") << "a,b" << comma << 0 << QStringList{};
    QTest::newRow("line breaks") << "a\r\nb\r\n\r\n" << "\r\n" << -1 << QStringList{"a", "b", ""};
    QTest::newRow("lone CR is text") << "a\rb\r\nc" << "\r\n" << -1 << QStringList{"a\rb", "c"};
    // Matching runs from the left and goes on behind each match. The first two letters are the
    // separator, so an empty piece comes before it and "a" after it.
    QTest::newRow("overlapping separator") << "aaa" << "aa" << -1 << QStringList{"", "a"};
    QTest::newRow("chinese separator") << QStringLiteral("一，二") << QStringLiteral("，") << -1
                                       << QStringList{QStringLiteral("一"), QStringLiteral("二")};
}

void TextTest::splitText() {
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(int, maxCount);
    QFETCH(QStringList, expected);
    QCOMPARE(SplitText(text, separator, maxCount), expected);
}

// Lengths count an ASCII character as one byte and the others used here as two. A character that
// fits only by half is left out, so a result may be one byte shorter than n.
void TextTest::byteHelpers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    const QString mixed = QStringLiteral("ab中文cd");   // 8 bytes
    const QString emoji = QStringLiteral("a\U0001F600b");   // a surrogate pair in the middle
    QTest::newRow("negative") << mixed << -3 << "" << "";
    QTest::newRow("zero") << mixed << 0 << "" << "";
    QTest::newRow("ascii only") << mixed << 2 << "ab" << "cd";
    // From the left, the third byte is the first half of 中; from the right, it is the second half
    // of 文. Both are dropped, leaving two bytes on each side.
    QTest::newRow("half a character") << mixed << 3 << "ab" << "cd";
    QTest::newRow("one whole character") << mixed << 4 << QStringLiteral("ab中") << QStringLiteral("文cd");
    QTest::newRow("into the second") << mixed << 5 << QStringLiteral("ab中") << QStringLiteral("文cd");
    QTest::newRow("both characters") << mixed << 6 << QStringLiteral("ab中文") << QStringLiteral("中文cd");
    QTest::newRow("exact length") << mixed << 8 << mixed << mixed;
    QTest::newRow("beyond length") << mixed << 100 << mixed << mixed;
    // The pair counts as two bytes together, so one byte of room is not enough for it. Cutting by
    // QChar instead would leave half a surrogate pair in the string.
    QTest::newRow("pair not split") << emoji << 2 << "a" << "b";
    QTest::newRow("pair whole") << emoji << 3 << QStringLiteral("a\U0001F600") << QStringLiteral("\U0001F600b");
    // The text has 2 * 2 + 60 = 64 bytes. From the left, 62 bytes hold both wide characters and 58
    // letters; from the right, 60 letters and one wide character.
    QTest::newRow("tray tip cut") << QStringLiteral("提示") + QString(60, QLatin1Char('x')) << 62
                                  << QStringLiteral("提示") + QString(58, QLatin1Char('x'))
                                  << QStringLiteral("示") + QString(60, QLatin1Char('x'));
}

void TextTest::byteHelpers() {
    QFETCH(QString, text);
    QFETCH(int, n);
    QFETCH(QString, left);
    QFETCH(QString, right);
    QCOMPARE(LeftBytes(text, n), left);
    QCOMPARE(RightBytes(text, n), right);
}

void TextTest::textLength_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bytes");
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("ascii") << "01,91" << 5;
    QTest::newRow("chinese") << QStringLiteral("所用时间") << 8;
    // Twelve letters and three characters of " - " make 15, and four wide characters add 8.
    QTest::newRow("mixed") << QStringLiteral("TavmirQuenda - 智力游戏") << 23;
    QTest::newRow("full-width digit") << QStringLiteral("９") << 2;
    QTest::newRow("latin-1 letter") << QStringLiteral("é") << 2;
    // The two QChars of the pair count as 2 altogether, not 2 each.
    QTest::newRow("surrogate pair") << QStringLiteral("\U0001F600") << 2;
    QTest::newRow("control char") << QStringLiteral("\r\n") << 2;
}

void TextTest::textLength() {
    QFETCH(QString, text);
    QFETCH(int, bytes);
    QCOMPARE(TextLength(text), bytes);
}

// Code points U+FF01 to U+FF5E lie 0xFEE0 above their ASCII forms, so U+FF11 becomes 0x31, the
// digit 1. The ideographic space is outside that block and needs its own rule; applying the offset
// to U+FF00 or U+FF5F would give characters that are not printable ASCII.
void TextTest::narrowText() {
    // Both ends of the full-width block, and characters just outside it.
    QCOMPARE(NarrowText(QStringLiteral("！～\u3000１\uFF00\uFF5F中")),
             QStringLiteral("!~ 1\uFF00\uFF5F中"));
}

// Red sits in the low byte and blue in the third, the reverse of the usual 0xRRGGBB. The last case
// is 0x030201, where any two channels swapped would show.
void TextTest::makeColour() {
    QCOMPARE(MakeColour(255, 0, 0), 0x0000FFu);
    QCOMPARE(MakeColour(0, 255, 0), 0x00FF00u);
    QCOMPARE(MakeColour(0, 0, 255), 0xFF0000u);
    QCOMPARE(MakeColour(1, 2, 3), 1u + 2u * 256u + 3u * 65536u);
}

void TextTest::randomIsTheClassicGenerator() {
    // The known first outputs of the classic generator seeded with 1.
    Reseed(1);
    // The span is 32768, so the modulo changes nothing and the raw outputs appear.
    QCOMPARE(Draw(5, 0, 32767), (QList<int>{41, 18467, 6334, 26500, 19169}));
    // lo + value mod span, on the same outputs.
    Reseed(1);
    // The span is 10, so 41 leaves 1 and gives 11, 18467 leaves 7 and gives 17, and 26500 leaves 0
    // and gives the lower bound itself.
    QCOMPARE(Draw(5, 10, 19), (QList<int>{11, 17, 14, 10, 19}));
}

// Negative bounds count as 0 and swapped bounds are put in order, so 4 and -9 give the range 0 to
// 4.
void TextTest::randomBounds_data() {
    QTest::addColumn<int>("lo");
    QTest::addColumn<int>("hi");
    QTest::addColumn<int>("least");
    QTest::addColumn<int>("most");
    QTest::newRow("ordered") << 3 << 5 << 3 << 5;
    QTest::newRow("swapped") << 5 << 3 << 3 << 5;
    QTest::newRow("single") << 7 << 7 << 7 << 7;
    QTest::newRow("negative low") << -5 << 2 << 0 << 2;
    QTest::newRow("both negative") << -3 << -1 << 0 << 0;
    QTest::newRow("negative high swaps") << 4 << -9 << 0 << 4;
    // One draw yields at most 32767, however wide the range. The span here is INT_MAX + 1, which
    // does not fit in an int.
    QTest::newRow("full range") << 0 << INT_MAX << 0 << 32767;
    QTest::newRow("top of range") << INT_MAX - 2 << INT_MAX << INT_MAX - 2 << INT_MAX;
}

void TextTest::randomBounds() {
    QFETCH(int, lo);
    QFETCH(int, hi);
    QFETCH(int, least);
    QFETCH(int, most);
    // A fixed seed makes the 400 draws the same on every run, so the coverage check below can't
    // fail by chance.
    Reseed(2024);
    QSet<int> seen;
    for (int value : Draw(400, lo, hi)) {
        QVERIFY2(value >= least && value <= most, QByteArray::number(value).constData());
        seen.insert(value);
    }
    // Only narrow ranges are checked for coverage, since 400 draws can't reach all 32768 values of
    // the full range.
    if (most - least < 10) QCOMPARE(seen.size(), most - least + 1);   // every value comes up
}

void TextTest::reseedRepeatsAndDiffers() {
    Reseed(987654321);
    const QList<int> first = Draw(8, 0, 32767);
    Reseed(987654321);
    QCOMPARE(Draw(8, 0, 32767), first);

    // The virtual clock stands still: reseeds within one millisecond must
    // still start different sequences.
    const qint64 now = UptimeMs();
    QSet<QList<int>> sequences;
    for (int i = 0; i < 50; ++i) {
        Reseed();
        sequences.insert(Draw(4, 0, 32767));
    }
    // Confirms that no time passed during the loop; otherwise the clock alone could explain the
    // different sequences.
    QCOMPARE(UptimeMs(), now);
    QCOMPARE(sequences.size(), 50);
}

// The largest unit that the duration fills at least once is chosen, and the quotient is rounded to
// 8 places. Milliseconds are not rounded that way, so 833.3333333333 keeps ten decimals.
void TextTest::formatDuration_data() {
    QTest::addColumn<double>("ms");
    QTest::addColumn<QString>("expected");
    QTest::newRow("0") << 0.0 << QStringLiteral("0 毫秒");
    QTest::newRow("999") << 999.0 << QStringLiteral("999 毫秒");
    QTest::newRow("833.3333333333334") << 833.3333333333334 << QStringLiteral("833.3333333333 毫秒");
    QTest::newRow("999.99999995") << 999.99999995 << QStringLiteral("1 秒");
    QTest::newRow("1000") << 1000.0 << QStringLiteral("1 秒");
    QTest::newRow("59999") << 59999.0 << QStringLiteral("59.999 秒");
    QTest::newRow("60000") << 60000.0 << QStringLiteral("1 分");
    QTest::newRow("61234") << 61234.0 << QStringLiteral("1.02056667 分");
    QTest::newRow("90000") << 90000.0 << QStringLiteral("1.5 分");
    QTest::newRow("3599999") << 3599999.0 << QStringLiteral("59.99998333 分");
    QTest::newRow("3600000") << 3600000.0 << QStringLiteral("1 时");
    // Divided by the 86400000 ms of a day this is 1.428898...; a week is not yet full, so days are
    // used.
    QTest::newRow("123456789") << 123456789.0 << QStringLiteral("1.42889802 天");
    QTest::newRow("604800000") << 604800000.0 << QStringLiteral("1 周");
    QTest::newRow("2592000000") << 2592000000.0 << QStringLiteral("1 月");
    QTest::newRow("7776000000") << 7776000000.0 << QStringLiteral("1 季");
    // A month is 30 days, a quarter 90 and a year 360, so the 365 days of the next row come to 365
    // / 360 = 1.01388889 years.
    QTest::newRow("31104000000") << 31104000000.0 << QStringLiteral("1 年");
    QTest::newRow("31536000000") << 31536000000.0 << QStringLiteral("1.01388889 年");
    // This is 1e-5 ms short of a minute and still moves up, although 2e-7 ms short of a second
    // does not. The tolerance is therefore not one fixed number of milliseconds.
    QTest::newRow("59999.99999") << 59999.99999 << QStringLiteral("1 分");
    QTest::newRow("report total") << 150000.0 << QStringLiteral("2.5 分");
    QTest::newRow("report average") << 15000.0 << QStringLiteral("15 秒");
    QTest::newRow("beyond tolerance") << 999.9999998 << QStringLiteral("999.9999998 毫秒");
    // A negative duration is below every threshold, so it stays in milliseconds whatever its size.
    QTest::newRow("negative") << -1500.0 << QStringLiteral("-1500 毫秒");
    QTest::newRow("many years") << 311040000000.0 << QStringLiteral("10 年");
}

void TextTest::formatDuration() {
    QFETCH(double, ms);
    QFETCH(QString, expected);
    QCOMPARE(FormatDuration(ms), expected);
}

TQ_TEST_MAIN(TextTest)
#include "test_text.moc"
