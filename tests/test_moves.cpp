// The rules of play through real clicks: selection, refused pairs, sums and
// removal, the "100" lock, the final pair, cues, and commands that run inside
// a move's waits.
#include "board/Board.h"
#include "board/Effects.h"
#include "board/GameState.h"
#include "board/Settlement.h"
#include "support/GameDriver.h"
#include "support/TestSupport.h"
#include "ui/Runtime.h"

namespace {

const QString kRefused = QStringLiteral("两者不能对调。对调的范围是纵横方格（详细请右键查询规则）");
const QString kAlreadySelected = QStringLiteral("您已选定了该目标，请选定其他目标！(右键取消该目标)");
const QString kVictoryLine = QStringLiteral("您已消去全部方格，获得了最终的胜利！！！");

// Virtual milliseconds after the second click: the blink runs to 1530, the
// exchange to 1830, the flash to 3720.
constexpr qint64 kInBlink = 700;
// Between the end of the blink at 1530 and the end of the exchange at 1830, so the squares are
// caught on their way.
constexpr qint64 kInExchange = 1650;
// Between 1830 and 3720: the squares have changed places, but the result square has not been
// removed yet.
constexpr qint64 kInFlash = 2500;

QPoint Pos(SquareRef s) { return {ControlLeft(s), ControlTop(s)}; }
// Starting place of a number: ten squares a row, 50 apart. Taking 1 off first keeps the tens at
// the end of their row: 10 lies at (450, 0) and 11 at (0, 50).
QPoint GridPos(int n) { return {50 * ((n - 1) % 10), 50 * ((n - 1) / 10)}; }

// Lets two squares trade places on the board before a move.
void SwapPlaces(int a, int b) {
    const SquareRef sa = Square(a), sb = Square(b);
    // Both places are read before either square moves; otherwise the second square would be sent
    // to the place it already has.
    const QPoint pa = Pos(sa), pb = Pos(sb);
    MoveControl(sa, pb.x(), pb.y());
    MoveControl(sb, pa.x(), pa.y());
}

// Border style and both gradient colours have to match, so a square left half restored after a
// move counts as neither normal nor selected.
bool LooksNormal(SquareRef s) {
    return BorderStyle(s) == 3 && GradientColour(s, 1) == kYellow && GradientColour(s, 3) == kYellow;
}
bool LooksSelected(SquareRef s) {
    return BorderStyle(s) == 1 && GradientColour(s, 1) == kBlue && GradientColour(s, 3) == kBlue;
}

QString CueNames() {
    // The value of a Cue is the index, so the names must stay in the order of its values.
    static const char* names[] = {"Click", "Swap", "Refused", "Removal", "Victory", "Cancel", "Hover"};
    QStringList out;
    for (Cue c : PlayedCues()) out << QString::fromLatin1(names[int(c)]);
    return out.join(u',');
}

// The second click returns when the move has run through its waits, so callers can check the
// outcome at once. Anything meant to happen during the move has to be scheduled before this call.
void Move(int a, int b) {
    ClickSquare(a);
    ClickSquare(b);
}

// Each number once, every square at its starting place, nothing counted.
void VerifyFreshBoard() {
    QCOMPARE(SquaresOnBoard(), 100);
    for (int n = 1; n <= 100; ++n) {
        // Together with the total of 100, one square for each number from 1 to 100 rules out
        // doubles and strays.
        QCOMPARE(FindSquaresByNumber(n, n).count(), 1);
        QCOMPARE(Pos(Square(n)), GridPos(n));
        QVERIFY(LooksNormal(Square(n)));
        QVERIFY(!IsDisabled(Square(n)));
    }
    QCOMPARE(game.totalMoves, 0);
    QCOMPARE(game.eliminatingMoves, 0);
    QCOMPARE(game.removedCount, 0);
    // Zero means that the clock has not started; the first click of the new game sets it.
    // game.firstSelected is not checked here, since a new game can leave it at 1.
    QCOMPARE(game.gameStartTime, 0);
    QCOMPARE(game.busy, 0);
    QVERIFY(MenuDisabled(MenuItem::Settle));
    QCOMPARE(EditText(StepsBox()), QString());
}

}  // namespace

