// Demonstrations driven through their real entry points: the menu item, Ctrl+B
// in the steps box with a list on the clipboard, and the control window's
// buttons, all on the virtual clock.
#include "app/Commands.h"
#include "board/GameState.h"
#include "demo/Demo.h"
#include "demo/MoveList.h"
#include "support/GameDriver.h"
#include "support/TestSupport.h"
#include "ui/Runtime.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <cmath>

namespace {

// Plays move lists through the game's demonstration and checks the messages, the recorded steps,
// the sound cues and the state left behind. A replay runs inside the call that starts it and
// returns when it has ended, so whatever should happen meanwhile is arranged first: timed actions
// with At, and answers to message boxes in their queue. StartDemoGame prepares a board and counts
// the control windows, and VerifyIdle checks that no replay is left over. Steps are read while the
// report is open, because the new game that follows empties the box.
const QString kBuiltInItem = QStringLiteral("1、作者：tamblo - 步数：111步 - 亮点：91配对 - 录入时间：2010年9月1日");
// This text and the two after it are compared in full, so they have to match the game's wording to
// the last character.
const QString kAlreadyRunning = QStringLiteral("当前正在演示中，请先终止当前演示再开始新的演示！");
const QString kMoveUnderWay = QStringLiteral("当前这一步尚未完成，请稍候再开始演示！");
const QString kAlreadySelected = QStringLiteral("您已选定了该目标，请选定其他目标！(右键取消该目标)");
// Reports and OtherMessages use this beginning to tell the report on a game from the other message
// boxes.
const QString kReportStart = QStringLiteral("总共走了 ");
const QString kVictory = QStringLiteral("您已消去全部方格，获得了最终的胜利！！！");
// These are the names by which NamedControl finds the buttons, not their captions; the caption of
// the pause button changes while the replay is held.
const QString kPauseButton = QStringLiteral("按钮暂停演示");
const QString kStopButton = QStringLiteral("按钮终止演示");
const QString kExitButton = QStringLiteral("按钮退出程序");

// The question about a line with a number outside 1 to 100. It has CR LF as the game writes it, so
// it goes through AsShown before it is compared with a shown text.
QString OutOfRange(int line, const QString& text) {
    return QStringLiteral("第 %1 步出错(数字超出范围，最小值 1；最大值 100)：%2\r\n\r\n"
                          "请问是否继续自动演示？(继续则忽略此步)").arg(line).arg(text);
}

// The question about a line whose numbers are in range but name a square that has been removed.
QString Missing(int line, const QString& text) {
    return QStringLiteral("第 %1 步出错(数字不存在)：%2\r\n\r\n请问是否继续自动演示？(继续则忽略此步)")
        .arg(line).arg(text);
}

// Message boxes show CR LF as a plain line feed.
QString AsShown(QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

// Gives the beginning of a report, for startsWith; more text follows the two counts.
QString Report(int moves, int removing) {
    return QStringLiteral("总共走了 %1 步，其中消掉方格的有 %2 步").arg(moves).arg(removing);
}

// Null while no control window is loaded, which VerifyIdle and the exit test rely on.
ControlRef DemoWindow() { return LoadedWindow(Design::DemoControl); }

// A missing button fails the test, but the check returns from this helper alone and the caller
// goes on. The same holds for the check in Act.
void ClickButton(const QString& name) {
    QWidget* w = WidgetOf(NamedControl(Design::DemoControl, name));
    QVERIFY2(w, qPrintable(name + QStringLiteral(" is not there")));
    QTest::mouseClick(w, Qt::LeftButton);
}

void StartFromMenu() {
    // The choice has to be queued before the menu is opened, since the open menu takes it from
    // there.
    QueueMenuChoice(kBuiltInItem);
    ShowFileMenu();
}

void PressInStepsBox(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(WidgetOf(StepsBox()), key, modifiers);
}

// Returns after the replay has ended or has been refused. Actions and answers meant for the replay
// must be in place before this call.
void ReplayClipboard(const QString& list) {
    QGuiApplication::clipboard()->setText(list);
    PressInStepsBox(Qt::Key_B, Qt::ControlModifier);
}

// Carries out an action named in a data row. The menu and ctrlb actions try to start another
// replay; ctrlb uses whatever list is still on the clipboard.
void Act(const QString& what) {
    if (what == QStringLiteral("pause")) ClickButton(kPauseButton);
    else if (what == QStringLiteral("stop")) ClickButton(kStopButton);
    else if (what == QStringLiteral("exit")) ClickButton(kExitButton);
    else if (what == QStringLiteral("menu")) StartFromMenu();
    else if (what == QStringLiteral("ctrlb")) PressInStepsBox(Qt::Key_B, Qt::ControlModifier);
    else QFAIL(qPrintable(QStringLiteral("unknown action ") + what));
}

// "300 pause" acts at 300 ms from now; "box pause" acts while the first
// message box is open. Returns the latter's action.
QString ScheduleActions(const QStringList& actions) {
    // The action for a box is handed back because it has to be tied to the answer of the first
    // message, which the caller queues. With several box entries the last one would win.
    QString inBox;
    for (const QString& a : actions) {
        const QStringList parts = a.split(u' ');
        if (parts[0] == QStringLiteral("box")) inBox = parts[1];
        else At(parts[0].toInt(), [what = parts[1]] { Act(what); });
    }
    return inBox;
}

// The steps box's record of a list's lines: captions of at least two digits.
QString StepsOf(const QStringList& lines) {
    // Builds the expected text from the list itself: 1,91 becomes 01,91 and a CR LF, while 100
    // keeps its three digits.
    QString steps;
    for (const QString& line : lines) {
        const MoveLine m = ParseMoveLine(line);
        steps += QStringLiteral("%1,%2\r\n")
                     .arg(m.first, 2, 10, QLatin1Char('0'))
                     .arg(m.second, 2, 10, QLatin1Char('0'));
    }
    return steps;
}

QStringList Reports() {
    QStringList reports;
    for (const ShownMessage& m : ShownMessages())
        if (m.text.startsWith(kReportStart)) reports << m.text;
    return reports;
}

// The counterpart of Reports: together the two cover all the messages shown, each in the order of
// appearance.
QStringList OtherMessages() {
    QStringList texts;
    for (const ShownMessage& m : ShownMessages())
        if (!m.text.startsWith(kReportStart)) texts << m.text;
    return texts;
}

}  // namespace

// windowsShown belongs to the fixture because the handler installed by StartDemoGame goes on
// counting while a test runs; a second start refused by the game must leave it at 1.
class DemoTest : public QObject {
    Q_OBJECT

