// The board on screen: layout, captions and tags, the control list, new game,
// the first start, the tray icon and Esc.
#include "app/Program.h"
#include "board/Board.h"
#include "board/GameState.h"
#include "support/GameDriver.h"
#include "support/TestSupport.h"
#include "ui/Runtime.h"
#include "ui/TestHooks.h"

#include <QKeyEvent>
#include <QSettings>
#include <QSystemTrayIcon>
#include <QTextEdit>
#include <QTimer>

// Checks the board through the game's own controls and its shared state in game: what a new board
// looks like, what a new game resets or leaves alone, when the rules are shown, and how Esc ends
// the program. A test starts with StartGame, changes the board or the settings store by hand where
// it needs a special state, and reads the result back; cleanup then ends the game. The last test
// runs the whole of StartProgram instead, so it has to clear the ending state first.
class BoardTest : public QObject {
    Q_OBJECT

    static int RulesShown() {
        // Counts the rules by the opening words of the message text, so a change to those words in
        // the game must be made here too.
        int n = 0;
        for (const ShownMessage& m : ShownMessages())
            if (m.text.startsWith(QStringLiteral("以纵横的方式"))) ++n;
        return n;
    }

    static void ForgetFirstStart() {
        // Organisation and application name have to match the game's own store, or the flag would
        // be removed from a store that the game does not read.
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tavmir软件"),
                           QStringLiteral("TavmirQuenda"));
        settings.remove(QStringLiteral("第一次启动"));
        // Writes the removal out now, so the game started next finds no value even through another
        // QSettings object.
        settings.sync();
    }