// Plays moves by clicking squares on a virtual clock and then compares the shared game state, the
// controls, the steps box, the caption, the cues and the messages. Qt Test calls init() and
// cleanup() around each test and each data row, so every case starts from a new game. A move runs
// inside the second click, and callbacks set with At() before that click act or look during its
// waits. Tests that need a rare position build it with SwapPlaces and Destroy and set the counters
// by hand.
class MovesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { StartGame(); }
    void cleanup() { EndGame(); }   // also checks that no destroyed control was touched

    void firstClickSelectsAndStartsTheClock() {
        QVERIFY(MenuDisabled(MenuItem::Settle));
        // Read just before the click and compared exactly, so the click must stamp the start
        // without any wait before it.
        const qint64 now = UptimeMs();
        ClickSquare(1);
        QCOMPARE(game.gameStartTime, now);
        QVERIFY(!MenuDisabled(MenuItem::Settle));
        // This is a flag, not the number of the square: it is 1 as well after square 12 is
        // selected in a later test.
        QCOMPARE(game.firstSelected, 1);
        QCOMPARE(game.busy, 0);
        QVERIFY(game.firstSquare == Square(1));
        QVERIFY(LooksSelected(Square(1)));
        QCOMPARE(CueNames(), QStringLiteral("Click"));
        QCOMPARE(game.totalMoves, 0);
        QCOMPARE(EditText(StepsBox()), QString());
    }

    void validPair_data() {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QString>("line");
        QTest::newRow("row, three columns apart") << 1 << 4 << 5 << "01,04\r\n";
        QTest::newRow("column, first to last row") << 1 << 91 << 92 << "01,91\r\n";
        // The step line keeps the order of the clicks, "04,01", although the sum and the removed
        // square are the same as for 1 and 4.
        QTest::newRow("second left of the first") << 4 << 1 << 5 << "04,01\r\n";
    }

    void validPair() {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(int, removed);
        QFETCH(QString, line);
        const SquareRef a = Square(first), b = Square(second);
        const QPoint pa = Pos(a), pb = Pos(b);
        ClickSquare(first);
        const qint64 started = game.gameStartTime;
        // Lets time pass between the clicks, so a second click that stamped the start again would
        // show as a different value below.
        AdvanceVirtualClock(5000);
        ClickSquare(second);

        QCOMPARE(EditText(StepsBox()), line);
        QCOMPARE(Pos(a), pb);
        QCOMPARE(Pos(b), pa);
        QVERIFY(LooksNormal(a));
        QVERIFY(LooksNormal(b));
        QCOMPARE(FindSquaresByNumber(removed, removed).count(), 0);
        QCOMPARE(SquaresOnBoard(), 99);
        QCOMPARE(game.totalMoves, 1);
        QCOMPARE(game.eliminatingMoves, 1);
        QCOMPARE(game.removedCount, 1);
        QCOMPARE(game.busy, 0);
        QCOMPARE(game.firstSelected, 0);
        QCOMPARE(game.gameStartTime, started);   // only the first click starts it
        // One Click for each square, Swap for the exchange and Removal for the result square. A
        // pair that removes nothing lacks the last one.
        QCOMPARE(CueNames(), QStringLiteral("Click,Click,Swap,Removal"));
        QCOMPARE(MainCaption(), kTitle);
    }

    void rowsAndColumnsAreWhereTheSquaresStandNow() {
        // The top row now has 04 at x = 0 and 01 at x = 150. Square 14 stands at (150, 50), so it
        // shares a column with 01 and no longer with 04.
        Move(1, 4);   // 01 now stands in the fourth column, 04 in the first
        ClearCues();
        Move(4, 14);  // once one column, no longer
        QCOMPARE(MainCaption(), kRefused);
        QCOMPARE(game.totalMoves, 1);
        Move(1, 14);  // 1 + 14 removes 15
        QCOMPARE(game.totalMoves, 2);
        QCOMPARE(game.removedCount, 2);
        QCOMPARE(FindSquaresByNumber(15, 15).count(), 0);
        // The refused pair in between has left no line.
        QCOMPARE(EditText(StepsBox()), QStringLiteral("01,04\r\n01,14\r\n"));
    }

    void refusedPair_data() {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        // Square 1 is at (0, 0) and 12 at (50, 50): they touch at a corner but share neither row
        // nor column.
        QTest::newRow("diagonal neighbours") << 1 << 12;
        QTest::newRow("far corners") << 91 << 10;
    }

    void refusedPair() {
        QFETCH(int, first);
        QFETCH(int, second);
        const SquareRef a = Square(first), b = Square(second);
        const QPoint pa = Pos(a), pb = Pos(b);
        Move(first, second);
        QCOMPARE(MainCaption(), kRefused);
        QCOMPARE(CueNames(), QStringLiteral("Click,Click,Refused"));
        QVERIFY(LooksNormal(a));
        QVERIFY(LooksNormal(b));
        QCOMPARE(Pos(a), pa);
        QCOMPARE(Pos(b), pb);
        QCOMPARE(game.firstSelected, 0);
        QCOMPARE(game.busy, 0);
        QCOMPARE(game.totalMoves + game.eliminatingMoves + game.removedCount, 0);
        QCOMPARE(EditText(StepsBox()), QString());
        QCOMPARE(SquaresOnBoard(), 100);
        // The next click starts a new selection.
        ClickSquare(second);
        // The second square of the refused pair becomes the first of the next, which shows that
        // nothing of the old selection is left.
        QVERIFY(game.firstSquare == b);
        QVERIFY(LooksSelected(b));
    }

    void sums_data() {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<int>("align");    // square whose place the second takes first (0: none)
        QTest::addColumn<int>("gone");     // square removed beforehand (0: none)
        QTest::addColumn<int>("removed");  // 0: nothing removed
        QTest::addColumn<QString>("flashCaption");
        QTest::addColumn<QString>("finalCaption");
        // Square 99 takes the place of 02 to share the top row with 01. A sum of exactly 100 is
        // not reduced, so it removes square 100 itself.
        QTest::newRow("01 + 99 = 100") << 1 << 99 << 2 << 0 << 100 << "01 + 99 = 100" << kTitle;
        // Above 100 the sum loses 100: 125 becomes 25. Squares 57 and 68 start on a diagonal, so
        // 68 first changes places with 58, right beside 57.
        QTest::newRow("57 + 68 = 125(25)") << 57 << 68 << 58 << 0 << 25 << "57 + 68 = 125(25)" << kTitle;
        // Square 25 is destroyed beforehand. Without a removal there is no flash, so the callback
        // set for 2500 does not run and the caption it would note stays empty.
        QTest::newRow("result square gone")
            << 57 << 68 << 58 << 25 << 0 << QString()
            << QStringLiteral("57 + 68 = 125(25)(该结果数值对应的方格已经不存在)");
        // The sum 190 gives 90, which is one of the pair, so the square that has just moved is the
        // one removed. Square 100 stays and is locked.
        QTest::newRow("100 + 90 removes the 90 just moved")
            << 100 << 90 << 0 << 0 << 90 << "100 + 90 = 190(90)" << kTitle;
        QTest::newRow("90 + 100 locks the second") << 90 << 100 << 0 << 0 << 90 << "90 + 100 = 190(90)" << kTitle;
    }

    void sums() {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(int, align);
        QFETCH(int, gone);
        QFETCH(int, removed);
        QFETCH(QString, flashCaption);
        QFETCH(QString, finalCaption);
        if (align) SwapPlaces(second, align);
        if (gone) Destroy(Square(gone));
        // Counted after the preparations, so a square destroyed beforehand is not mistaken for one
        // removed by the move.
        const int before = SquaresOnBoard();
        const SquareRef a = Square(first), b = Square(second);
        const QPoint pa = Pos(a), pb = Pos(b);

        ClickSquare(first);
        QString seen;
        // Set before the second click because that click returns when the move is already over,
        // and the caption of the flash is gone by then.
        At(kInFlash, [&] { seen = MainCaption(); });
        ClickSquare(second);
        // Drops the callback if the move ended before its time, as it refers to locals of this
        // test.
        ClearScheduled();

        QCOMPARE(seen, flashCaption);
        QCOMPARE(MainCaption(), finalCaption);
        // The exchange counts as a move even when the result square is gone; the two counters
        // below rise with a removal alone.
        QCOMPARE(game.totalMoves, 1);
        QCOMPARE(game.removedCount, removed ? 1 : 0);
        QCOMPARE(game.eliminatingMoves, removed ? 1 : 0);
        QCOMPARE(game.busy, 0);
        QCOMPARE(game.firstSelected, 0);
        QCOMPARE(SquaresOnBoard(), before - (removed ? 1 : 0));
        if (removed) QCOMPARE(FindSquaresByNumber(removed, removed).count(), 0);
        // Either square of the pair may itself have been removed, as 90 is in two rows, so
        // existence is asked first.
        if (ControlExists(a)) QCOMPARE(Pos(a), pb);
        if (ControlExists(b)) QCOMPARE(Pos(b), pa);
        const bool hundredTookPart = first == 100 || second == 100;
        // Square 100 is locked if it was in the pair and something was removed. In the first row
        // it is the result and no longer exists, so there is nothing to ask.
        if (ControlExists(Square(100))) QCOMPARE(IsDisabled(Square(100)), hundredTookPart && removed != 0);
        QCOMPARE(CueNames(), removed ? QStringLiteral("Click,Click,Swap,Removal") : QStringLiteral("Click,Click,Swap"));
    }

    void hundredLockedForThreeRemovingSwaps() {
        Move(100, 90);
        const SquareRef hundred = Square(100);
        QVERIFY(IsDisabled(hundred));
        QVERIFY(game.lockedHundred == hundred);
        // The move that locks the square does not count towards its release.
        QCOMPARE(game.swapsSinceHundred, 0);
        // A locked square takes no clicks.
        ClearCues();
        ClickSquare(100);
        QCOMPARE(CueNames(), QString());
        QCOMPARE(game.firstSelected, 0);

        // The last two fields are the state expected after the step, not input to it.
        struct Step {
            int a, b;
            int swapsSince;
            bool locked;
        };
        const Step steps[] = {
            {1, 2, 1, true},    // 1 + 2 removes 3
            {1, 2, 1, true},    // 3 is gone: neither counts nor frees
            {4, 5, 2, true},    // removes 9
            {6, 7, 3, false},   // removes 13: the third frees "100"
        };
        for (const Step& s : steps) {
            Move(s.a, s.b);
            QCOMPARE(game.swapsSinceHundred, s.swapsSince);
            QCOMPARE(IsDisabled(hundred), s.locked);
        }
        // Removed are 90, 3, 9 and 13. The repeated 1 and 2 removed nothing but still count among
        // the five moves.
        QCOMPARE(game.removedCount, 4);
        QCOMPARE(game.totalMoves, 5);
        ClickSquare(100);
        QVERIFY(game.firstSquare == hundred);
        QVERIFY(LooksSelected(hundred));
    }

    void lockedHundredRemovedAsResultIsNotReleasedLater() {
        Move(100, 90);
        const SquareRef hundred = Square(100);
        QVERIFY(IsDisabled(hundred));
        // Brings 99 next to 01, so that their sum of exactly 100 hits the locked square.
        SwapPlaces(99, 2);
        Move(1, 99);   // 01 + 99 = 100 removes the locked square
        QVERIFY(!ControlExists(hundred));
        // The move that removes the locked square counts as a removing swap like any other, so two
        // more bring the count to 3.
        QCOMPARE(game.swapsSinceHundred, 1);
        Move(3, 4);    // removes 7
        Move(5, 6);    // removes 11; the release finds nothing to free
        QCOMPARE(game.swapsSinceHundred, 3);
        // These are 90, 100, 7 and 11.
        QCOMPARE(game.removedCount, 4);
        QCOMPARE(game.busy, 0);
    }

    void finalPairWinsAndStartsANewGame() {
        SwapPlaces(99, 2);   // 01 and 99 share the top row
        for (int n = 1; n <= 100; ++n)
            if (n != 1 && n != 99) Destroy(Square(n));
        // Destroy takes squares away without counting them, so the counters are set to match the
        // 98 that are gone. The move then makes 61 moves, 50 of them removing, and the final pair
        // itself brings the total to 100.
        game.removedCount = 98;
        game.totalMoves = 60;
        game.eliminatingMoves = 49;
        // Gives the steps box some text, so finding it empty at the end proves that the new game
        // cleared it.
        AppendText(StepsBox(), QStringLiteral("02,03\r\n"));

        ClickSquare(1);
        QString seen;
        At(kInFlash, [&] { seen = MainCaption(); });
        ClickSquare(99);
        ClearScheduled();

        QCOMPARE(seen, QStringLiteral("王者归来，横扫全军"));
        // Victory takes the place of the Removal cue.
        QCOMPARE(CueNames(), QStringLiteral("Click,Click,Swap,Victory"));
        QCOMPARE(ShownMessages().size(), 1);
        const QString report = ShownMessages().first().text;
        // The box shows each CR LF as a line break.
        QVERIFY2(report.startsWith(QStringLiteral("总共走了 61 步，其中消掉方格的有 50 步，您总共消去了 100 个方格，"
                                                  "台面还有 0 个方格。\n\n所用时间：")),
                 qPrintable(report));
        QVERIFY(report.endsWith(QStringLiteral("\n\n") + kVictoryLine));
        QCOMPARE(report.count(kVictoryLine), 1);
        // Checked separately, since VerifyFreshBoard does not look at the selection.
        QCOMPARE(game.firstSelected, 0);
        VerifyFreshBoard();
    }

    void ninetyEightRemovedWithAnotherSumGoesOn() {
        // Leaves 90 and 100, which share the last column.
        for (int n = 1; n <= 99; ++n)
            if (n != 90) Destroy(Square(n));
        // The same count as before the winning pair, so the count alone must not bring victory:
        // this sum gives 90, which is removed and leaves 100 alone and locked.
        game.removedCount = 98;
        Move(100, 90);   // 190 reduces to 90: the normal path
        QCOMPARE(SquaresOnBoard(), 1);
        QCOMPARE(game.removedCount, 99);
        QVERIFY(IsDisabled(Square(100)));
        QCOMPARE(ShownMessages().size(), 0);
        QCOMPARE(CueNames(), QStringLiteral("Click,Click,Swap,Removal"));
    }

    void clicksDuringBlinkAndExchangeAreIgnored() {
        ClickSquare(1);
        ClearCues();
        // The callbacks store what they see and the checks follow after the move: a QVERIFY inside
        // a lambda would leave just the lambda. Starting at false also exposes a callback that did
        // not run.
        bool inBlink = false, inExchange = false;
        At(kInBlink, [&] {
            // The game is busy, yet square 1 has not left its starting place.
            inBlink = game.busy == 1 && Pos(Square(1)) == GridPos(1);
            ClickSquare(50);
            ClickSquare(2);
        });
        At(kInExchange, [&] {
            // Square 1 travels from x = 0 to the place of 04 at x = 150, so a value strictly
            // between the two means that it is moving.
            inExchange = ControlLeft(Square(1)) > 0 && ControlLeft(Square(1)) < 150;
            ClickSquare(60);
        });
        ClickSquare(4);
        QVERIFY(inBlink);
        QVERIFY(inExchange);
        // The single Click belongs to square 4; the first was cleared above, and the clicks made
        // during the move add none.
        QCOMPARE(CueNames(), QStringLiteral("Click,Swap,Removal"));
        QVERIFY(LooksNormal(Square(50)));
        QVERIFY(LooksNormal(Square(2)));
        QVERIFY(LooksNormal(Square(60)));
        QCOMPARE(game.firstSelected, 0);
        QCOMPARE(game.totalMoves, 1);
        QCOMPARE(EditText(StepsBox()), QStringLiteral("01,04\r\n"));
    }

    void selectedSquareClickedAgainKeepsTheSelection() {
        ClickSquare(1);
        ClickSquare(1);
        QCOMPARE(ShownMessages().size(), 1);
        QCOMPARE(ShownMessages().first().text, kAlreadySelected);
        QCOMPARE(ShownMessages().first().buttons.size(), 1);
        // The second click on the square is heard although it changes nothing.
        QCOMPARE(CueNames(), QStringLiteral("Click,Click"));
        QCOMPARE(game.firstSelected, 1);
        QCOMPARE(game.busy, 0);
        QVERIFY(game.firstSquare == Square(1));
        QVERIFY(LooksSelected(Square(1)));
        // Completes the pair with the selection that was kept: 1 + 2 removes 3.
        ClickSquare(2);
        QCOMPARE(game.removedCount, 1);
        QCOMPARE(EditText(StepsBox()), QStringLiteral("01,02\r\n"));
    }

    void quietModeSilencesTheCues() {
        SetMenuChecked(MenuItem::QuietMode, true);
        Move(1, 2);     // removes 3
        // Square 4 is at (150, 0) and 15 at (200, 50), so the refusal would have its own cue if
        // the mode were off.
        Move(4, 15);    // refused
        QCOMPARE(game.removedCount, 1);
        QCOMPARE(MainCaption(), kRefused);
        QCOMPARE(CueNames(), QString());
        SetMenuChecked(MenuItem::QuietMode, false);
        ClickSquare(4);
        // Only the new click is listed, so cues silenced earlier are not played afterwards.
        QCOMPARE(CueNames(), QStringLiteral("Click"));
    }

    void commandInsideAWaitEndsTheMoveQuietly_data() {
        QTest::addColumn<qint64>("after");
        QTest::addColumn<bool>("settle");
        QTest::addColumn<bool>("finalPair");
        QTest::newRow("new game in the blink") << kInBlink << false << false;
        QTest::newRow("new game in the exchange") << kInExchange << false << false;
        QTest::newRow("new game in the flash") << kInFlash << false << false;
        QTest::newRow("settlement in the flash") << kInFlash << true << false;
        // The final pair ends by another path than a normal move, so its flash is interrupted
        // separately.
        QTest::newRow("new game in the final flash") << kInFlash << false << true;
    }

    void commandInsideAWaitEndsTheMoveQuietly() {
        QFETCH(qint64, after);
        QFETCH(bool, settle);
        QFETCH(bool, finalPair);
        int a = 1, b = 4;
        if (finalPair) {
            SwapPlaces(99, 2);
            // Takes away 98 squares and leaves 01 and 99, which the count of 98 set below has to
            // match.
            for (int n = 2; n <= 100; ++n)
                if (n != 99) Destroy(Square(n));
            game.removedCount = 98;
            b = 99;
        }
        ClickSquare(a);
        // Neither 0 nor 1, so a callback that did not run fails the check as well.
        int busyInside = -1;
        // The command runs while the second click is still waiting. When the wait ends, the move
        // finds its board replaced and must stop without touching the old squares.
        At(after, [&] {
            busyInside = game.busy;
            if (settle) SettleGame();
            else NewGame();
        });
        ClickSquare(b);
        QCOMPARE(busyInside, 1);
        // The interrupted move still has to give up its hold on the board, or the new game would
        // take no clicks.
        QCOMPARE(game.busy, 0);
        QCOMPARE(game.firstSelected, 0);
        QVERIFY(!PlayedCues().contains(Cue::Removal));
        QCOMPARE(MainCaption(), kTitle);
        if (settle) {
            QCOMPARE(ShownMessages().size(), 1);
            const QString report = ShownMessages().first().text;
            // By the middle of the flash the move is already counted, but its removal is not: 1
            // step, 0 removing, 100 squares left.
            QVERIFY2(report.startsWith(QStringLiteral("总共走了 1 步，其中消掉方格的有 0 步，您总共消去了 0 个方格，"
                                                      "台面还有 100 个方格。")),
                     qPrintable(report));
        } else {
            QCOMPARE(ShownMessages().size(), 0);
        }
        // Settling also ends in a new board, so both commands are held to the same state.
        VerifyFreshBoard();
        // The next game plays normally.
        ClearCues();
        Move(1, 2);
        QCOMPARE(game.removedCount, 1);
        QCOMPARE(CueNames(), QStringLiteral("Click,Click,Swap,Removal"));
    }

    void clickAfterNewGameWithAPendingSelectionSelectsAnew() {
        ClickSquare(1);
        const SquareRef old = game.firstSquare;
        NewGame();
        // A new game leaves the flag set although the selected square is gone, so the next click
        // has to notice that the remembered square no longer exists.
        QCOMPARE(game.firstSelected, 1);
        QVERIFY(!ControlExists(old));
        ClearCues();
        ClickSquare(12);   // diagonal to where 01 stood: no refusal, a new selection
        QCOMPARE(CueNames(), QStringLiteral("Click"));
        QCOMPARE(game.firstSelected, 1);
        QCOMPARE(game.busy, 0);
        // The new square replaces the stale reference, and the next click pairs with it as usual.
        QVERIFY(game.firstSquare == Square(12));
        QVERIFY(LooksSelected(Square(12)));
        QCOMPARE(MainCaption(), kTitle);
        ClickSquare(13);   // 12 + 13 removes 25
        QCOMPARE(game.totalMoves, 1);
        QCOMPARE(FindSquaresByNumber(25, 25).count(), 0);
    }
};

TQ_TEST_MAIN(MovesTest)
#include "test_moves.moc"