    int windowsShown = 0;

    // Counts the control windows that were visible once created.
    void StartDemoGame() {
        StartGame();
        windowsShown = 0;
        // A reference, so the assignment below changes the handler in the design itself and takes
        // effect for control windows created from then on.
        Handlers& h = DesignHandlers(Design::DemoControl);
        // Kept as a copy, because the handler is replaced in place and its former code still has
        // to run.
        const auto original = h.created;
        h.created = [this, original] {
            // The former handler goes first, so the visibility tested next is the one it leaves
            // behind.
            if (original) original();
            if (IsVisible(DemoWindow())) ++windowsShown;
        };
    }

    // The two states must be zero as soon as the replay returns, while the window is given one
    // round of events to disappear. Checking the states after the pump would hide a late reset.
    static void VerifyIdle() {
        QCOMPARE(game.demoState, 0);
        QCOMPARE(game.demoActive, 0);
        ProcessPendingEvents();
        QVERIFY(DemoWindow().isNull());
    }

private Q_SLOTS:
    void cleanup() {
        // Quiet mode is switched off so that it cannot silence the next test. The menu exists only
        // with the main window, which the exit tests have already closed.
        if (ControlExists(MainWindow())) SetMenuChecked(MenuItem::QuietMode, false);
        EndGame();
    }

    void builtInSolutionWins_data() {
        QTest::addColumn<bool>("removeFirst");
        QTest::addColumn<bool>("fromMenu");
        QTest::addColumn<QString>("after");   // lines after the winning line
        QTest::addColumn<bool>("quiet");
        // The rows cover both entry points, a game already under way that the replay has to
        // replace, and lines that follow the winning one and must have no effect.
        QTest::newRow("menu, fresh board") << false << true << QString() << false;
        QTest::newRow("menu, after squares were removed") << true << true << QString() << false;
        QTest::newRow("lines after the win, quiet mode") << false << false << QStringLiteral("\r\n1,2\r\n0,5") << true;
    }

