// The waits and square effects on the virtual clock: Pause, the blink, the
// exchange frame by frame, the flash, and effects whose squares vanish.
#include "board/Effects.h"
#include "board/GameState.h"
#include "support/GameDriver.h"
#include "support/TestSupport.h"
#include "ui/Runtime.h"

#include <QWidget>

namespace {

QPoint Pos(SquareRef s) { return {ControlLeft(s), ControlTop(s)}; }
QPoint PairPoint(const std::array<qint32, 2>& p) { return {p[0], p[1]}; }

// "S" selected, "N" normal, "?" anything else, for both squares of the move.
QString Looks() {
    QString out;
    for (SquareRef s : {game.firstSquare, game.currentSquare}) {
        const int border = BorderStyle(s);
        const quint32 c1 = GradientColour(s, 1), c3 = GradientColour(s, 3);
        out += border == 1 && c1 == kBlue && c3 == kBlue         ? u'S'
               : border == 3 && c1 == kYellow && c3 == kYellow ? u'N'
                                                               : u'?';
    }
    return out;
}

// Reads the three gradient colours as one list, so a test can compare a square before and after an
// effect with a single == or !=.
QList<quint32> Colours(SquareRef s) { return {GradientColour(s, 1), GradientColour(s, 2), GradientColour(s, 3)}; }

}  // namespace