private Q_SLOTS:
    // Qt Test runs this after each test function and each data row, also when a check failed and
    // returned early.
    void cleanup() { EndGame(); }

    void layoutCaptionsAndTags() {
        StartGame();
        const ControlRef window = MainWindow();
        QCOMPARE(ClientWidth(window), 564);
        QCOMPARE(ClientHeight(window), 500);
        QCOMPARE(Caption(window), QStringLiteral("TavmirQuenda 2.0 - 数字角力游戏"));
        QCOMPARE(SquaresOnBoard(), 100);
        for (int n = 1; n <= 100; ++n) {
            const SquareRef s = Square(n);
            // Numbers run along the rows in cells of 50 pixels: 10 sits at left 450, top 0, and 11
            // begins the next row at left 0, top 50.
            QCOMPARE(ControlLeft(s), 50 * ((n - 1) % 10));
            QCOMPARE(ControlTop(s), 50 * ((n - 1) / 10));
            QCOMPARE(ControlWidth(s), 50);
            QCOMPARE(ControlHeight(s), 50);
            // Captions are padded to two digits while tags are not: square 7 shows 07 but carries
            // the tag 7.
            QCOMPARE(Caption(s), n < 10 ? QStringLiteral("0%1").arg(n) : QString::number(n));
            QCOMPARE(Tag(s), QString::number(n));
            QVERIFY(IsVisible(s));
            QVERIFY(!IsDisabled(s));
            QCOMPARE(BorderStyle(s), 3);
            QCOMPARE(GradientColour(s, 1), 65535u);
            QCOMPARE(GradientColour(s, 2), 16777215u);
            QCOMPARE(GradientColour(s, 3), 65535u);
        }
        const ControlRef steps = StepsBox();
        // The ten columns end at 500, and 500 + 64 gives the client width of 564 checked above.
        QCOMPARE(ControlLeft(steps), 500);
        QCOMPARE(ControlTop(steps), 0);
        QCOMPARE(ControlWidth(steps), 64);
        QCOMPARE(ControlHeight(steps), 500);
        QCOMPARE(EditText(steps), QString());
        // Centred on the screen, 15 px above the exact centre.
        QCOMPARE(ControlLeft(window), (ScreenWidth() - ControlWidth(window)) / 2);
        QCOMPARE(ControlTop(window), (ScreenHeight() - ControlHeight(window) - 30) / 2);
        // Fresh game state.
        QCOMPARE(game.swapsSinceHundred, 3);
        QCOMPARE(game.totalMoves + game.eliminatingMoves + game.removedCount + game.busy, 0);
        QCOMPARE(game.gameStartTime, 0);
        QVERIFY(MenuDisabled(MenuItem::Settle));
        QVERIFY(!MenuVisible(MenuItem::File));
    }

    void controlListOrderAndTemplate() {
        StartGame();
        const ControlList all = FindSquaresByNumber(1, 100);
        QCOMPARE(all.count(), 100);
        // The list comes in number order, so index 0 holds square 1 and index 99 holds square 100.
        for (int i = 0; i < all.count(); ++i) QCOMPARE(Tag(all.at(i)), QString::number(i + 1));
        // The template keeps its empty tag and stays hidden.
        const ControlRef templ = NamedControl(Design::Main, QStringLiteral("数"));
        QVERIFY(ControlExists(templ));
        QVERIFY(!IsVisible(templ));
        QCOMPARE(Tag(templ), QString());
        // Empty tags read as 0: the template and the steps box, never found from 1 up.
        QCOMPARE(FindSquaresByNumber(0, 0).count(), 2);
        // Both ends of the range count: 40, 41 and 42.
        QCOMPARE(FindSquaresByNumber(40, 42).count(), 3);
        QCOMPARE(FindSquaresByNumber(101, 200).count(), 0);
        // A removed number gives an empty list; the rest keep their order.
        Destroy(Square(41));
        QCOMPARE(FindSquaresByNumber(41, 41).count(), 0);
        const ControlList range = FindSquaresByNumber(40, 42);
        QCOMPARE(range.count(), 2);
        QCOMPARE(Tag(range.at(0)), QStringLiteral("40"));
        QCOMPARE(Tag(range.at(1)), QStringLiteral("42"));
        // A copy of the hidden template stays invisible until shown.
        const ControlRef copy = CopyControl(templ);
        QVERIFY(ControlExists(copy));
        QVERIFY(!IsVisible(copy));
        QCOMPARE(Caption(copy), QStringLiteral("99"));
        Destroy(copy);
        QVERIFY(!ControlExists(copy));
    }

    void newGameReplacesOnlyTheSquaresLeft() {
        StartGame();
        const SquareRef removed = Square(25);
        const SquareRef kept = Square(26);
        Destroy(removed);
        Destroy(Square(99));
        // The fields are set by hand to match a game in progress: two squares destroyed, two
        // removing moves among five, a running clock and a selected first square.
        game.removedCount = 2;
        game.totalMoves = 5;
        game.eliminatingMoves = 2;
        game.gameStartTime = 1234;
        game.swapsSinceHundred = 0;
        game.firstSelected = 1;
        game.firstSquare = kept;
        SetMenuDisabled(MenuItem::Settle, false);
        AppendText(StepsBox(), QStringLiteral("01,91\r\n"));
        MoveControl(MainWindow(), 3, 4);
        SetCaption(MainWindow(), QStringLiteral("x"));
        // Taken after the setup, so the comparison at the end covers what happens from NewGame on.
        const int deadBefore = DeadControlAccesses();

        NewGame();
        QCOMPARE(SquaresOnBoard(), 100);
        // A square that was still on the board is replaced as well, not reused for the new game.
        QVERIFY(!ControlExists(kept));
        QVERIFY(ControlExists(NamedControl(Design::Main, QStringLiteral("数"))));
        QCOMPARE(game.removedCount + game.totalMoves + game.eliminatingMoves, 0);
        QCOMPARE(game.gameStartTime, 0);
        QCOMPARE(game.swapsSinceHundred, 3);
        QVERIFY(MenuDisabled(MenuItem::Settle));
        QCOMPARE(EditText(StepsBox()), QString());
        QCOMPARE(MainCaption(), kTitle);
        QCOMPARE(ControlLeft(MainWindow()), (ScreenWidth() - ControlWidth(MainWindow())) / 2);
        // The pending selection survives, naming a square that is gone.
        QCOMPARE(game.firstSelected, 1);
        QVERIFY(game.firstSquare == kept);
        QCOMPARE(DeadControlAccesses(), deadBefore);
    }

    void newGameRunFromInsideNewGameLeavesOneBoard() {
        StartGame();
        bool nested = false;
        // The first event pump of the outer new game runs a whole second one.
        At(0, [&] {
            // The flag is set before the inner call, so if this callback ran again during it, it
            // would return at once.
            if (nested) return;
            nested = true;
            NewGame();
        });
        NewGame();
        QVERIFY(nested);
        QCOMPARE(SquaresOnBoard(), 100);
        // A total of 100 could still hide one number twice and another missing, so each number is
        // looked up by itself.
        for (int n = 1; n <= 100; ++n) QCOMPARE(FindSquaresByNumber(n, n).count(), 1);
    }

    void firstStart_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("rulesShown");
        // An invalid QVariant stands for no stored value. Of the values below, the text 假 alone
        // suppresses the rules; empty text, other text and a number all count as a first start.
        QTest::newRow("no value") << QVariant() << true;
        QTest::newRow("done") << QVariant(QStringLiteral("假")) << false;
        QTest::newRow("empty text") << QVariant(QString()) << true;
        QTest::newRow("other text") << QVariant(QStringLiteral("真")) << true;
        QTest::newRow("not text") << QVariant(7) << true;
    }

    void firstStart() {
        QFETCH(QVariant, stored);
        QFETCH(bool, rulesShown);
        ForgetFirstStart();
        if (stored.isValid()) WriteSettingValue(kSettingsRoot, kFirstStartPath, stored);
        StartGame(/*firstStartDone=*/false);
        QCOMPARE(RulesShown(), rulesShown ? 1 : 0);
        // Whatever was stored before, the flag reads 假 after the first game.
        QCOMPARE(ReadSettingText(kSettingsRoot, kFirstStartPath), QStringLiteral("假"));
        // Later new games show no rules once the flag is stored.
        NewGame();
        QCOMPARE(RulesShown(), rulesShown ? 1 : 0);
    }

    void unwritableStoreShowsRulesEveryTime() {
        // The settings folder's place is taken by a plain file: nothing can be written.
        const QString blocked = TestConfigDir() + QStringLiteral("/blocked");
        QFile file(blocked);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The path leads through a plain file, so QSettings can create neither the folder nor the
        // store in it.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, blocked + QStringLiteral("/sub"));
        StartGame(/*firstStartDone=*/false);
        QCOMPARE(SquaresOnBoard(), 100);
        QCOMPARE(RulesShown(), 1);
        NewGame();
        // The flag could not be stored, so the second new game counts as a first start again and
        // adds a second showing.
        QCOMPARE(RulesShown(), 2);
        // The path is global to the process; the tests that follow need the writable folder back.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, TestConfigDir());
    }

    void trayIconIsReplacedNotDuplicated() {
        StartGame();
        QWidget* window = WidgetOf(MainWindow());
        NewGame();
        NewGame();
        // The search covers the window's children, so this holds as long as the tray icon is
        // parented to the main window.
        const auto trays = window->findChildren<QSystemTrayIcon*>();
        QCOMPARE(trays.size(), 1);
        QCOMPARE(trays.first()->toolTip(), QStringLiteral("TavmirQuenda - 智力游戏"));
        QVERIFY(!trays.first()->icon().isNull());
    }

    void fatalErrorText() {
        QString shown;
        SetFatalErrorHook([&](const QString& text) {
            shown = text;
            // Throwing leaves the failing call at once, so control returns to the check below
            // instead of going on after the fatal error.
            throw std::runtime_error("fatal");
        });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, ControlList().at(0));
        // The hook refers to the local variable shown, so it must be gone before this function
        // returns.
        SetFatalErrorHook({});
        QCOMPARE(shown, QStringLiteral("运行时出错!\r\n\r\n错误代码：5\r\n\r\n错误信息：数据或数组类型不匹配\r\n"));
    }

    void escapeClosesFromWindowAndStepsBox_data() {
        QTest::addColumn<bool>("fromStepsBox");
        QTest::newRow("window") << false;
        QTest::newRow("steps box") << true;
    }

    void escapeClosesFromWindowAndStepsBox() {
        QFETCH(bool, fromStepsBox);
        StartGame();
        QWidget* target = WidgetOf(fromStepsBox ? StepsBox() : MainWindow());
        QTest::keyClick(target, Qt::Key_Escape);
        // Lets the close requested by the key press run to its end before the state is read.
        ProcessPendingEvents();
        QVERIFY(IsEnding());
        QVERIFY(!ControlExists(MainWindow()));
        // Looking for squares after the window is gone gives an empty list.
        QCOMPARE(FindSquaresByNumber(1, 100).count(), 0);
    }

    // Last: runs the whole entry sequence with its event loop.
    void escapeEndsTheProgramWithExitCodeZero() {
        ResetEnding();
        // With the flag stored, no rules box stands between the start and the key press.
        WriteSettingValue(kSettingsRoot, kFirstStartPath, kFirstStartDone);
        // The timer fires once events are processed inside StartProgram, and the steps box is
        // looked up then, not when the timer is set.
        QTimer::singleShot(0, [] { QTest::keyClick(WidgetOf(StepsBox()), Qt::Key_Escape); });
        QCOMPARE(StartProgram(), 0);
        QVERIFY(!ControlExists(MainWindow()));
    }
};

TQ_TEST_MAIN(BoardTest)
#include "test_board.moc"