    void builtInSolutionWins() {
        QFETCH(bool, removeFirst);
        QFETCH(bool, fromMenu);
        QFETCH(QString, after);
        QFETCH(bool, quiet);
        StartDemoGame();
        if (removeFirst) {
            // 1 and 91 remove 92, then 2 and 12 remove 14, which gives the two removed squares
            // checked below.
            ClickSquare(1);
            ClickSquare(91);
            ClickSquare(2);
            ClickSquare(12);
            QCOMPARE(game.removedCount, 2);
        }
        // Messages and cues of the moves above are dropped, so the counts below belong to the
        // replay.
        ShownMessages().clear();
        ClearCues();
        SetMenuChecked(MenuItem::QuietMode, quiet);
        QString stepsAtReport;
        bool windowAtReport = false;
        // Reads the steps and the window while the victory report is open; afterwards the new game
        // has emptied the steps box.
        QueueMessageAnswer(QStringLiteral("确定"), [&] {
            stepsAtReport = EditText(StepsBox());
            windowAtReport = IsVisible(DemoWindow());
        });

        if (fromMenu) StartFromMenu();
        else RunDemonstration(BuiltInSolution() + after);

        // One report only: the victory's, none for an abandoned game.
        QCOMPARE(ShownMessages().size(), 1);
        const QString report = ShownMessages().first().text;
        // 111 moves, 99 of them removing, and 100 squares gone: the same figures for all rows,
        // since the replay starts on a full board.
        const QString counts = Report(111, 99) + QStringLiteral("，您总共消去了 100 个方格，台面还有 0 个方格。");
        QVERIFY2(report.startsWith(counts), qPrintable(report));
        QVERIFY(report.endsWith(kVictory));
        // All 111 lines of the list were recorded, and none of those after the win.
        QCOMPARE(stepsAtReport, StepsOf(MoveListLines(BuiltInSolution())));
        QVERIFY(windowAtReport);
        QCOMPARE(windowsShown, 1);
        VerifyIdle();
        // A new board, untouched by the lines after the win.
        QCOMPARE(SquaresOnBoard(), 100);
        // The lines after the win would have left moves on the new board if the replay had gone
        // on.
        QCOMPARE(game.removedCount + game.totalMoves, 0);
        QCOMPARE(game.gameStartTime, 0);
        QCOMPARE(EditText(StepsBox()), QString());
        // Quiet mode leaves the victory cue and drops the swaps. Without it each of the 111 moves
        // gives one swap cue, and the replayed clicks and removals give none of their own.
        if (quiet) {
            QCOMPARE(PlayedCues(), QList<Cue>{Cue::Victory});
        } else {
            QCOMPARE(PlayedCues().count(Cue::Swap), 111);
            QCOMPARE(PlayedCues().count(Cue::Victory), 1);
            QCOMPARE(PlayedCues().count(Cue::Click) + PlayedCues().count(Cue::Removal), 0);
        }
    }

    void controlWindowPlacementAndFrameClose_data() {
        QTest::addColumn<bool>("move");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("fromBottom");   // MainWindow's top above the screen's bottom
        QTest::addColumn<int>("width");        // 0: as built
        // The first row leaves the main window where it was built, so its zeros are not used.
        QTest::newRow("as built") << false << 0 << 0 << 0;
        // (600 - demo width) is odd: the half is dropped, not rounded.
        QTest::newRow("odd width difference") << true << 40 << 600 << 600;
        QTest::newRow("near the bottom") << true << 10 << 100 << 0;
    }

    void controlWindowPlacementAndFrameClose() {
        QFETCH(bool, move);
        QFETCH(int, left);
        QFETCH(int, fromBottom);
        QFETCH(int, width);
        StartDemoGame();
        if (move) {
            // The top is measured up from the bottom edge of the screen, which makes the rows
            // independent of the screen's height. A width of 0 is passed on as kKeep and leaves
            // the width alone.
            MoveControl(MainWindow(), left, ScreenHeight() - fromBottom, width ? width : kKeep);
            // Lets the move take effect before the position is read for the comparison.
            ProcessPendingEvents();
        }
        const ControlRef mw = MainWindow();
        const int mainLeft = ControlLeft(mw), mainTop = ControlTop(mw);
        const int mainWidth = ControlWidth(mw), mainHeight = ControlHeight(mw);
        int demoLeft = 0, demoTop = 0, demoWidth = 0;
        // The starting values are the opposite of what is expected, so the test fails if the
        // callback at 300 ms is not reached.
        bool visible = false, closed = true, stillShown = false;
        QString caption;
        At(300, [&] {
            const ControlRef w = DemoWindow();
            demoLeft = ControlLeft(w);
            demoTop = ControlTop(w);
            demoWidth = ControlWidth(w);
            visible = WidgetOf(w)->isVisible();
            caption = Caption(NamedControl(Design::DemoControl, kPauseButton));
            // close returns false when the window refuses the request. The events are processed
            // after it, so that a delayed closing would show as well.
            closed = WidgetOf(w)->close();
            ProcessPendingEvents();
            stillShown = ControlExists(w) && IsVisible(w);
        });
        ReplayClipboard(QStringLiteral("1,91"));
        QVERIFY(visible);
        QCOMPARE(caption, QStringLiteral("暂停演示"));
        // The fraction is dropped from the whole sum: left 40 and a difference of 301 give 190.5
        // and so 190, where rounding would give 191.
        QCOMPARE(demoLeft, int(std::trunc(mainLeft + (mainWidth - demoWidth) / 2.0)));
        // The window goes directly below the main one without being moved back onto the screen: in
        // the last row the main window starts 100 pixels above the bottom and is at least 500
        // high.
        QCOMPARE(demoTop, mainTop + mainHeight);
        QVERIFY(!closed);
        QVERIFY(stillShown);
        QCOMPARE(Reports().size(), 1);
        VerifyIdle();
    }