// Each effect blocks its caller while it waits, so a test cannot look at the board between its
// steps. The cases schedule lambdas with At first, then call the effect; the lambdas run when the
// effect's own waits process events, and they record or destroy squares in mid-effect. Durations
// are differences of UptimeMs on the virtual clock.
class EffectsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this before each data row as well as each plain test, and cleanup after it, so
    // a row may move or destroy squares without preparing the board for the next one.
    void init() { StartGame(); }
    void cleanup() { EndGame(); }   // also checks that no destroyed control was touched

    void pause_data() {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<bool>("noPump");
        QTest::addColumn<bool>("result");
        QTest::addColumn<qint64>("minElapsed");
        QTest::addColumn<qint64>("maxElapsed");
        QTest::addColumn<bool>("pumps");
        // Zero succeeds without processing events, while a negative wait returns false; neither
        // moves the clock.
        QTest::newRow("zero: at once") << qint64(0) << false << true << qint64(0) << qint64(0) << false;
        QTest::newRow("negative: refused") << qint64(-1) << false << false << qint64(0) << qint64(0) << false;
        QTest::newRow("100 ms") << qint64(100) << false << true << qint64(110) << qint64(119) << true;
        // Suppressing events changes only whether handlers run: the wait takes as long as in the
        // row above.
        QTest::newRow("100 ms, no events") << qint64(100) << true << true << qint64(110) << qint64(119) << false;
    }

    void pause() {
        QFETCH(qint64, ms);
        QFETCH(bool, noPump);
        QFETCH(bool, result);
        QFETCH(qint64, minElapsed);
        QFETCH(qint64, maxElapsed);
        QFETCH(bool, pumps);
        bool pumped = false;
        // A handler due at once serves as a probe: it runs only if Pause processes events.
        At(0, [&] { pumped = true; });
        const qint64 start = UptimeMs();
        QCOMPARE(Pause(ms, noPump), result);
        const qint64 elapsed = UptimeMs() - start;
        // In the rows that do not pump, the probe is still queued and refers to a local variable,
        // so it must be dropped before the function returns.
        ClearScheduled();
        QVERIFY2(elapsed >= minElapsed && elapsed <= maxElapsed, qPrintable(QString::number(elapsed)));
        QCOMPARE(pumped, pumps);
    }

    // A wait ends at its deadline (ms + one slice): a slow handler shortens
    // the slice after it, and instant waits go there once events are processed.
    void pauseEndsAtItsDeadline_data() {
        QTest::addColumn<bool>("instant");
        QTest::addColumn<qint64>("handlerMs");   // time taken by the first pump's handler
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<int>("pumps");
        // The first handler uses 95 of the 100 ms. Only a shortened second slice lets the wait
        // still end at exactly 100 ms plus one slice.
        QTest::newRow("slow handler") << false << qint64(95) << qint64(100) << 2;
        QTest::newRow("instant waits") << true << qint64(0) << qint64(500) << 2;
    }

    void pauseEndsAtItsDeadline() {
        QFETCH(bool, instant);
        QFETCH(qint64, handlerMs);
        QFETCH(qint64, ms);
        QFETCH(int, pumps);
        int seen = 0;
        // The handler queues itself again, so it counts event pumps rather than running once. It
        // has to be a named std::function because a lambda cannot refer to itself by its own name.
        std::function<void()> count = [&] {
            if (seen++ == 0) AdvanceVirtualClock(handlerMs);
            At(0, count);
        };
        At(0, count);
        UseInstantWaits(instant);
        const qint64 start = UptimeMs();
        Pause(ms);
        const qint64 elapsed = UptimeMs() - start;
        // Instant waits are switched off before the checks, since a failing QCOMPARE returns from
        // the function and would leave the mode on for later tests.
        UseInstantWaits(false);
        ClearScheduled();
        QCOMPARE(elapsed, ms + kSliceMs);
        QCOMPARE(seen, pumps);
    }

    void blinkPhases() {
        game.firstSquare = Square(1);
        game.currentSquare = Square(4);
        SetSquareSelected(game.firstSquare, true);
        SetSquareSelected(game.currentSquare, true);
        QStringList seen;
        // The blink lasts at least 1530 ms, or three looks of 510 ms, so 250, 750 and 1250 each
        // fall well inside a different look.
        for (qint64 t : {250, 750, 1250}) At(t, [&] { seen << Looks(); });
        const qint64 start = UptimeMs();
        QVERIFY(BlinkPair());
        QVERIFY(UptimeMs() - start >= 1530);
        QCOMPARE(seen, (QStringList{"SS", "NN", "SS"}));
        // The blink ends with both squares normal although they were selected when it began and in
        // the last sample.
        QCOMPARE(Looks(), QStringLiteral("NN"));
        QCOMPARE(PlayedCues(), QList<Cue>{Cue::Swap});
        QCOMPARE(Pos(game.firstSquare), QPoint(0, 0));
    }

    void animateSwapFrames_data() {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<QPoint>("secondAt");   // (-1, -1): where it starts on the board
        QTest::addColumn<QPoint>("step");       // the first square's move per frame
        const QPoint natural(-1, -1);
        QTest::newRow("neighbours in a row") << 1 << 2 << natural << QPoint(5, 0);
        QTest::newRow("first right of the second") << 2 << 1 << natural << QPoint(-5, 0);
        QTest::newRow("three apart in a column") << 1 << 31 << natural << QPoint(0, 15);
        QTest::newRow("first below the second") << 31 << 1 << natural << QPoint(0, -15);
        // The step is a tenth of the distance in whole pixels: 47 / 10 gives 4, ten frames cover
        // 40, and 7 remain. For 8 px the step is 0, so nothing moves until the end.
        QTest::newRow("47 px: 4 a frame, 7 at the end") << 1 << 2 << QPoint(47, 0) << QPoint(4, 0);
        QTest::newRow("8 px: still, then a jump") << 1 << 2 << QPoint(8, 0) << QPoint(0, 0);
        QTest::newRow("both coordinates differ") << 1 << 14 << natural << QPoint(15, 5);
    }

    void animateSwapFrames() {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(QPoint, secondAt);
        QFETCH(QPoint, step);
        const SquareRef a = Square(first), b = Square(second);
        // The move must come before the positions are read below, because pb is the target the
        // first square has to reach.
        if (secondAt.x() >= 0) MoveControl(b, secondAt.x(), secondAt.y());
        const QPoint pa = Pos(a), pb = Pos(b);
        game.firstSquare = a;
        game.currentSquare = b;

        // Both positions at every event pump of the exchange.
        QList<QPair<QPoint, QPoint>> seen;
        std::function<void()> record = [&] {
            seen.append({Pos(a), Pos(b)});
            At(0, record);
        };
        At(0, record);
        const qint64 start = UptimeMs();
        QVERIFY(AnimateSwap());
        const qint64 elapsed = UptimeMs() - start;
        ClearScheduled();

        QVERIFY2(elapsed >= 300 && elapsed < 330, qPrintable(QString::number(elapsed)));   // ten frames
        QList<QPair<QPoint, QPoint>> frames;
        // A frame can span several pumps, so consecutive equal samples are merged and one entry is
        // left for each distinct position.
        for (const auto& p : seen)
            if (frames.isEmpty() || frames.last() != p) frames.append(p);
        if (step.isNull()) {
            QCOMPARE(frames.size(), 1);
            QCOMPARE(frames.first(), qMakePair(pa, pb));
        } else {
            QCOMPARE(frames.size(), 10);
            // The first step is taken before the first pump, so the start position is never
            // recorded and frame k shows k + 1 steps. With 47 px the first square goes from 4 to
            // 40 and the second from 43 to 7; the last 7 px come after the final pump and show
            // only in the checks below.
            for (int k = 0; k < 10; ++k)
                QCOMPARE(frames.at(k), qMakePair(pa + step * (k + 1), pb - step * (k + 1)));
        }
        QCOMPARE(Pos(a), pb);
        QCOMPARE(Pos(b), pa);
        QCOMPARE(ControlWidth(a), 50);
        QCOMPARE(ControlHeight(b), 50);
        QCOMPARE(PairPoint(game.firstOrigin), pa);
        QCOMPARE(PairPoint(game.currentOrigin), pb);
        // swapStep holds magnitudes without direction, so a square moving left by 5 a frame still
        // gives 5.
        QCOMPARE(PairPoint(game.swapStep), QPoint(qAbs(step.x()), qAbs(step.y())));
        QVERIFY(game.firstSquare == a && game.currentSquare == b);

        // Still MainWindow's, and above every other square: current on top.
        QWidget* window = WidgetOf(MainWindow());
        QCOMPARE(WidgetOf(a)->parentWidget(), window);
        QCOMPARE(WidgetOf(b)->parentWidget(), window);
        // Qt keeps child widgets in stacking order with the topmost last, so the end of this list
        // shows what is drawn above everything else.
        QList<QWidget*> stack;
        for (QObject* child : window->children())
            if (child->isWidgetType()) stack.append(static_cast<QWidget*>(child));
        QVERIFY(stack.size() >= 2);
        QCOMPARE(stack.last(), WidgetOf(b));
        QCOMPARE(stack.at(stack.size() - 2), WidgetOf(a));
    }

    void flashPair_data() {
        QTest::addColumn<bool>("both");
        QTest::addColumn<bool>("secondGiven");
        QTest::newRow("first only, null second") << false << false;
        // A valid second square is passed here but must keep its colours, which shows that the
        // flag decides and not the reference.
        QTest::newRow("first only, second untouched") << false << true;
        QTest::newRow("both") << true << true;
    }

    void flashPair() {
        QFETCH(bool, both);
        QFETCH(bool, secondGiven);
        const SquareRef a = Square(1), b = Square(2), other = Square(3);
        const QList<quint32> beforeA = Colours(a), beforeB = Colours(b), beforeOther = Colours(other);
        // A caption that is neither the message nor the title shows that the flash ends by setting
        // kTitle instead of restoring what was there before.
        SetCaption(MainWindow(), QStringLiteral("别的消息"));
        QStringList captions;
        for (qint64 t : {100, 700, 1300}) At(t, [&] { captions << MainCaption(); });
        const qint64 start = UptimeMs();
        QVERIFY(FlashPair(a, QStringLiteral("01 + 02 = 3"), secondGiven ? b : SquareRef(), both));
        QVERIFY(UptimeMs() - start >= 9 * 210);
        QCOMPARE(captions, QStringList(3, QStringLiteral("01 + 02 = 3")));
        QCOMPARE(MainCaption(), kTitle);
        // The flash does not put the old colours back: the square is left looking different when
        // the call returns.
        QVERIFY(Colours(a) != beforeA);
        QCOMPARE(Colours(b) != beforeB, both);
        QCOMPARE(Colours(other), beforeOther);
        // Colours must fit in 24 bits, with nothing in the top byte.
        for (quint32 c : Colours(a) + Colours(b)) QVERIFY(c <= 0xFFFFFFu);
    }

    void effectEndsQuietlyWhenItsSquareGoes_data() {
        QTest::addColumn<QString>("effect");
        QTest::addColumn<qint64>("after");
        QTest::addColumn<int>("victim");    // 1 the first square, 2 the second
        // The time the undisturbed effect takes at least. Each row destroys its square before
        // this, so a return below it shows that the effect stopped early.
        QTest::addColumn<qint64>("fullMs");
        QTest::newRow("blink, first") << "blink" << qint64(600) << 1 << qint64(1530);
        QTest::newRow("blink, second") << "blink" << qint64(300) << 2 << qint64(1530);
        QTest::newRow("exchange, second") << "exchange" << qint64(45) << 2 << qint64(300);
        QTest::newRow("flash, first") << "flash" << qint64(300) << 1 << qint64(1890);
        QTest::newRow("flash of a pair, second") << "flash" << qint64(900) << 2 << qint64(1890);
    }

    void effectEndsQuietlyWhenItsSquareGoes() {
        QFETCH(QString, effect);
        QFETCH(qint64, after);
        QFETCH(int, victim);
        QFETCH(qint64, fullMs);
        game.firstSquare = Square(1);
        game.currentSquare = Square(4);
        // The survivor and its place are noted before the effect starts, so the later checks do
        // not depend on the game's references after one square is gone.
        const SquareRef survivor = victim == 1 ? game.currentSquare : game.firstSquare;
        const QPoint survivorAt = Pos(survivor);
        At(after, [victim] { Destroy(victim == 1 ? game.firstSquare : game.currentSquare); });
        const qint64 start = UptimeMs();
        bool ok = true;
        if (effect == QLatin1String("blink")) ok = BlinkPair();
        else if (effect == QLatin1String("exchange")) ok = AnimateSwap();
        else ok = FlashPair(game.firstSquare, QStringLiteral("x"), game.currentSquare, true);
        QVERIFY(!ok);
        QVERIFY(UptimeMs() - start < fullMs);
        QVERIFY(ControlExists(survivor));
        // The exchange is left out because its squares are already on their way when the victim
        // goes at 45 ms, so the survivor need not be where it began.
        if (effect != QLatin1String("exchange")) QCOMPARE(Pos(survivor), survivorAt);
    }
};

TQ_TEST_MAIN(EffectsTest)
#include "test_effects.moc"
