// Playing from the keyboard: the cursor's moves over a board with holes, the
// click keys taking the mouse's own path, the focus between the steps box
// and the board, the focus mark, and the window's keys.
#include "board/Board.h"
#include "board/Effects.h"
#include "board/GameState.h"
#include "board/Keyboard.h"
#include "support/GameDriver.h"
#include "support/TestSupport.h"
#include "ui/Runtime.h"

#include <QWindow>

namespace {

const QString kRefused = QStringLiteral("两者不能对调。对调的范围是纵横方格（详细请右键查询规则）");

ControlRef BoardControl() { return NamedControl(Design::Main, QStringLiteral("棋盘")); }
QWidget* BoardWidget() { return WidgetOf(BoardControl()); }

void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QWidget* target = nullptr) {
    QWidget* w = target ? target : BoardWidget();
    QVERIFY(w);
    QTest::keyClick(w, key, modifiers);
}

void Keys(const QList<Qt::Key>& keys) {
    for (Qt::Key k : keys) Key(k);
}

QString CueNames() {
    static const char* names[] = {"click", "swap", "refused", "removal", "victory", "cancel", "hover"};
    QStringList out;
    for (Cue c : PlayedCues()) out << QString::fromLatin1(names[int(c)]);
    return out.join(QLatin1Char(' '));
}

// The caption of the square under the cursor ("" on an empty cell).
QString UnderCursor() {
    const SquareRef square = CursorSquare();
    return ControlExists(square) ? Caption(square) : QString();
}

// A grid from rows of '#' (a square) and '.' (a hole).
std::vector<bool> Grid(const QStringList& rows) {
    std::vector<bool> cells;
    for (const QString& row : rows)
        for (QChar c : row) cells.push_back(c == u'#');
    return cells;
}

// Black pixels of the focus mark's ring inside a square.
int MarkPixels(int number) {
    QWidget* w = WidgetOf(Square(number));
    if (!w) return -1;
    const QImage image = w->grab().toImage();
    int black = 0;
    for (int i = 4; i < image.width() - 4; ++i)
        for (QPoint p : {QPoint(i, 4), QPoint(i, 5), QPoint(4, i), QPoint(5, i)})
            if (qGray(image.pixel(p)) < 40) ++black;
    return black;
}

void FocusBoard() {
    QWidget* window = WidgetOf(MainWindow());
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QCOMPARE(QApplication::focusWidget(), WidgetOf(StepsBox()));   // the start-up focus
    Key(Qt::Key_Tab, Qt::NoModifier, WidgetOf(StepsBox()));
    QVERIFY(BoardWidget()->hasFocus());
}

}  // namespace

class KeyboardTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { EndGame(); }

    void cursorStepsOverHoles_data() {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("dRow");
        QTest::addColumn<int>("dColumn");
        QTest::addColumn<int>("to");
        const QStringList full{"####", "####", "####"};
        const QStringList holes{"#..#", "#.##", "....", "##.#"};
        QTest::newRow("right, neighbour") << full << 0 << 0 << 1 << 1;
        QTest::newRow("left at the edge stays (no wrap)") << full << 4 << 0 << -1 << 4;
        QTest::newRow("right at the edge stays (no wrap)") << full << 3 << 0 << 1 << 3;
        QTest::newRow("up at the top stays") << full << 2 << -1 << 0 << 2;
        QTest::newRow("down at the bottom stays") << full << 9 << 1 << 0 << 9;
        QTest::newRow("right over two holes") << holes << 0 << 0 << 1 << 3;
        QTest::newRow("left over two holes") << holes << 3 << 0 << -1 << 0;
        QTest::newRow("down over an empty row") << holes << 4 << 1 << 0 << 12;
        QTest::newRow("up over an empty row") << holes << 15 << -1 << 0 << 7;
        QTest::newRow("nothing further on: stays") << holes << 6 << -1 << 0 << 6;
        QTest::newRow("only holes below: stays") << holes << 13 << -1 << 0 << 13;
        QTest::newRow("from an empty cell, down") << holes << 1 << 1 << 0 << 13;
    }

    void cursorStepsOverHoles() {
        QFETCH(QStringList, rows);
        QFETCH(int, from);
        QFETCH(int, dRow);
        QFETCH(int, dColumn);
        QFETCH(int, to);
        QCOMPARE(CursorStep(Grid(rows), 4, from, dRow, dColumn), to);
    }

    void nearestSquare_data() {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("its own cell when a square stands there") << QStringList{"###", "###"} << 4 << 4;
        QTest::newRow("same row before the rows around") << QStringList{"###", "###", "###"} << 4 << 4;
        QTest::newRow("right before left") << QStringList{"###", "#.#", "###"} << 4 << 5;
        QTest::newRow("left when right is gone") << QStringList{"###", "#..", "###"} << 4 << 3;
        QTest::newRow("down before up") << QStringList{"###", "...", "###"} << 4 << 7;
        QTest::newRow("a diagonal before two cells away") << QStringList{".....", ".#...", ".....", "....#"} << 12 << 6;
        QTest::newRow("far corner") << QStringList{"#....", ".....", "....."} << 14 << 0;
        QTest::newRow("nothing left: stays") << QStringList{"...", "..."} << 4 << 4;
    }

    void nearestSquare() {
        QFETCH(QStringList, rows);
        QFETCH(int, from);
        QFETCH(int, to);
        QCOMPARE(NearestOccupied(Grid(rows), int(rows.first().size()), from), to);
    }

    // Space and Enter are the left click, Backspace the right click on the
    // selected square: the same cues, captions, steps and board.
    void keysPlayAsTheMouseDoes() {
        StartGame();
        FocusBoard();
        QCOMPARE(UnderCursor(), QStringLiteral("01"));
        ClearCues();
        Key(Qt::Key_Space);   // 01
        QCOMPARE(game.firstSelected, 1);
        QVERIFY(game.firstSquare == Square(1));
        QVERIFY(!MenuDisabled(MenuItem::Settle));   // the clock started as at a first click
        for (int i = 0; i < 9; ++i) Key(Qt::Key_Down);
        QCOMPARE(UnderCursor(), QStringLiteral("91"));
        Key(Qt::Key_Return);   // 01,91 removes 92
        QCOMPARE(EditText(StepsBox()), QStringLiteral("01,91\r\n"));
        QVERIFY(Square(92).isNull());
        QCOMPARE(CueNames(), QStringLiteral("click click swap removal"));
        QCOMPARE(MainCaption(), kTitle);
        // The cursor stays on its cell, where 01 now stands.
        QCOMPARE(UnderCursor(), QStringLiteral("01"));

        // A refused pair: 01 (bottom left) and 12.
        ClearCues();
        Key(Qt::Key_Space);
        Keys({Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up,
              Qt::Key_Right});
        QCOMPARE(UnderCursor(), QStringLiteral("12"));
        Key(Qt::Key_Space);
        QCOMPARE(MainCaption(), kRefused);
        QCOMPARE(CueNames(), QStringLiteral("click click refused"));
        QCOMPARE(game.firstSelected, 0);
        QCOMPARE(game.totalMoves, 1);

        // Backspace and Delete cancel a pending selection wherever the cursor
        // is; with none they do nothing (no menu).
        for (Qt::Key cancel : {Qt::Key_Backspace, Qt::Key_Delete}) {
            ClearCues();
            Key(Qt::Key_Space);
            QCOMPARE(BorderStyle(Square(12)), 1);
            Key(Qt::Key_Right);
            Key(cancel);
            QCOMPARE(CueNames(), QStringLiteral("click cancel"));
            QCOMPARE(game.firstSelected, 0);
            QVERIFY(game.firstSquare.isNull());
            QCOMPARE(GradientColour(Square(12), 1), kYellow);
            Key(cancel);
            QCOMPARE(CueNames(), QStringLiteral("click cancel"));
            QVERIFY(OpenedMenus().isEmpty());
            Key(Qt::Key_Left);
        }
        // Space on the selected square again: the designed message.
        Key(Qt::Key_Space);
        Key(Qt::Key_Space);
        QCOMPARE(ShownMessages().size(), 1);
        QCOMPARE(game.firstSelected, 1);
    }

    void lockedHundredIgnoresTheKeys() {
        StartGame();
        ClickSquare(100);
        ClickSquare(90);   // locks "100", which now stands in the cell of 90
        QVERIFY(IsDisabled(Square(100)));
        game.cursorCell = 89;
        FollowBoardCursor();
        QCOMPARE(UnderCursor(), QStringLiteral("100"));
        ClearCues();
        Key(Qt::Key_Space);
        Key(Qt::Key_Return);
        QVERIFY(PlayedCues().isEmpty());
        QCOMPARE(game.firstSelected, 0);
        QVERIFY(OpenedMenus().isEmpty());
    }

    void keysWhileAMoveIsResolvedAreIgnored() {
        StartGame();
        game.cursorCell = 20;   // 21
        FollowBoardCursor();
        ClickSquare(11);
        bool ran = false;
        At(700, [&] {   // inside the blink of 11 and 12
            QCOMPARE(game.busy, 1);
            ClearCues();
            Keys({Qt::Key_Space, Qt::Key_Right, Qt::Key_Backspace, Qt::Key_Return});
            QVERIFY(PlayedCues().isEmpty());
            QCOMPARE(UnderCursor(), QStringLiteral("21"));
            QCOMPARE(game.firstSelected, 1);
            // The menu keys are not held off, as the window's right click is not.
            Key(Qt::Key_F10, Qt::ShiftModifier);
            QCOMPARE(OpenedMenus().size(), 1);
            ran = true;
        });
        ClickSquare(12);
        QVERIFY(ran);
        QCOMPARE(game.totalMoves, 1);
        Key(Qt::Key_Right);
        QCOMPARE(UnderCursor(), QStringLiteral("22"));
    }

    void cursorAfterARemoval() {
        StartGame();
        game.cursorCell = 2;   // 03
        FollowBoardCursor();
        ClickSquare(1);
        ClickSquare(2);   // removes 03: the nearest square is its right neighbour
        QVERIFY(Square(3).isNull());
        QCOMPARE(UnderCursor(), QStringLiteral("04"));
        Key(Qt::Key_Left);   // over the hole
        QCOMPARE(UnderCursor(), QStringLiteral("01"));   // 01 and 02 swapped places
        Key(Qt::Key_Right);
        QCOMPARE(UnderCursor(), QStringLiteral("04"));
        // A new game fills the hole; the cursor keeps its cell.
        NewGame();
        QCOMPARE(UnderCursor(), QStringLiteral("04"));
    }

    void focusBetweenStepsBoxAndBoard() {
        StartGame();
        FocusBoard();
        QVERIFY(MarkPixels(1) > 20);
        QCOMPARE(MarkPixels(2), 0);
        Key(Qt::Key_Right);
        QVERIFY(MarkPixels(2) > 20);
        QCOMPARE(MarkPixels(1), 0);
        // On the selected look and after a swap brings another square to the cell.
        Key(Qt::Key_Space);
        QCOMPARE(GradientColour(Square(2), 1), kBlue);
        QVERIFY(MarkPixels(2) > 20);
        Key(Qt::Key_Right);
        Key(Qt::Key_Space);   // 02,03 removes 05: 03 now stands in the cursor's cell
        QCOMPARE(UnderCursor(), QStringLiteral("02"));
        QVERIFY(MarkPixels(2) > 20);
        QCOMPARE(MarkPixels(3), 0);

        // Tab goes back to the steps box, Shift+Tab to the board; the mark
        // shows only while the board has the focus.
        Key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), WidgetOf(StepsBox()));
        QCOMPARE(MarkPixels(2), 0);
        Key(Qt::Key_Backtab, Qt::ShiftModifier, WidgetOf(StepsBox()));
        QVERIFY(BoardWidget()->hasFocus());
        QVERIFY(MarkPixels(2) > 20);
        // Clicks do not take the focus from the board.
        ClickSquare(50);
        QVERIFY(BoardWidget()->hasFocus());
    }

    void windowKeys() {
        StartGame();
        FocusBoard();
        Key(Qt::Key_Right);
        Key(Qt::Key_F1);
        QCOMPARE(ShownMessages().size(), 1);
        QVERIFY(ShownMessages().first().text.startsWith(QStringLiteral("以纵横的方式")));
        Key(Qt::Key_Menu);
        Key(Qt::Key_F10, Qt::ShiftModifier);
        QCOMPARE(OpenedMenus().size(), 2);
        QVERIFY(OpenedMenus().first().contains(QStringLiteral("新游戏")));
        // F10 alone, digits and letters do nothing on the board.
        Keys({Qt::Key_F10, Qt::Key_5, Qt::Key_A, Qt::Key_Home, Qt::Key_PageDown});
        QCOMPARE(OpenedMenus().size(), 2);
        QCOMPARE(game.firstSelected, 0);
        QCOMPARE(ShownMessages().size(), 1);
        // The steps box keeps Ctrl+B; Esc from the board still ends the game.
        Key(Qt::Key_Escape);
        QVERIFY(!ControlExists(MainWindow()));
    }
};

TQ_TEST_MAIN(KeyboardTest)
#include "test_keyboard.moc"