    void pauseHoldsTheReplayUntilContinue() {
        StartDemoGame();
        struct {
            // No count or state is -1, so a value that was not recorded cannot pass for a real
            // one.
            int movesAtPress = -1, stateAfterPress = -1, movesHeld = -1, stateHeld = -1, stateAfterContinue = -1;
            QString captionAfterPress, stepsHeld, captionAfterContinue;
        } s;
        At(300, [&] {
            // At 300 ms the first line is still being played and its move is not counted yet,
            // which is why 0 is expected here and 1 later.
            s.movesAtPress = game.totalMoves;
            ClickButton(kPauseButton);
            s.captionAfterPress = Caption(NamedControl(Design::DemoControl, kPauseButton));
            s.stateAfterPress = game.demoState;
            // Long after the first line's swap: still held.
            At(10000, [&] {
                s.movesHeld = game.totalMoves;
                s.stateHeld = game.demoState;
                s.stepsHeld = EditText(StepsBox());
                // The same button continues the replay; its caption and the state show which of
                // the two a press will do.
                ClickButton(kPauseButton);
                s.captionAfterContinue = Caption(NamedControl(Design::DemoControl, kPauseButton));
                s.stateAfterContinue = game.demoState;
            });
        });
        QString stepsAtReport;
        QueueMessageAnswer(QStringLiteral("确定"), [&] { stepsAtReport = EditText(StepsBox()); });
        // 1 and 91 remove 92. Then 91, now in the top left corner, swaps with 11 below it and
        // removes 2, and from there it is next to 12 and removes 3: three moves, three squares.
        ReplayClipboard(QStringLiteral("1,91\r\n91,11\r\n91,12"));

        QCOMPARE(s.movesAtPress, 0);
        QCOMPARE(s.captionAfterPress, QStringLiteral("继续演示"));
        // The state is 2 while the replay is held, 1 while it runs and 0 when there is none.
        QCOMPARE(s.stateAfterPress, 2);
        QCOMPARE(s.movesHeld, 1);   // the line under way was completed
        QCOMPARE(s.stepsHeld, QStringLiteral("01,91\r\n"));
        QCOMPARE(s.stateHeld, 2);
        QCOMPARE(s.captionAfterContinue, QStringLiteral("暂停演示"));
        QCOMPARE(s.stateAfterContinue, 1);
        // Holding the replay lost no line and repeated none.
        QCOMPARE(stepsAtReport, QStringLiteral("01,91\r\n91,11\r\n91,12\r\n"));
        QCOMPARE(Reports().size(), 1);
        QVERIFY(Reports().first().startsWith(Report(3, 3)));
        VerifyIdle();
    }

