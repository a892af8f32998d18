// MainWindow's popup menu, its commands and the tray icon, driven through the
// real menu, message boxes and tray object.
#include "app/Commands.h"
#include "board/Board.h"
#include "board/GameState.h"
#include "demo/Contacts.h"
#include "demo/Demo.h"
#include "support/GameDriver.h"
#include "support/TestSupport.h"
#include "ui/Runtime.h"
#include "ui/TestHooks.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <memory>

namespace {

// Compared with the box text as a whole, so a change to the wording of the question has to be made
// here as well.
const QString kConfirmText = QStringLiteral(
    "您确定要开始新游戏吗？如果只是想结束游戏和获得最终成绩，那么可以执行【终止清算】命令");
// Just the opening words of the settlement report. Matching by prefix leaves the figures that
// follow out of the comparison.
const QString kSettleReportStart = QStringLiteral("总共走了 ");
// Serves twice: as the expected first entry of the solutions submenu and as the caption that
// starts the replay, so it must match the menu text exactly.
const QString kBuiltInSolution =
    QStringLiteral("1、作者：tamblo - 步数：111步 - 亮点：91配对 - 录入时间：2010年9月1日");

// Opens the popup as a right-click does and picks one item ("" dismisses it).
void Choose(const QString& caption) {
    // The choice has to be queued before the menu opens, because ShowFileMenu() returns after the
    // popup has been answered. With an empty caption nothing is queued and the popup is dismissed.
    if (!caption.isEmpty()) QueueMenuChoice(caption);
    ShowFileMenu();
}

// The enumerator's value is the index into names, so the array must keep the order of Cue. A new
// cue needs its name at the matching position.
QString CueNames(const QList<Cue>& cues) {
    static const char* names[] = {"click", "swap", "refused", "removal", "victory", "cancel", "hover"};
    QStringList out;
    for (Cue c : cues) out << QString::fromLatin1(names[int(c)]);
    return out.join(QLatin1Char(' '));
}

// Everything a command could touch, as one comparable text.
QString Snapshot() {
    const ControlRef main = MainWindow();
    QStringList looks;
    // One entry per square in the form tag@left,top/border/colour. A swap shows up as changed
    // coordinates, a removal as a missing entry and a selection as a changed border or colour.
    for (const ControlRef& s : FindSquaresByNumber(1, 100))
        looks << Tag(s) + QLatin1Char('@') + QString::number(ControlLeft(s)) + QLatin1Char(',') +
                     QString::number(ControlTop(s)) + QLatin1Char('/') + QString::number(BorderStyle(s)) +
                     QLatin1Char('/') + QString::number(GradientColour(s, 1));
    // Shown messages and played cues are part of the text, so a command that merely opens a box or
    // makes a sound already counts as a change. Opened menus are not included, which is why tests
    // that open one check OpenedMenus() separately.
    return QStringList{
        QStringLiteral("squares %1").arg(looks.join(QLatin1Char(' '))),
        QStringLiteral("steps %1").arg(EditText(StepsBox())),
        QStringLiteral("caption %1").arg(MainCaption()),
        QStringLiteral("moves %1 %2 %3 start %4").arg(game.totalMoves).arg(game.eliminatingMoves)
            .arg(game.removedCount).arg(game.gameStartTime),
        QStringLiteral("selection %1 %2 busy %3").arg(game.firstSelected).arg(game.firstSquare.id())
            .arg(game.busy),
        QStringLiteral("menu settle-off %1 quiet %2 top %3").arg(MenuDisabled(MenuItem::Settle))
            .arg(MenuChecked(MenuItem::QuietMode)).arg(MenuChecked(MenuItem::KeepOnTop)),
        QStringLiteral("window visible %1 on-top %2 ending %3").arg(IsVisible(main)).arg(IsAlwaysOnTop(main))
            .arg(IsEnding()),
        QStringLiteral("messages %1 cues %2").arg(ShownMessages().size()).arg(CueNames(PlayedCues())),
    }.join(QLatin1Char('\n'));
}

// Looks the icon up as a child object of the main window. The result is null once the window is
// gone, so callers verify it first.
QSystemTrayIcon* Tray() {
    QWidget* window = WidgetOf(MainWindow());
    return window ? window->findChild<QSystemTrayIcon*>() : nullptr;
}

}  // namespace

