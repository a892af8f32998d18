// Gradient backgrounds of labels, checked pixel by pixel against the
// truncating formula, both as rendered images and on a real widget.
#include "support/TestSupport.h"

#include "ui/TileLabel.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <array>

namespace {

// Marks a stop as unused. The reference code skips such stops, so their position among the three
// does not matter.
constexpr quint32 kNone = TileLabel::kNoColour;

// Puts red in the low byte. Channels must be 0 to 255, or they carry into the next one. Colour(12,
// 34, 56) is 0x38220C.
quint32 Colour(int r, int g, int b) { return quint32(r + 256 * g + 65536 * b); }
int Channel(quint32 colour, int c) { return int((colour >> (8 * c)) & 0xFF); }

// 0xRRGGBB, from a pixel and from a colour value.
quint32 Rgb(QRgb pixel) { return pixel & 0xFFFFFFu; }
// Swaps red and blue so that a colour value can be compared with a masked pixel: 0x38220C becomes
// 0x0C2238.
quint32 ColourRgb(quint32 colour) {
    return quint32(Channel(colour, 0)) << 16 | quint32(Channel(colour, 1)) << 8 | quint32(Channel(colour, 2));
}

// The expected 0xRRGGBB at position pos of len along the gradient, in exact
// integer arithmetic: a + (m / s)(b - a), truncated toward zero.
quint32 Expected(int pos, int len, const std::array<quint32, 3>& stops) {
    // Usable stops close up, so red, none, blue is treated as a plain red to blue gradient. At
    // least two must remain, because k - 1 is a divisor below; cases with fewer go to CompareFill
    // instead.
    QList<quint32> used;
    for (quint32 c : stops)
        if (c != kNone) used << c;
    const int k = int(used.size());
    // Each segment gets the same whole number of pixels, and the remainder is left at the end: 23
    // px with three stops gives segments of 11 px and one spare pixel.
    const int s = len / (k - 1);
    // Testing s first keeps the division from running with zero, which happens when there are
    // fewer pixels than segments. Spare pixels at the end take the last stop's colour.
    if (s == 0 || pos / s >= k - 1) return ColourRgb(used.last());
    // Since m stays below s, a segment stops just short of its end colour. With two stops on 50
    // px, the last pixel is 49/50 of the way.
    const int i = pos / s, m = pos % s;
    int rgb[3];
    for (int c = 0; c < 3; ++c) {
        const int a = Channel(used[i], c), b = Channel(used[i + 1], c);
        // The sum equals a * (s - m) + b * m, and neither term can be negative. Dividing only once
        // matters: for red falling from 255 to 0 at 25/50, truncating the change first gives 255 -
        // 127 = 128, while the whole sum gives 127.
        const int numerator = a * s + m * (b - a);   // never negative
        rgb[c] = numerator / s;
    }
    return quint32(rgb[0]) << 16 | quint32(rgb[1]) << 8 | quint32(rgb[2]);
}

// Compares the region of `image` at `origin` with the gradient over `size`;
// returns a description of the first wrong pixel, or empty.
QString CompareGradient(const QImage& image, QPoint origin, QSize size, int mode,
                        const std::array<quint32, 3>& stops) {
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            // Mode 1 runs down the rows and any other value runs across the columns. Positions
            // count from the origin, so a border outside the region does not shift the gradient.
            const quint32 want = mode == 1 ? Expected(y, size.height(), stops)
                                           : Expected(x, size.width(), stops);
            const quint32 got = Rgb(image.pixel(origin + QPoint(x, y)));
            if (got != want)
                return QStringLiteral("pixel (%1,%2): got %3, expected %4")
                    .arg(x).arg(y).arg(got, 6, 16, QLatin1Char('0')).arg(want, 6, 16, QLatin1Char('0'));
        }
    return {};
}

// The colour is given with red in the low byte and converted before comparing. QRect's bottom and
// right are the last pixels inside, hence the <= in both loops.
QString CompareFill(const QImage& image, QRect area, quint32 colour) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (Rgb(image.pixel(x, y)) != ColourRgb(colour))
                return QStringLiteral("pixel (%1,%2): got %3").arg(x).arg(y).arg(Rgb(image.pixel(x, y)), 6, 16);
    return {};
}

const quint32 kRed = Colour(255, 0, 0), kBlue = Colour(0, 0, 255), kYellow = Colour(255, 255, 0),
              kWhite = Colour(255, 255, 255), kGreen = Colour(0, 255, 0);

// A 50 px label on `window` with a one-pixel edge and a red to blue gradient.
TileLabel* GradientLabel(QWidget& window) {
    // The window owns the label and deletes it, so the returned pointer is valid only while the
    // window lives. The third stop is not set here; tests that expect two stops rely on it
    // starting out unused.
    auto* label = new TileLabel(&window);
    label->setGeometry(0, 0, 50, 50);
    label->setBorderStyle(3);
    label->setGradientMode(2);
    label->setGradientColour(1, kRed);
    label->setGradientColour(2, kBlue);
    return label;
}

}  // namespace