    // What a list, the answers to the driver's questions and the buttons or
    // second starts pressed meanwhile lead to.
    void replayOutcome_data() {
        QTest::addColumn<int>("playerFirst");      // square the player selects before; 0 none
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("answer");       // to every question
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QStringList>("messages");  // all but the report, in order
        QTest::addColumn<QString>("report");       // its start; empty: no report
        QTest::addColumn<QString>("steps");        // the replayed game's steps box

        const QString yes = QStringLiteral("是"), no = QStringLiteral("否");
        // 1 and 12 lie diagonally, so the pair is refused without a question. The six refused
        // lines still count in the numbering, which makes the bad line number 7, but not in the
        // moves of the report.
        const QString refused6 = QStringLiteral("1,12\r\n").repeated(6);
        const QStringList none;

        // Questions.
        QTest::newRow("out of range, yes") << 0 << refused6 + QStringLiteral("0,5\r\n1,91") << yes << none
                                           << QStringList{OutOfRange(7, QStringLiteral("0,5"))} << Report(1, 1)
                                           << QStringLiteral("01,91\r\n");
        // Ending a replay that has removed nothing gives no report and no new game.
        QTest::newRow("out of range, no, nothing removed")
            << 0 << refused6 + QStringLiteral("0,5\r\n1,91") << no << none
            << QStringList{OutOfRange(7, QStringLiteral("0,5"))} << QString() << QString();
        // After a removal the same answer ends the game with a report; 91,11 is not played.
        QTest::newRow("out of range, no, after a removal")
            << 0 << QStringLiteral("1,91\r\n5,101\r\n91,11") << no << none
            << QStringList{OutOfRange(2, QStringLiteral("5,101"))} << Report(1, 1) << QStringLiteral("01,91\r\n");
        // A line with one number is treated as out of range, not as a line of its own kind.
        QTest::newRow("lone number") << 0 << QStringLiteral("1,91\r\n5\r\n91,11") << yes << none
                                     << QStringList{OutOfRange(2, QStringLiteral("5"))} << Report(2, 2)
                                     << QStringLiteral("01,91\r\n91,11\r\n");
        // 92 was removed by the first line, since 1 + 91 = 92.
        QTest::newRow("missing first, yes") << 0 << QStringLiteral("1,91\r\n92,5\r\n91,11") << yes << none
                                            << QStringList{Missing(2, QStringLiteral("92,5"))} << Report(2, 2)
                                            << QStringLiteral("01,91\r\n91,11\r\n");
        // The first square is not clicked when the second is missing.
        QTest::newRow("missing second, yes") << 0 << QStringLiteral("1,91\r\n5,92\r\n91,11") << yes << none
                                             << QStringList{Missing(2, QStringLiteral("5,92"))} << Report(2, 2)
                                             << QStringLiteral("01,91\r\n91,11\r\n");
        QTest::newRow("missing, no") << 0 << QStringLiteral("1,91\r\n92,5\r\n91,11") << no << none
                                     << QStringList{Missing(2, QStringLiteral("92,5"))} << Report(1, 1)
                                     << QStringLiteral("01,91\r\n");
        QTest::newRow("two final CR LF") << 0 << QStringLiteral("1,91\r\n91,11\r\n\r\n") << yes << none
                                         << QStringList{OutOfRange(3, QString())} << Report(2, 2)
                                         << QStringLiteral("01,91\r\n91,11\r\n");
        QTest::newRow("leading CR LF") << 0 << QStringLiteral("\r\n1,91") << yes << none
                                       << QStringList{OutOfRange(1, QString())} << Report(1, 1)
                                       << QStringLiteral("01,91\r\n");
        // Long lines are quoted in part, so the box keeps its buttons on screen.
        const QString hundred = QStringLiteral("0,") + QString(98, u'7');
        // 0 and the comma with 98 sevens make exactly 100 characters, the longest line quoted
        // without a cut.
        QTest::newRow("100 characters: quoted whole")
            << 0 << hundred + QStringLiteral("\r\n1,91") << yes << none << QStringList{OutOfRange(1, hundred)}
            << Report(1, 1) << QStringLiteral("01,91\r\n");
        // The same 100 characters with 2097152 more sevens behind them: the quotation stops after
        // the first 100 and adds the sign for the omission.
        QTest::newRow("2 MB line: its first 100 characters and …")
            << 0 << hundred + QString(1 << 21, u'7') + QStringLiteral("\r\n1,91") << yes << none
            << QStringList{OutOfRange(1, hundred + QChar(0x2026))} << Report(1, 1) << QStringLiteral("01,91\r\n");
        // Lists that need no question.
        QTest::newRow("final CR LF") << 0 << QStringLiteral("1,91\r\n91,11\r\n") << yes << none << none
                                     << Report(2, 2) << QStringLiteral("01,91\r\n91,11\r\n");
        QTest::newRow("LF line ends") << 0 << QStringLiteral("1,91\n91,11\n") << yes << none << none
                                      << Report(2, 2) << QStringLiteral("01,91\r\n91,11\r\n");
        // The fraction is dropped, so 100.7 means square 100, and its sum with 90 is 190, which
        // removes 90. The full-width line is 91 and 11, whose sum of 102 removes 2.
        QTest::newRow("decimal and full-width") << 0 << QStringLiteral("100.7,90\r\n９１,１１") << yes << none
                                                << none << Report(2, 2) << QStringLiteral("100,90\r\n91,11\r\n");
        // 5,5: the second click is the selected square again; 15 completes the pair.
        QTest::newRow("same square twice") << 0 << QStringLiteral("5,5\r\n15,25") << yes << none
                                           << QStringList{kAlreadySelected} << Report(1, 1)
                                           << QStringLiteral("05,15\r\n");
        // The replay takes over the square that the player has selected: 91 completes the pair
        // with 1, and 11 is left waiting for a second square.
        QTest::newRow("player's pending first square") << 1 << QStringLiteral("91,11") << yes << none << none
                                                       << Report(1, 1) << QStringLiteral("01,91\r\n");

        // The control window's buttons.
        const QString three = QStringLiteral("1,91\r\n91,11\r\n91,12");
        const QString two = QStringLiteral("1,91\r\n91,11");
        // The pause at 300 ms lets the first line finish, and the stop at 3000 ms ends the hold
        // without playing the second.
        QTest::newRow("stop while paused") << 0 << three << yes << QStringList{"300 pause", "3000 stop"} << none
                                           << Report(1, 1) << QStringLiteral("01,91\r\n");
        // Stopping does not break off the line under way: its move is completed and counted.
        QTest::newRow("stop while running") << 0 << three << yes << QStringList{"300 stop"} << none
                                            << Report(1, 1) << QStringLiteral("01,91\r\n");
        // The pause comes while the notice about the repeated 5 is open. No square has been
        // removed by the time of the stop, so there is no report.
        QTest::newRow("stop while paused, nothing removed")
            << 0 << QStringLiteral("5,5\r\n91,11") << yes << QStringList{"box pause", "1000 stop"}
            << QStringList{kAlreadySelected} << QString() << QString();
        // The pause at 400 ms replaces the stop, since neither is acted on until the line is
        // finished. The second press at 5000 ms continues, and both lines are played.
        QTest::newRow("stop, then pause within one line")
            << 0 << two << yes << QStringList{"300 stop", "400 pause", "5000 pause"} << none << Report(2, 2)
            << QStringLiteral("01,91\r\n91,11\r\n");
        // Paused while a question is open: the skipped line is followed by
        // the next one at once, and only then the replay holds.
        QTest::newRow("yes skips without a pause wait")
            << 0 << QStringLiteral("1,91\r\n0,5\r\n91,11\r\n91,12") << yes << QStringList{"box pause", "6000 stop"}
            << QStringList{OutOfRange(2, QStringLiteral("0,5"))} << Report(2, 2)
            << QStringLiteral("01,91\r\n91,11\r\n");

        // Second starts while a replay is under way.
        QTest::newRow("Ctrl+B while paused") << 0 << two << yes << QStringList{"300 pause", "3000 ctrlb", "3100 pause"}
                                             << QStringList{kAlreadyRunning} << Report(2, 2)
                                             << QStringLiteral("01,91\r\n91,11\r\n");
        QTest::newRow("menu while running") << 0 << two << yes << QStringList{"300 menu"}
                                            << QStringList{kAlreadyRunning} << Report(2, 2)
                                            << QStringLiteral("01,91\r\n91,11\r\n");
        // After a stop the replay counts as running until its line is done, so a new start is
        // refused instead of playing into a move that is not finished.
        QTest::newRow("menu after stop, line still running")
            << 0 << two << yes << QStringList{"300 stop", "400 menu"} << QStringList{kAlreadyRunning} << Report(1, 1)
            << QStringLiteral("01,91\r\n");
        QTest::newRow("Ctrl+B after stop, line still running")
            << 0 << two << yes << QStringList{"300 stop", "400 ctrlb"} << QStringList{kAlreadyRunning}
            << Report(1, 1) << QStringLiteral("01,91\r\n");
    }

