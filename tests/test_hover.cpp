// The hover highlight and right-clicks on the board, through the real
// squares and the window's own hit-testing.
#include "board/Board.h"
#include "board/Effects.h"
#include "board/GameState.h"
#include "support/GameDriver.h"
#include "support/TestSupport.h"
#include "ui/Runtime.h"

#include <QWindow>

namespace {

constexpr int kSelected = 1, kRaised = 2, kNormal = 3;

QString CueNames() {
    static const char* names[] = {"click", "swap", "refused", "removal", "victory", "cancel", "hover"};
    QStringList out;
    for (Cue c : PlayedCues()) out << QString::fromLatin1(names[int(c)]);
    return out.join(QLatin1Char(' '));
}

int Hovers() { return int(PlayedCues().count(Cue::Hover)); }
int Border(int number) { return BorderStyle(Square(number)); }

// The centre of the cell where square n stood at the start.
QPoint CellCentre(int number) { return QPoint(50 * ((number - 1) % 10) + 25, 50 * ((number - 1) / 10) + 25); }

// Moves the pointer over MainWindow's client area; the widget under it gets the move.
void MovePointerTo(QPoint clientPos) {
    QWidget* w = WidgetOf(MainWindow());
    QVERIFY(w && w->windowHandle());
    QTest::mouseMove(w->windowHandle(), clientPos);
    ProcessPendingEvents();
}

}  // namespace

class HoverTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { EndGame(); }

    void hoverAcrossARow_data() {
        QTest::addColumn<bool>("viaPointer");
        QTest::newRow("square events") << false;
        QTest::newRow("pointer over the window") << true;
    }

    void hoverAcrossARow() {
        QFETCH(bool, viaPointer);
        StartGame();
        ClearCues();
        for (int n = 41; n <= 50; ++n) {
            if (viaPointer) {
                MovePointerTo(CellCentre(n));
                MovePointerTo(CellCentre(n) + QPoint(7, -9));   // inside the same square
            } else {
                MoveMouseOver(n);
                MoveMouseOver(n);
            }
            QCOMPARE(Border(n), kRaised);
            for (int m = 1; m <= 100; ++m)
                if (m != n) QVERIFY2(Border(m) == kNormal, qPrintable(QString::number(m)));
            QCOMPARE(Hovers(), n - 40);
            // Only the border changes.
            QCOMPARE(GradientColour(Square(n), 1), kYellow);
        }
        QCOMPARE(CueNames(), QStringList(10, QStringLiteral("hover")).join(QLatin1Char(' ')));

        // Off the board into the steps box: the last square stays raised.
        MovePointerTo(QPoint(530, 250));
        QCOMPARE(Border(50), kRaised);
        QCOMPARE(Hovers(), 10);
        // Back onto it: it was never left as far as the highlight goes.
        MoveMouseOver(50);
        QCOMPARE(Hovers(), 10);
        QCOMPARE(Border(50), kRaised);
    }

    void selectedSquareAndItsNeighbour() {
        StartGame();
        ClickSquare(45);
        QCOMPARE(Border(45), kSelected);
        ClearCues();
        MoveMouseOver(45);   // onto the selected square: nothing
        QCOMPARE(Border(45), kSelected);
        QCOMPARE(Hovers(), 0);

        MoveMouseOver(46);
        QCOMPARE(Border(45), kNormal);   // loses its sunken border...
        QCOMPARE(GradientColour(Square(45), 1), kBlue);   // ...keeps its blue colours
        QCOMPARE(GradientColour(Square(45), 3), kBlue);
        QCOMPARE(Border(46), kRaised);
        QCOMPARE(Hovers(), 1);

        MoveMouseOver(45);
        QCOMPARE(Border(45), kNormal);
        QCOMPARE(Border(46), kNormal);
        QCOMPARE(Hovers(), 1);
        QCOMPARE(game.firstSelected, 1);

        // The selection still pairs: 45 + 46 removes "91".
        ClickSquare(46);
        QCOMPARE(game.totalMoves, 1);
        QVERIFY(Square(91).isNull());
    }

    void firstSquareOfLastPairStaysQuiet_data() {
        QTest::addColumn<bool>("cancelNext");
        QTest::newRow("new first square") << false;
        QTest::newRow("cancelled selection") << true;
    }

    void firstSquareOfLastPairStaysQuiet() {
        QFETCH(bool, cancelNext);
        StartGame();
        ClickSquare(45);
        ClickSquare(46);   // removes "91"; 45 was the first square
        ClearCues();
        for (int round = 0; round < 2; ++round) {
            MoveMouseOver(45);
            QCOMPARE(Border(45), kNormal);
            QCOMPARE(Hovers(), round);
            MoveMouseOver(46);
            QCOMPARE(Border(46), kRaised);
            QCOMPARE(Border(45), kNormal);
            QCOMPARE(Hovers(), round + 1);
        }
        ClearCues();
        ClickSquare(50);
        if (cancelNext) ClickSquare(50, Qt::RightButton);
        ClearCues();
        MoveMouseOver(45);
        QCOMPARE(Border(45), kRaised);
        QCOMPARE(Hovers(), 1);
        MoveMouseOver(50);
        // A pending first square is passed over; a cancelled one is highlighted.
        QCOMPARE(Border(50), cancelNext ? kRaised : kSelected);
        QCOMPARE(Hovers(), cancelNext ? 2 : 1);
    }

    void rightClickCancelsTheSelection() {
        StartGame();
        ClickSquare(33);
        QCOMPARE(Border(33), kSelected);
        ClearCues();
        ClickSquare(33, Qt::RightButton);
        QCOMPARE(CueNames(), QStringLiteral("cancel"));
        QCOMPARE(Border(33), kNormal);
        QCOMPARE(GradientColour(Square(33), 1), kYellow);
        QCOMPARE(GradientColour(Square(33), 3), kYellow);
        QCOMPARE(game.firstSelected, 0);
        QVERIFY(game.firstSquare.isNull());
        QVERIFY(OpenedMenus().isEmpty());

        // The next left click selects a new first square; nothing is swapped.
        ClickSquare(34);
        QCOMPARE(game.firstSelected, 1);
        QVERIFY(game.firstSquare == Square(34));
        QCOMPARE(Border(34), kSelected);
        QCOMPARE(EditText(StepsBox()), QString());
        QCOMPARE(game.totalMoves, 0);

        // A second right-click on it cancels again; a third finds nothing to cancel.
        ClickSquare(34, Qt::RightButton);
        QVERIFY(OpenedMenus().isEmpty());
        ClickSquare(34, Qt::RightButton);
        QCOMPARE(OpenedMenus().size(), 1);
        QCOMPARE(CueNames(), QStringLiteral("cancel click cancel"));
    }

    void rightClickOpensTheMenu_data() {
        QTest::addColumn<int>("selected");   // 0: nothing selected
        QTest::addColumn<int>("target");     // 0: the empty cell where "03" stood
        QTest::addColumn<bool>("viaPointer");
        QTest::newRow("square, nothing selected") << 0 << 34 << false;
        QTest::newRow("other square than the selected") << 33 << 34 << false;
        QTest::newRow("other square, by pointer") << 33 << 43 << true;
        QTest::newRow("background") << 0 << 0 << true;
        QTest::newRow("background, selection pending") << 33 << 0 << true;
    }

    void rightClickOpensTheMenu() {
        QFETCH(int, selected);
        QFETCH(int, target);
        QFETCH(bool, viaPointer);
        StartGame();
        ClickSquare(1);
        ClickSquare(2);   // "03" removed: its cell shows the window
        QVERIFY(Square(3).isNull());
        if (selected) ClickSquare(selected);
        ClearCues();
        if (viaPointer) ClickWindowAt(CellCentre(target ? target : 3), Qt::RightButton);
        else ClickSquare(target, Qt::RightButton);
        QCOMPARE(OpenedMenus().size(), 1);
        QVERIFY(!PlayedCues().contains(Cue::Cancel));
        QCOMPARE(game.firstSelected, selected ? 1 : 0);
        if (selected) QCOMPARE(Border(selected), kSelected);
    }

    void lockedHundredPassesRightClickToTheWindow() {
        StartGame();
        ClickSquare(100);
        ClickSquare(90);   // same column: 190 - 100 removes "90", locks "100"
        QVERIFY(Square(90).isNull());
        const SquareRef hundred = Square(100);
        QVERIFY(IsDisabled(hundred));
        QCOMPARE(ControlLeft(hundred), 450);
        QCOMPARE(ControlTop(hundred), 400);
        const QPoint over(475, 425);
        MoveMouseOver(99);
        ClearCues();

        MovePointerTo(over);
        MovePointerTo(over + QPoint(5, 5));
        QCOMPARE(BorderStyle(hundred), kNormal);
        QCOMPARE(Hovers(), 0);
        ClickWindowAt(over, Qt::LeftButton);
        QCOMPARE(game.firstSelected, 0);
        ClickWindowAt(over, Qt::RightButton);
        QCOMPARE(OpenedMenus().size(), 1);
        QVERIFY(PlayedCues().isEmpty());
        QCOMPARE(BorderStyle(hundred), kNormal);
    }

    void nothingWhileAMoveIsResolved() {
        StartGame();
        ClickSquare(1);
        ClickSquare(2);   // "03" removed: an empty cell for the background
        ClickSquare(11);
        ClearCues();
        bool ran = false;
        At(700, [&] {   // inside the blink of 11 and 12
            QCOMPARE(game.busy, 1);
            MoveMouseOver(15);
            MovePointerTo(CellCentre(16));
            ClickSquare(11, Qt::RightButton);   // the first square: no cancel
            ClickSquare(17, Qt::RightButton);   // another square: no menu
            QCOMPARE(Border(15), kNormal);
            QCOMPARE(Border(16), kNormal);
            QVERIFY(OpenedMenus().isEmpty());
            QCOMPARE(game.firstSelected, 1);
            // The window's own handler is not held off.
            ClickWindowAt(CellCentre(3), Qt::RightButton);
            QCOMPARE(OpenedMenus().size(), 1);
            ran = true;
        });
        ClickSquare(12);   // 11 + 12 removes "23"
        QVERIFY(ran);
        QCOMPARE(CueNames(), QStringLiteral("click swap removal"));
        QCOMPARE(game.totalMoves, 2);
        QCOMPARE(game.firstSelected, 0);
        QVERIFY(Square(23).isNull());

        // Afterwards hovering answers again.
        MoveMouseOver(15);
        QCOMPARE(Border(15), kRaised);
        QCOMPARE(Hovers(), 1);
    }

    void hoveredSquareRemovedOrReplaced() {
        StartGame();
        MoveMouseOver(3);
        ClickSquare(1);
        ClickSquare(2);   // removes the hovered "03"
        QVERIFY(Square(3).isNull());
        const int dead = DeadControlAccesses();
        ClearCues();
        MoveMouseOver(4);
        QCOMPARE(Border(4), kRaised);
        QCOMPARE(Hovers(), 1);
        NewGame();
        MoveMouseOver(4);   // a new square "04"
        QCOMPARE(Border(4), kRaised);
        QCOMPARE(Hovers(), 2);
        QCOMPARE(DeadControlAccesses(), dead);
    }
};

TQ_TEST_MAIN(HoverTest)
#include "test_hover.moc"