// The tests build on each other: the reference formula is checked by hand-worked values, then the
// static renderer against the formula, then a real widget, whose border and cached face come into
// play as well.
class TileLabelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void referenceAnchors();
    void renderGradient_data();
    void renderGradient();
    void renderFallback_data();
    void renderFallback();
    void widgetGradient_data();
    void widgetGradient();
    void widgetFallbackAndRepaint();
    void sharedFaces();
};

// A few values worked out by hand, so the reference itself is pinned down.
void TileLabelTest::referenceAnchors() {
    const std::array<quint32, 3> redBlue{kRed, kBlue, kNone};
    QCOMPARE(Expected(0, 50, redBlue), 0xFF0000u);
    // t = 0.5: red 255 - 127.5 = 127.5 -> 127, blue 0 + 127.5 -> 127.
    QCOMPARE(Expected(25, 50, redBlue), 0x7F007Fu);
    // t = 49/50: red 255 - 249.9 = 5.1 -> 5, blue 249.9 -> 249.
    QCOMPARE(Expected(49, 50, redBlue), 0x0500F9u);
    const std::array<quint32, 3> ywy{kYellow, kWhite, kYellow};
    // 49 px, s = 24: column 24 starts segment 1 (white), 47 is near its end, 48 is past it.
    QCOMPARE(Expected(24, 49, ywy), 0xFFFFFFu);
    QCOMPARE(Expected(47, 49, ywy), 0xFFFF0Au);   // 255 - 23/24 * 255 = 10.6 -> 10
    QCOMPARE(Expected(48, 49, ywy), 0xFFFF00u);
}

// The sizes probe how pixels are shared out among segments. With three stops, 48 px divides evenly
// into 24 and 24, while 49 px leaves one column that shows the last stop.
void TileLabelTest::renderGradient_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("mode");
    QTest::addColumn<quint32>("stop1");
    QTest::addColumn<quint32>("stop2");
    QTest::addColumn<quint32>("stop3");
    QTest::newRow("two stops across") << QSize(50, 3) << 2 << kRed << kBlue << kNone;
    QTest::newRow("three stops, 50 px") << QSize(50, 2) << 2 << kYellow << kWhite << kYellow;
    QTest::newRow("three stops, 49 px, last column past") << QSize(49, 2) << 2 << kYellow << kWhite << kYellow;
    QTest::newRow("three stops, 48 px") << QSize(48, 2) << 2 << kYellow << kWhite << kYellow;
    QTest::newRow("falling channels") << QSize(33, 2) << 2 << Colour(200, 100, 50) << Colour(0, 255, 7) << kNone;
    // Columns 0 to 10 run from red to green and 11 to 21 from green to blue; column 22 is the
    // spare one and is pure blue.
    QTest::newRow("three distinct, uneven") << QSize(23, 1) << 2 << kRed << kGreen << kBlue;
    QTest::newRow("first stop skipped") << QSize(30, 2) << 2 << kNone << kGreen << kBlue;
    QTest::newRow("middle stop skipped") << QSize(30, 2) << 2 << kRed << kNone << kBlue;
    // One pixel for two segments gives a segment length of 0, so the whole image takes the last
    // stop, blue.
    QTest::newRow("narrower than the segments") << QSize(1, 2) << 2 << kRed << kGreen << kBlue;
    // Column 0 is red and column 1 is green; the blue stop is never reached.
    QTest::newRow("one px per segment") << QSize(2, 2) << 2 << kRed << kGreen << kBlue;
    QTest::newRow("two stops down") << QSize(3, 37) << 1 << Colour(10, 200, 30) << Colour(250, 20, 100) << kNone;
    QTest::newRow("three stops down, 49 px") << QSize(4, 49) << 1 << kYellow << kWhite << kYellow;
    QTest::newRow("three stops down, 50 px") << QSize(2, 50) << 1 << kBlue << kWhite << kRed;
}

void TileLabelTest::renderGradient() {
    QFETCH(QSize, size);
    QFETCH(int, mode);
    QFETCH(quint32, stop1);
    QFETCH(quint32, stop2);
    QFETCH(quint32, stop3);
    const std::array<quint32, 3> stops{stop1, stop2, stop3};
    const QImage image = TileLabel::renderBackground(size, mode, stops, kGreen);
    // Must come before the pixel comparison, which reads every position in size and would step
    // outside a smaller image.
    QCOMPARE(image.size(), size);
    const QString wrong = CompareGradient(image, QPoint(0, 0), size, mode, stops);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void TileLabelTest::renderFallback_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<quint32>("stop1");
    QTest::addColumn<quint32>("stop2");
    QTest::addColumn<quint32>("stop3");
    // Mode 0 means the plain background even when all three stops are usable.
    QTest::newRow("mode 0") << 0 << kRed << kBlue << kYellow;
    QTest::newRow("no stops") << 2 << kNone << kNone << kNone;
    QTest::newRow("one stop") << 2 << kNone << kBlue << kNone;
    QTest::newRow("one stop, down") << 1 << kRed << kNone << kNone;
}