    void replayOutcome() {
        QFETCH(int, playerFirst);
        QFETCH(QString, list);
        QFETCH(QString, answer);
        QFETCH(QStringList, actions);
        QFETCH(QStringList, messages);
        QFETCH(QString, report);
        QFETCH(QString, steps);
        StartDemoGame();
        // Done before the timed actions are set, so their times count from the replay and not from
        // this click.
        if (playerFirst) ClickSquare(playerFirst);

        const QString inBox = ScheduleActions(actions);
        // Answers in the order the boxes come; an OK box takes "否" as OK.
        for (int i = 0; i < messages.size(); ++i)
            QueueMessageAnswer(answer, i == 0 && !inBox.isEmpty() ? std::function<void()>([inBox] { Act(inBox); })
                                                                   : std::function<void()>());
        QString stepsAtReport;
        // Queued after the answers to the messages, because the queue is used in order and the
        // report is the last box to come.
        if (!report.isEmpty())
            QueueMessageAnswer(QStringLiteral("确定"), [&] { stepsAtReport = EditText(StepsBox()); });

        ReplayClipboard(list);

        QStringList shown;
        for (const QString& m : messages) shown << AsShown(m);
        // Compares number, order and full text, so an additional box fails the test as much as a
        // missing one.
        QCOMPARE(OtherMessages(), shown);
        const QStringList reports = Reports();
        QCOMPARE(reports.size(), report.isEmpty() ? 0 : 1);
        if (!report.isEmpty()) {
            QVERIFY2(reports.first().startsWith(report), qPrintable(reports.first()));
            QCOMPARE(stepsAtReport, steps);
            QCOMPARE(SquaresOnBoard(), 100);   // a new game followed
        } else {
            // Without a report the old game stays on the board, and its steps can be read after
            // the replay.
            QCOMPARE(EditText(StepsBox()), steps);
        }
        // One window for the replay itself; the second starts tried in some rows must not add
        // another.
        QCOMPARE(windowsShown, 1);
        VerifyIdle();
    }