// Each test starts its own game, and the _data slots feed their rows to the test of the same name.
// The commands run inside Choose(), so answers, inspections and timed actions have to be set up
// before that call.
class MenusTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after each data row and also after a failed check. It therefore has to
    // cope with a game that has already ended, as after the exit tests.
    void cleanup() { EndGame(); }

    void menuDesign() {
        StartGame();
        QWidget* window = WidgetOf(MainWindow());
        // The file menu exists as a popup alone: the window has no menu bar, and the menu item
        // itself is marked invisible.
        QVERIFY(!window->findChild<QMenuBar*>());
        QVERIFY(!MenuVisible(MenuItem::File));

        Choose({});
        QCOMPARE(OpenedMenus().size(), 1);
        // The recorded menu holds the captions of the first level without separators or submenu
        // entries. The actions are read directly further down to cover those.
        const QStringList level1{QStringLiteral("新游戏"),  QStringLiteral("终止清算"), QStringLiteral("提示..."),
                                 QStringLiteral("规则..."),
                                 QStringLiteral("关于..."), QStringLiteral("发布页..."), QStringLiteral("安静模式"),
                                 QStringLiteral("保持最前"), QStringLiteral("成功走法"), QStringLiteral("退出"),
                                 QStringLiteral("取消此菜单")};
        QCOMPARE(OpenedMenus().first(), level1);

        // Separators too, as the popup lists its actions.
        auto layout = [](QMenu* menu) {
            // Writes a separator as "-", so that one joined string checks the captions, their
            // order and the grouping together.
            QStringList items;
            for (QAction* a : menu->actions()) items << (a->isSeparator() ? QStringLiteral("-") : a->text());
            return items;
        };
        QMenu* root = nullptr;
        // The popup is found by its title among the menus below the window, since findChildren()
        // also returns the submenu.
        for (QMenu* m : window->findChildren<QMenu*>())
            if (m->title() == QStringLiteral("文件")) root = m;
        QVERIFY(root);
        QCOMPARE(layout(root).join(QLatin1Char('|')),
                 QStringLiteral("新游戏|终止清算|提示...|-|规则...|关于...|发布页...|-|安静模式|保持最前|-|成功走法|-|退出|-|取消此菜单"));
        QMenu* solutions = nullptr;
        // A submenu hangs on its header action, so it is reached through that action's menu().
        for (QAction* a : root->actions())
            if (a->text() == QStringLiteral("成功走法")) solutions = a->menu();
        QVERIFY(solutions);
        QCOMPARE(layout(solutions), (QStringList{kBuiltInSolution, QStringLiteral("-"), QStringLiteral("演示我的步骤..."),
                                                 QStringLiteral("-"), QStringLiteral("从当前局面演示获胜")}));

        // Initial states: only "终止清算" disabled; both checks off.
        for (MenuItem item : {MenuItem::NewGame, MenuItem::Hint, MenuItem::Rules, MenuItem::About,
                              MenuItem::ReleasePage, MenuItem::FinishDemo, MenuItem::QuietMode, MenuItem::KeepOnTop, MenuItem::Solutions,
                              MenuItem::BuiltInSolution, MenuItem::DemoHelp, MenuItem::Exit, MenuItem::CancelMenu})
            QVERIFY2(!MenuDisabled(item), qPrintable(MenuCaption(item)));
        // There is nothing to settle before the first click on a square;
        // settleDisabledUntilFirstClick follows this state through a game.
        QVERIFY(MenuDisabled(MenuItem::Settle));
        QVERIFY(!MenuChecked(MenuItem::QuietMode));
        QVERIFY(!MenuChecked(MenuItem::KeepOnTop));
    }

    void newGameQuestion_data() {
        QTest::addColumn<QString>("answer");
        QTest::newRow("confirmed") << QStringLiteral("确定");
        QTest::newRow("cancelled") << QStringLiteral("取消");
    }

    // Starts from a board with one square removed, so that a restart and an untouched game can be
    // told apart: 100 squares after confirming, still 99 after cancelling.
    void newGameQuestion() {
        QFETCH(QString, answer);
        StartGame();
        ClickSquare(1);
        ClickSquare(2);   // 01 + 02 removes "03"
        QCOMPARE(SquaresOnBoard(), 99);
        const QString before = Snapshot();
        const int shown = ShownMessages().size();

        // The box opens and closes within Choose(), so its answer must already be waiting.
        QueueMessageAnswer(answer);
        Choose(QStringLiteral("新游戏"));
        QCOMPARE(ShownMessages().size(), shown + 1);
        const ShownMessage& box = ShownMessages().last();
        QCOMPARE(box.text, kConfirmText);
        QCOMPARE(box.buttons.size(), 2);
        QVERIFY(box.buttons.contains(QStringLiteral("确定")));
        QVERIFY(box.buttons.contains(QStringLiteral("取消")));

        if (answer == QStringLiteral("取消")) {
            // The question itself was recorded as a message and Snapshot() counts those. It is
            // taken off the list so that the rest can be compared with the state before. The
            // reference box must not be used after this.
            ShownMessages().removeLast();
            QCOMPARE(Snapshot(), before);
            return;
        }
        QCOMPARE(SquaresOnBoard(), 100);
        QCOMPARE(EditText(StepsBox()), QString());
        // One comparison for three counters: as counts they do not go below zero, so a sum of 0
        // means that all three were reset.
        QCOMPARE(game.totalMoves + game.eliminatingMoves + game.removedCount, 0);
        QCOMPARE(game.gameStartTime, 0);
        QVERIFY(MenuDisabled(MenuItem::Settle));
    }

    void settleDisabledUntilFirstClick() {
        StartGame();
        // Counts settlement reports by their opening words, because other boxes, such as the new
        // game question, may be in the same list.
        auto reports = [] {
            int n = 0;
            for (const ShownMessage& m : ShownMessages())
                if (m.text.startsWith(kSettleReportStart)) ++n;
            return n;
        };
        // Disabled: choosing it does nothing.
        QVERIFY(MenuDisabled(MenuItem::Settle));
        Choose(QStringLiteral("终止清算"));
        QCOMPARE(reports(), 0);

        ClickSquare(7);
        QVERIFY(!MenuDisabled(MenuItem::Settle));
        // No answer is queued for this new game. The next check shows that it went ahead, since
        // the settle item is disabled again.
        Choose(QStringLiteral("新游戏"));
        QVERIFY(MenuDisabled(MenuItem::Settle));
        Choose(QStringLiteral("终止清算"));
        QCOMPARE(reports(), 0);

        // A refused pair is a click too.
        ClickSquare(1);
        QVERIFY(!MenuDisabled(MenuItem::Settle));
        // 01 and 12 are diagonal neighbours, so the pair is refused. The settlement must still be
        // available although no move was made.
        ClickSquare(12);
        Choose(QStringLiteral("终止清算"));
        QCOMPARE(reports(), 1);
        // The settlement's own new game disables it again.
        QVERIFY(MenuDisabled(MenuItem::Settle));
        QCOMPARE(SquaresOnBoard(), 100);
        // A second settlement straight after the first finds the item disabled, so the count of
        // reports stays at 1.
        Choose(QStringLiteral("终止清算"));
        QCOMPARE(reports(), 1);
    }

    void rulesAboutAndReleasePage() {
        StartGame();
        Choose(QStringLiteral("规则..."));
        QCOMPARE(ShownMessages().size(), 1);
        QVERIFY(ShownMessages().last().text.startsWith(QStringLiteral("以纵横的方式")));
        QCOMPARE(ShownMessages().last().buttons, QStringList{QStringLiteral("确定")});

        Choose(QStringLiteral("关于..."));
        QCOMPARE(ShownMessages().size(), 2);
        const ShownMessage about = ShownMessages().last();
        QCOMPARE(about.buttons, QStringList{QStringLiteral("确定")});
        // The text is written with \r\n but the box shows \n, so a copy is converted before the
        // comparison.
        QCOMPARE(about.text, QString(AboutText()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        const QStringList paragraphs = AboutText().split(QStringLiteral("\r\n\r\n"));
        QCOMPARE(paragraphs.size(), 4);
        // The split was made at blank lines, so a \n left inside a paragraph would be a stray line
        // break. The box is meant to wrap the paragraphs itself.
        for (const QString& p : paragraphs) QVERIFY(!p.trimmed().isEmpty() && !p.contains(QLatin1Char('\n')));
        QVERIFY(paragraphs[2].contains(kReleasePageAddress));
        QVERIFY(paragraphs[3].contains(kContactMessenger));

        // The address is one the browser can take; the command itself
        // returns at once here (no desktop) and touches nothing.
        const QUrl page(kReleasePageAddress, QUrl::StrictMode);
        // StrictMode makes QUrl reject a malformed address instead of repairing it, so a typing
        // error in the constant shows up here.
        QVERIFY(page.isValid());
        QCOMPARE(page.scheme(), QStringLiteral("https"));
        // The snapshot includes the message count, so this also checks that no box appears when
        // the page cannot be opened.
        const QString before = Snapshot();
        Choose(QStringLiteral("发布页..."));
        QCOMPARE(Snapshot(), before);
    }

    // The rows cover a missing scheme, schemes other than a web one, and an address that starts
    // with https but is not well formed. Looking at the prefix alone would let the last one
    // through.
    void webPageRefusesWhatIsNoWebAddress_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("empty") << QString();
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd");
        QTest::newRow("command") << QStringLiteral("calc.exe");
        QTest::newRow("shell text") << QStringLiteral("https://x\" & rm -rf ~");
        QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)");
    }

    void webPageRefusesWhatIsNoWebAddress() {
        QFETCH(QString, address);
        QVERIFY(!OpenWebPage(address));
    }

    void quietModeSilencesAllButTheReplaysVictory_data() {
        QTest::addColumn<bool>("quiet");
        QTest::newRow("sounding") << false;
        QTest::newRow("quiet") << true;
    }

    // Plays one fixed sequence with and without sound. The quiet row expects an empty cue list
    // although the same clicks are made, and the move must count either way.
    void quietModeSilencesAllButTheReplaysVictory() {
        QFETCH(bool, quiet);
        StartGame();
        if (quiet) Choose(QStringLiteral("安静模式"));
        QCOMPARE(MenuChecked(MenuItem::QuietMode), quiet);
        ClickSquare(1);
        ClickSquare(1, Qt::RightButton);    // cancel
        MoveMouseOver(5);                   // hover
        ClickSquare(1);
        ClickSquare(12);                    // refused
        ClickSquare(1);
        ClickSquare(2);                     // swap and removal
        // The cancelled selection and the refused pair are not moves; 01 with 02 is the one that
        // counts.
        QCOMPARE(game.totalMoves, 1);
        QCOMPARE(CueNames(PlayedCues()),
                 quiet ? QString()
                       : QStringLiteral("click cancel hover click click refused click click swap removal"));
        if (!quiet) {
            // Toggled back off by the same item.
            Choose(QStringLiteral("安静模式"));
            Choose(QStringLiteral("安静模式"));
            QVERIFY(!MenuChecked(MenuItem::QuietMode));
            return;
        }
        // The winning replay's victory cue sounds all the same, and only it.
        ClearCues();
        // The replay runs to its end inside this call, so its cues and its closing message can be
        // checked on the next lines.
        Choose(kBuiltInSolution);
        QCOMPARE(CueNames(PlayedCues()), QStringLiteral("victory"));
        QVERIFY(ShownMessages().last().text.contains(QStringLiteral("您已消去全部方格")));
        // The winning replay leaves a full board behind, not the emptied one.
        QCOMPARE(SquaresOnBoard(), 100);
        QVERIFY(MenuChecked(MenuItem::QuietMode));
    }

    void keepOnTop_data() {
        QTest::addColumn<int>("toggles");
        QTest::newRow("once") << 1;
        QTest::newRow("twice") << 2;
        QTest::newRow("three times") << 3;
    }

    void keepOnTop() {
        QFETCH(int, toggles);
        StartGame();
        QVERIFY(!IsAlwaysOnTop(MainWindow()));
        for (int i = 0; i < toggles; ++i) Choose(QStringLiteral("保持最前"));
        // Each choice flips the state, so an odd number of toggles ends switched on: 1 and 3 give
        // true, 2 gives false.
        const bool on = toggles % 2 == 1;
        QCOMPARE(MenuChecked(MenuItem::KeepOnTop), on);
        QCOMPARE(IsAlwaysOnTop(MainWindow()), on);
        // Changing the window flags of a QWidget can hide it until it is shown again, so
        // visibility is checked along with the flag.
        QVERIFY(IsVisible(MainWindow()));
    }

    // The real popup toggles a checkable item itself; the command must still
    // flip it exactly once.
    void realPopupFlipsACheckOnce_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("key");
        QTest::newRow("quiet mode") << QStringLiteral("安静模式") << int(Qt::Key_Return);
        QTest::newRow("keep on top") << QStringLiteral("保持最前") << int(Qt::Key_Return);
        QTest::newRow("dismissed") << QStringLiteral("安静模式") << int(Qt::Key_Escape);
    }

    // Shows a real QMenu and answers it from the keyboard. A check flipped by both the menu and
    // the command would end where it began, so the Return rows expect it to be on.
    void realPopupFlipsACheckOnce() {
        QFETCH(QString, caption);
        QFETCH(int, key);
        StartGame();
        SetPopupMenuHook({});   // the next StartGame puts the driver's hook back
        const MenuItem item = caption == QStringLiteral("安静模式") ? MenuItem::QuietMode : MenuItem::KeepOnTop;
        bool answered = false;
        // Has to be scheduled before Choose(), which blocks in the popup's own event loop; the
        // timer fires inside that loop. A failed QVERIFY in here leaves just the lambda, so
        // answered tells the test whether it got through.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            for (QAction* a : menu->actions())
                if (a->text() == caption) menu->setActiveAction(a);
            // The item is highlighted in both cases. Return triggers it, while Escape closes the
            // menu and must leave the check alone.
            QTest::keyClick(menu, Qt::Key(key));
            answered = true;
            // Choose() would not return while the popup stays open, so it is closed here if the
            // key did not do it.
            if (menu->isVisible()) menu->close();   // never left hanging
        });
        Choose({});
        QVERIFY(answered);
        const bool chosen = key == Qt::Key_Return;
        QCOMPARE(MenuChecked(item), chosen);
        if (item == MenuItem::KeepOnTop) QCOMPARE(IsAlwaysOnTop(MainWindow()), chosen);
    }

    void cancelAndDismissChangeNothing_data() {
        QTest::addColumn<QString>("choice");
        QTest::newRow("cancel item") << QStringLiteral("取消此菜单");
        QTest::newRow("dismissed") << QString();
        QTest::newRow("submenu header") << QStringLiteral("成功走法");
    }

    void cancelAndDismissChangeNothing() {
        QFETCH(QString, choice);
        StartGame();
        ClickSquare(1);
        ClickSquare(2);
        ClickSquare(45);   // a selection pending
        // This opens the first of the two menus counted below and puts a non-default setting into
        // the snapshot, so that a reset of it would be noticed.
        Choose(QStringLiteral("保持最前"));
        const QString before = Snapshot();
        Choose(choice);
        QCOMPARE(OpenedMenus().size(), 2);
        QCOMPARE(Snapshot(), before);
        // The pending selection still completes.
        ClickSquare(46);
        // 01 with 02 was the first move. 45 with 46 is the second, which shows that the selection
        // made before the menu opened was still in place.
        QCOMPARE(game.totalMoves, 2);
    }

    void exitEndsTheProgram() {
        StartGame();
        QWidget* window = WidgetOf(MainWindow());
        QVERIFY(window);
        Choose(QStringLiteral("退出"));
        // Runs whatever the exit command left queued before the state is checked.
        ProcessPendingEvents();
        QVERIFY(IsEnding());
        QVERIFY(!ControlExists(MainWindow()));
        // With the window gone no squares are found, so the count is 0 and not 100.
        QCOMPARE(SquaresOnBoard(), 0);
    }

    // Menu commands are not held off by a move's waits.
    void commandsDuringAMove_data() {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("cues");
        QTest::addColumn<int>("squares");
        QTest::addColumn<int>("moves");
        // The command comes after the swap and before the removal. Quiet mode therefore mutes just
        // the removal cue, while the move still completes with 99 squares. Keep on top changes
        // nothing about the move. The other three end the move: no removal is heard and no move is
        // counted.
        QTest::newRow("quiet mode") << QStringLiteral("安静模式") << QStringLiteral("click click swap") << 99 << 1;
        QTest::newRow("keep on top") << QStringLiteral("保持最前") << QStringLiteral("click click swap removal")
                                     << 99 << 1;
        QTest::newRow("new game") << QStringLiteral("新游戏") << QStringLiteral("click click swap") << 100 << 0;
        QTest::newRow("settle") << QStringLiteral("终止清算") << QStringLiteral("click click swap") << 100 << 0;
        QTest::newRow("exit") << QStringLiteral("退出") << QStringLiteral("click click swap") << 0 << 0;
    }

    void commandsDuringAMove() {
        QFETCH(QString, choice);
        QFETCH(QString, cues);
        QFETCH(int, squares);
        QFETCH(int, moves);
        StartGame();
        ClickSquare(1);
        bool ran = false;
        // Registered before the second click, because ClickSquare(2) returns after the move has
        // been resolved and the callback has to run within it.
        At(700, [&] {   // inside the blink
            QCOMPARE(game.busy, 1);
            Choose(choice);
            ran = true;
        });
        ClickSquare(2);
        QVERIFY(ran);
        ProcessPendingEvents();
        QCOMPARE(CueNames(PlayedCues()), cues);
        QCOMPARE(SquaresOnBoard(), squares);
        QCOMPARE(game.totalMoves, moves);
        // The move must give up its busy mark and its selection on each row, even when its game
        // was replaced or ended halfway; otherwise later clicks would be ignored.
        QCOMPARE(game.busy, 0);
        QCOMPARE(game.firstSelected, 0);
        // The remaining checks read the main window and its menu, which no longer exist after
        // exit.
        if (choice == QStringLiteral("退出")) {
            QVERIFY(IsEnding());
            QVERIFY(!ControlExists(MainWindow()));
            return;
        }
        QVERIFY(!IsEnding());
        QCOMPARE(IsAlwaysOnTop(MainWindow()), choice == QStringLiteral("保持最前"));
        QCOMPARE(MenuChecked(MenuItem::QuietMode), choice == QStringLiteral("安静模式"));
        // A command that started a new game leaves its board untouched.
        if (squares == 100) {
            // An empty steps box and no removed squares show that the interrupted move did not go
            // on to write its result into the new game.
            QCOMPARE(EditText(StepsBox()), QString());
            QCOMPARE(game.removedCount, 0);
            QVERIFY(MenuDisabled(MenuItem::Settle));
        }
    }

    void trayLeftClickHidesAndShows_data() {
        QTest::addColumn<bool>("keepOnTop");
        QTest::newRow("normal") << false;
        QTest::newRow("keep on top") << true;
    }

    // Kind 1 is a left click on the icon and toggles the window's visibility. The on-top state
    // must survive being hidden and shown again.
    void trayLeftClickHidesAndShows() {
        QFETCH(bool, keepOnTop);
        StartGame();
        const ControlRef main = MainWindow();
        if (keepOnTop) Choose(QStringLiteral("保持最前"));
        QVERIFY(IsVisible(main));
        OnTrayEvent(1);
        QVERIFY(!IsVisible(main));
        OnTrayEvent(1);
        QVERIFY(IsVisible(main));
        QCOMPARE(IsAlwaysOnTop(main), keepOnTop);
        QCOMPARE(MenuChecked(MenuItem::KeepOnTop), keepOnTop);
        QCOMPARE(SquaresOnBoard(), 100);
        // The one menu allowed is that of the setup choice; the left clicks themselves open none.
        QVERIFY(OpenedMenus().size() == (keepOnTop ? 1 : 0));
    }

    void trayOtherKinds_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("menus");
        QTest::newRow("right click") << 3 << 1;
        QTest::newRow("double click") << 2 << 0;
        QTest::newRow("zero") << 0 << 0;
        QTest::newRow("four") << 4 << 0;
        QTest::newRow("negative") << -1 << 0;
    }

    // Kind 3 opens the menu, and the others must do nothing at all. A square is selected
    // beforehand so that a lost selection would show in the snapshot. No choice is queued, so the
    // menu is dismissed.
    void trayOtherKinds() {
        QFETCH(int, kind);
        QFETCH(int, menus);
        StartGame();
        ClickSquare(33);
        const QString before = Snapshot();
        OnTrayEvent(kind);
        QCOMPARE(OpenedMenus().size(), menus);
        QCOMPARE(Snapshot(), before);
    }

    void hidingFromTheTrayLeavesAReplayRunning() {
        StartGame();
        const ControlRef main = MainWindow();
        // The starting value of -1 makes the checks at the end fail if a callback did not run.
        int movesWhenHidden = -1, movesWhenShown = -1;
        bool controlShownWhileHidden = false;
        // Both callbacks run during the replay that Choose() starts below. The first hides the
        // main window and notes the moves made so far, the second notes them again while it is
        // still hidden.
        At(3000, [&] {
            OnTrayEvent(1);
            movesWhenHidden = game.totalMoves;
            controlShownWhileHidden = IsVisible(LoadedWindow(Design::DemoControl));
        });
        At(12000, [&] {
            movesWhenShown = game.totalMoves;
            OnTrayEvent(1);
            QVERIFY(IsVisible(main));
            QVERIFY(IsVisible(LoadedWindow(Design::DemoControl)));
            // Stops the replay, so that Choose() returns without playing the solution to its end.
            game.demoState = 0;   // as the stop button does
        });
        Choose(kBuiltInSolution);
        QVERIFY(movesWhenHidden > 0);
        QVERIFY(controlShownWhileHidden);
        // More moves at the second reading than at the first mean that the replay went on without
        // a visible main window.
        QVERIFY(movesWhenShown > movesWhenHidden);
        QVERIFY(LoadedWindow(Design::DemoControl).isNull());
        QCOMPARE(SquaresOnBoard(), 100);
    }

    // A box stays in front of the game's windows: on top of others, and
    // transient for the uppermost game window, which window managers keep
    // below it whatever is clicked.
    void boxesStayInFront() {
        StartGame();
        bool onTop = false;
        QWindow* transientFor = nullptr;
        QWindow* control = nullptr;
        // Runs while a message box is open, since the box and its window handle have to be read
        // before it closes. control is filled in when the demonstration's control window is
        // loaded, so it stays null for the rules box.
        const auto inspect = [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
                    transientFor = box->windowHandle() ? box->windowHandle()->transientParent() : nullptr;
                }
            if (QWidget* c = WidgetOf(LoadedWindow(Design::DemoControl))) control = c->windowHandle();
        };
        QueueMessageAnswer(QStringLiteral("确定"), inspect);
        Choose(QStringLiteral("规则..."));
        QVERIFY(onTop);
        QCOMPARE(transientFor, WidgetOf(MainWindow())->windowHandle());

        // Cleared so that the second box has to prove the flag itself.
        onTop = false;
        QueueMessageAnswer(QStringLiteral("否"), inspect);
        RunDemonstration(QStringLiteral("0,5"));
        QVERIFY(onTop);
        // Checked before the comparison, because two null pointers would compare equal.
        QVERIFY(control);
        // With the control window open, the box belongs to that window and no longer to the main
        // one.
        QCOMPARE(transientFor, control);
    }

    // Texts Qt draws itself read in Chinese like the game's own.
    void qtTextsInChinese() {
        StartGame();
        auto* steps = qobject_cast<QTextEdit*>(WidgetOf(StepsBox()));
        QVERIFY(steps);
        steps->setPlainText(QStringLiteral("01,91"));
        steps->selectAll();
        // createStandardContextMenu() hands the menu over to the caller, so the unique_ptr deletes
        // it.
        const std::unique_ptr<QMenu> menu(steps->createStandardContextMenu());
        QStringList texts;
        for (const QAction* a : menu->actions())
            if (!a->isSeparator()) texts << a->text();
        const QString all = texts.join(QLatin1Char('|'));
        // Looks for parts of the texts, because Qt may add a mnemonic or a shortcut to a caption.
        QVERIFY2(all.contains(QStringLiteral("复制")) && all.contains(QStringLiteral("全选")), qPrintable(all));
        QVERIFY2(!all.contains(QStringLiteral("Copy")) && !all.contains(QStringLiteral("Select")), qPrintable(all));
    }

    void realTrayIcon() {
        StartGame();
        QSystemTrayIcon* tray = Tray();
        QVERIFY(tray);
        const ControlRef main = MainWindow();
        // A reference to the handlers the design itself uses, so what is assigned here takes
        // effect for the live icon and has to be undone.
        Handlers& handlers = DesignHandlers(Design::Main);
        const auto bound = handlers.tray;
        // Puts the original handler back on leaving the test, including the early return of a
        // failed check. The lambda assigned below refers to local variables and must not outlive
        // them.
        const auto rebind = qScopeGuard([&] { handlers.tray = bound; });
        QList<int> kinds;
        // Records the kind and passes it on to the original handler, so the window really reacts
        // while the order of events can be checked.
        handlers.tray = [&](int kind) {
            kinds << kind;
            bound(kind);
        };
        // A double-click as Qt delivers it: a click, then DoubleClick for the
        // second. Each click toggles, so the window ends where it began.
        Q_EMIT tray->activated(QSystemTrayIcon::Trigger);
        QVERIFY(!IsVisible(main));
        Q_EMIT tray->activated(QSystemTrayIcon::DoubleClick);
        // The first signal gives 1 and hides the window. The double-click signal gives 2, which
        // does nothing, and then 1, which shows the window again.
        QCOMPARE(kinds, (QList<int>{1, 2, 1}));
        QVERIFY(IsVisible(main));
        QVERIFY(!IsAlwaysOnTop(main));
        Q_EMIT tray->activated(QSystemTrayIcon::MiddleClick);
        Q_EMIT tray->activated(QSystemTrayIcon::Unknown);
        // The list is unchanged: a middle click and an unknown reason are not passed on to the
        // handler.
        QCOMPARE(kinds, (QList<int>{1, 2, 1}));
        QVERIFY(IsVisible(main));
        QVERIFY(OpenedMenus().isEmpty());
        // Queued before the signal, because the right click opens the menu and runs the choice at
        // once.
        QueueMenuChoice(QStringLiteral("安静模式"));
        Q_EMIT tray->activated(QSystemTrayIcon::Context);
        QCOMPARE(OpenedMenus().size(), 1);
        QVERIFY(MenuChecked(MenuItem::QuietMode));
        // The menu comes from the command, not from a context menu of the icon.
        QVERIFY(!tray->contextMenu());
    }
};

// The test class is declared with Q_OBJECT in this .cpp, so the generated .moc has to be included
// after the class for it to link.
TQ_TEST_MAIN(MenusTest)
#include "test_menus.moc"