void TileLabelTest::renderFallback() {
    QFETCH(int, mode);
    QFETCH(quint32, stop1);
    QFETCH(quint32, stop2);
    QFETCH(quint32, stop3);
    // Three different channel values, so an image with red and blue swapped does not match.
    const quint32 background = Colour(12, 34, 56);
    const QImage image = TileLabel::renderBackground(QSize(20, 10), mode, {stop1, stop2, stop3}, background);
    const QString wrong = CompareFill(image, image.rect(), background);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

// Inset is the width in pixels that each border style takes from every side; the gradient must fit
// into what is left.
void TileLabelTest::widgetGradient_data() {
    QTest::addColumn<int>("borderStyle");
    QTest::addColumn<int>("inset");
    QTest::newRow("no border") << 0 << 0;
    QTest::newRow("shallow sunken edge") << 3 << 1;
    QTest::newRow("sunken edge") << 1 << 2;
}

void TileLabelTest::widgetGradient() {
    QFETCH(int, borderStyle);
    QFETCH(int, inset);
    QWidget window;
    window.resize(120, 120);
    auto* label = new TileLabel(&window);
    label->setGeometry(10, 10, 50, 50);
    label->setBorderStyle(borderStyle);
    label->setGradientMode(2);
    const std::array<quint32, 3> stops{kYellow, kWhite, kYellow};
    for (int i = 0; i < 3; ++i) label->setGradientColour(i + 1, stops[size_t(i)]);
    // Every pixel from yellow to white has full red, so any blue background showing through is
    // caught as a wrong pixel.
    label->setBackgroundColour(kBlue);

    const QImage image = label->grab().toImage();
    QCOMPARE(image.size(), QSize(50, 50));
    // The gradient spans the client area, not the whole label: an inset of 1 leaves 48 px and
    // segments of 24, an inset of 2 leaves 46 px and segments of 23.
    const QSize client(50 - 2 * inset, 50 - 2 * inset);
    const QString wrong = CompareGradient(image, QPoint(inset, inset), client, 2, stops);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

// The cached background follows later changes of mode and stops.
void TileLabelTest::widgetFallbackAndRepaint() {
    QWidget window;
    window.resize(120, 120);
    TileLabel* label = GradientLabel(window);
    const quint32 background = Colour(12, 34, 56);
    label->setBackgroundColour(background);
    const QRect client(1, 1, 48, 48);

    QString wrong = CompareGradient(label->grab().toImage(), client.topLeft(), client.size(), 2,
                                    {kRed, kBlue, kNone});
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));

    // The label has already been drawn once, so this fails if the earlier gradient face is still
    // used after the mode changes.
    label->setGradientMode(0);
    wrong = CompareFill(label->grab().toImage(), client, background);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));

    label->setGradientMode(1);
    label->setGradientColour(2, kNone);   // one usable stop left
    wrong = CompareFill(label->grab().toImage(), client, background);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));

    // Stops 1 and 3 now form the pair, with the unused second one skipped, and the gradient
    // returns in the downward direction.
    label->setGradientColour(3, kGreen);
    wrong = CompareGradient(label->grab().toImage(), client.topLeft(), client.size(), 1,
                            {kRed, kNone, kGreen});
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));

    label->setBorderStyle(0);   // a wider client area: the gradient spans 50 px
    wrong = CompareGradient(label->grab().toImage(), QPoint(0, 0), QSize(50, 50), 1,
                            {kRed, kNone, kGreen});
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

// Labels that look alike share one rendered face, yet each follows its own
// changes, and a look that comes back is drawn as before.
void TileLabelTest::sharedFaces() {
    QWidget window;
    window.resize(120, 120);
    TileLabel* first = GradientLabel(window);
    const QRect thin(1, 1, 48, 48), thick(2, 2, 46, 46);
    // Taken before the copy is made and before any change, this image is the yardstick for both
    // labels to the end of the test.
    const QImage before = first->grab().toImage();
    auto* copy = new TileLabel(&window);
    // No size is set on the copy here, yet its image must equal the 50 by 50 one, so copying the
    // look has to carry the size too.
    copy->copyLookFrom(*first);
    copy->move(60, 0);

    first->setGradientColour(1, kGreen);
    QString wrong = CompareGradient(first->grab().toImage(), thin.topLeft(), thin.size(), 2, {kGreen, kBlue, kNone});
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    // The copy must keep the old face although the label it came from has just changed its first
    // stop.
    QCOMPARE(copy->grab().toImage(), before);

    first->setBorderStyle(1);   // a two-pixel edge: the gradient moves inward
    wrong = CompareGradient(first->grab().toImage(), thick.topLeft(), thick.size(), 2, {kGreen, kBlue, kNone});
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));

    // Edge and stop return to their first values, so the first label must again match the early
    // image exactly, border included.
    first->setBorderStyle(3);
    first->setGradientColour(1, kRed);
    QCOMPARE(first->grab().toImage(), before);
    QCOMPARE(copy->grab().toImage(), before);
}

TQ_TEST_MAIN(TileLabelTest)
#include "test_tile_label.moc"