    void exitButtonEndsTheProgram_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("actions");
        const QString list = QStringLiteral("1,91\r\n91,11\r\n91,12");
        QTest::newRow("running") << list << QStringList{"300 exit"};
        QTest::newRow("paused") << list << QStringList{"300 pause", "3000 exit"};
        // Here the exit button is pressed while the replay waits for the answer to its question
        // about 0,5.
        QTest::newRow("question open") << QStringLiteral("1,91\r\n0,5\r\n91,11") << QStringList{"box exit"};
    }

    void exitButtonEndsTheProgram() {
        QFETCH(QString, list);
        QFETCH(QStringList, actions);
        StartDemoGame();
        const QString inBox = ScheduleActions(actions);
        // The answer is still given after the exit button was pressed; it must not carry the
        // replay on to the next line.
        if (!inBox.isEmpty()) QueueMessageAnswer(QStringLiteral("是"), [inBox] { Act(inBox); });
        ReplayClipboard(list);   // returns
        // The windows may go only when events are processed, so the checks for their absence come
        // after this.
        ProcessPendingEvents();
        QVERIFY(IsEnding());
        QVERIFY(MainWindow().isNull());
        QVERIFY(DemoWindow().isNull());
        // Leaving the program gives no report, though the first line would have earned one after a
        // stop.
        QCOMPARE(Reports().size(), 0);
        QCOMPARE(game.demoState, 0);
        QCOMPARE(game.demoActive, 0);
    }

    void startDuringThePlayersMoveIsRefused() {
        StartDemoGame();
        ClickSquare(1);
        // Set before the second click, because that click runs the whole move and returns when it
        // is over.
        At(300, [] { StartFromMenu(); });
        ClickSquare(91);   // the menu item is chosen during its blink
        QCOMPARE(OtherMessages(), QStringList{kMoveUnderWay});
        QCOMPARE(windowsShown, 0);
        // The player's move went on undisturbed.
        QCOMPARE(game.removedCount, 1);
        QCOMPARE(game.totalMoves, 1);
        // 1 + 91 = 92, so this square is the one the player's own move removed.
        QVERIFY(Square(92).isNull());
        QCOMPARE(EditText(StepsBox()), QStringLiteral("01,91\r\n"));
        VerifyIdle();
    }

    void onlyCtrlBStarts_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("starts");
        QTest::newRow("Ctrl+B") << int(Qt::Key_B) << int(Qt::ControlModifier) << true;
        // A further modifier next to Ctrl is enough to prevent the start, and so is a missing
        // Ctrl.
        QTest::newRow("Ctrl+Shift+B") << int(Qt::Key_B) << int(Qt::ControlModifier | Qt::ShiftModifier) << false;
        QTest::newRow("B alone") << int(Qt::Key_B) << int(Qt::NoModifier) << false;
        QTest::newRow("Ctrl+Alt+B") << int(Qt::Key_B) << int(Qt::ControlModifier | Qt::AltModifier) << false;
        QTest::newRow("Shift+B") << int(Qt::Key_B) << int(Qt::ShiftModifier) << false;
        QTest::newRow("Ctrl+V") << int(Qt::Key_V) << int(Qt::ControlModifier) << false;
    }

    void onlyCtrlBStarts() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, starts);
        StartDemoGame();
        QGuiApplication::clipboard()->setText(QStringLiteral("1,91\r\n"));
        // The clipboard holds a valid list in each row, so it is the key alone that decides.
        PressInStepsBox(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(windowsShown, starts ? 1 : 0);
        QCOMPARE(Reports().size(), starts ? 1 : 0);
        if (starts) QVERIFY(Reports().first().startsWith(Report(1, 1)));
        QCOMPARE(OtherMessages(), QStringList());
        if (!starts) {
            QCOMPARE(game.gameStartTime, 0);
            // This also shows that Ctrl+V pastes nothing into the steps box and B types nothing.
            QCOMPARE(EditText(StepsBox()), QString());
        }
        VerifyIdle();
    }

    void emptyClipboard_data() {
        QTest::addColumn<bool>("hasText");
        QTest::addColumn<bool>("removeFirst");
        QTest::newRow("empty text, nothing removed") << true << false;
        QTest::newRow("no text, nothing removed") << false << false;
        QTest::newRow("empty text, after a removal") << true << true;
    }

    void emptyClipboard() {
        QFETCH(bool, hasText);
        QFETCH(bool, removeFirst);
        StartDemoGame();
        if (removeFirst) {
            ClickSquare(1);
            ClickSquare(91);
        }
        // With squares removed first, this selection belongs to a game that is about to be
        // replaced; otherwise it has to outlast the empty replay.
        ClickSquare(5);   // a pending first square and a running clock
        const qint64 started = game.gameStartTime;
        if (hasText) QGuiApplication::clipboard()->setText(QString());
        else QGuiApplication::clipboard()->clear();
        PressInStepsBox(Qt::Key_B, Qt::ControlModifier);

        // An empty list still opens the control window, but it asks no question and gives no
        // report, not even after a removal.
        QCOMPARE(windowsShown, 1);
        QCOMPARE(ShownMessages().size(), 0);
        VerifyIdle();
        QCOMPARE(SquaresOnBoard(), 100);
        // A game with removals makes way for a new board. A board that has lost no square is kept,
        // along with its clock and the selected 5.
        if (removeFirst) {
            QCOMPARE(game.removedCount + game.totalMoves, 0);
            QCOMPARE(game.gameStartTime, 0);
            QCOMPARE(EditText(StepsBox()), QString());
        } else {
            QCOMPARE(game.gameStartTime, started);
            QCOMPARE(game.firstSelected, 1);
            QVERIFY(game.firstSquare == Square(5));
        }
    }

    void cuesDuringReplay() {
        StartDemoGame();
        // Starting the game may have played cues of its own; the list below is to hold those of
        // the replay.
        ClearCues();
        // A removing swap, then a refused pair (1 has moved to the bottom row).
        ReplayClipboard(QStringLiteral("1,91\r\n1,12"));
        QCOMPARE(PlayedCues(), (QList<Cue>{Cue::Swap, Cue::Refused}));
        QCOMPARE(Reports().size(), 1);
        VerifyIdle();
    }

    // A click that reaches a button after the replay has ended must not
    // leave a state that refuses the next replay.
    void buttonsAfterTheEndDoNothing() {
        StartDemoGame();
        // QPointer turns null when its widget is deleted, so the check after the replay tells
        // whether the buttons can still be clicked.
        QPointer<QWidget> pause, stop;
        At(300, [&] {
            pause = WidgetOf(NamedControl(Design::DemoControl, kPauseButton));
            stop = WidgetOf(NamedControl(Design::DemoControl, kStopButton));
        });
        ReplayClipboard(QStringLiteral("1,91"));
        QCOMPARE(game.demoActive, 0);
        QVERIFY2(pause && stop, "the destroyed window's buttons are deleted only at the next pump");
        // Either button would normally change the state. Once the replay has ended it must stay 0,
        // or the start further down would be refused as already running.
        QTest::mouseClick(pause, Qt::LeftButton);
        QCOMPARE(game.demoState, 0);
        QTest::mouseClick(stop, Qt::LeftButton);
        QCOMPARE(game.demoState, 0);
        VerifyIdle();
        ShownMessages().clear();
        // A second complete replay shows that nothing was left behind: no refusal, one more report
        // and a second control window.
        ReplayClipboard(QStringLiteral("1,91"));
        QCOMPARE(OtherMessages(), QStringList());
        QCOMPARE(Reports().size(), 1);
        QCOMPARE(windowsShown, 2);
    }
};

TQ_TEST_MAIN(DemoTest)
#include "test_demo.moc"
