// "提示..." and "从当前局面演示获胜": the board read as the solver's position,
// the verdicts as the player meets them, and the analysis dropped by every
// action that changes or ends the game. The engine runs on its worker thread
// in real time; everything else on the virtual clock.
#include "app/Commands.h"
#include "app/Program.h"
#include "board/Analysis.h"
#include "board/Board.h"
#include "board/Effects.h"
#include "board/GameState.h"
#include "board/Hint.h"
#include "board/Moves.h"
#include "demo/Demo.h"
#include "demo/MoveList.h"
#include "solver/Replay.h"
#include "support/GameDriver.h"
#include "support/TestSupport.h"
#include "ui/Runtime.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

namespace {

const QString kHintItem = QStringLiteral("提示...");
const QString kFinishItem = QStringLiteral("从当前局面演示获胜");
const QString kBuiltInItem = QStringLiteral("1、作者：tamblo - 步数：111步 - 亮点：91配对 - 录入时间：2010年9月1日");
const QString kReportStart = QStringLiteral("总共走了 ");
const QString kVictory = QStringLiteral("您已消去全部方格，获得了最终的胜利！！！");
const QString kAlreadyRunning = QStringLiteral("当前正在演示中，请先终止当前演示再开始新的演示！");
const QRegularExpression kHintCaption(QStringLiteral("^提示：对调 (\\d\\d+) 和 (\\d\\d+)（再走 (\\d+) 步可以获胜）$"));

void Choose(const QString& caption) {
    QueueMenuChoice(caption);
    ShowFileMenu();
}

std::vector<solver::Move> Moves(const QString& list) {
    std::vector<solver::Move> moves;
    for (const QString& line : MoveListLines(list)) {
        const MoveLine m = ParseMoveLine(line);
        moves.push_back({m.first, m.second});
    }
    return moves;
}

// Plays the lines as the demonstration clicks them: the game's own rules,
// "100" usable while locked.
void Play(const std::vector<solver::Move>& moves) {
    for (const auto& [a, b] : moves) {
        game.demoActive = 1;
        game.currentSquare = Square(a);
        ResolveMove();
        game.currentSquare = Square(b);
        ResolveMove();
        game.demoActive = 0;
    }
}

// Lets the worker answer, in real time, while events are processed.
bool WaitForVerdict(qint64 realMs = 30000) {
    QElapsedTimer clock;
    clock.start();
    while (AnalysisRunning() && clock.elapsed() < realMs) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ProcessPendingEvents();
    }
    ProcessPendingEvents();
    return !AnalysisRunning();
}

void PumpRealTime(qint64 realMs) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < realMs) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ProcessPendingEvents();
    }
}

// Squares in the selected look now.
QStringList BlueSquares() {
    QStringList tags;
    for (const SquareRef s : FindSquaresByNumber(1, 100))
        if (GradientColour(s, 1) == kBlue) tags << Tag(s);
    return tags;
}

// Records, in every event pump, which squares wear the selected look.
struct LookWatch {
    std::set<QString> seen;
    bool on = true;
    void Arm() {
        At(0, [this] {
            if (!on) return;
            for (const QString& t : BlueSquares()) seen.insert(t);
            Arm();
        });
    }
};

bool InLine(const solver::Board& board, int a, int b) { return board.Present(a) && board.Present(b) && board.InLine(a, b); }

// An engine that waits for the test to open its gate, whatever the cancel
// flag says, so that a stale verdict really reaches the worker's hand-over.
struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    std::atomic<int> calls{0};
    std::atomic<bool> cancelledWhenReturning{false};
    solver::Completion result;

    void Open() {
        std::lock_guard lock(mutex);
        open = true;
        opened.notify_all();
    }
};

std::shared_ptr<Gate> InstallGate(solver::Completion result) {
    auto gate = std::make_shared<Gate>();
    gate->result = std::move(result);
    SetAnalysisEngine([gate](const solver::Board&, const std::atomic<bool>& cancel) {
        ++gate->calls;
        std::unique_lock lock(gate->mutex);
        gate->opened.wait(lock, [&] { return gate->open; });
        gate->cancelledWhenReturning = cancel.load();
        return gate->result;
    });
    return gate;
}

// The real engine without its wall-clock budget: the same verdicts however
// loaded the machine (the step budget still bounds it).
void UseDeterministicEngine() {
    SetAnalysisEngine([](const solver::Board& board, const std::atomic<bool>& cancel) {
        solver::CompleteOptions options;
        options.seconds = 0;
        options.cancel = &cancel;
        return solver::Complete(board, options);
    });
}

solver::Completion WonWith(std::vector<solver::Move> moves) {
    solver::Completion c;
    c.status = solver::Completion::Won;
    c.moves = std::move(moves);
    return c;
}

// Everything a verdict could touch, as one comparable text.
QString Snapshot() {
    QStringList looks;
    for (const SquareRef s : FindSquaresByNumber(1, 100))
        looks << QStringLiteral("%1@%2,%3/%4/%5").arg(Tag(s)).arg(ControlLeft(s)).arg(ControlTop(s))
                     .arg(BorderStyle(s)).arg(GradientColour(s, 1));
    return QStringList{looks.join(QLatin1Char(' ')), EditText(StepsBox()), MainCaption(),
                       QStringLiteral("%1 %2 %3 %4 %5").arg(game.totalMoves).arg(game.eliminatingMoves)
                           .arg(game.removedCount).arg(game.gameStartTime).arg(game.swapsSinceHundred),
                       QStringLiteral("%1 %2").arg(game.firstSelected).arg(game.firstSquare.id())}
        .join(QLatin1Char('\n'));
}

// What tavmir-solve --from says about a list: its Chinese reason line.
QString SolverReason(const QString& list) {
    QTemporaryFile file;
    if (!file.open()) return QStringLiteral("(no temporary file)");
    file.write(list.toUtf8());
    file.flush();
    QProcess solve;
    solve.start(QStringLiteral(TQ_SOLVE_EXE), {QStringLiteral("--from"), file.fileName()});
    solve.waitForFinished(60000);
    const QStringList lines = QString::fromUtf8(solve.readAllStandardError()).split(QLatin1Char('\n'));
    for (int i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].startsWith(QStringLiteral("这局已无法获胜"))) return lines[i + 1];
    return QStringLiteral("(no reason in: %1)").arg(lines.join(QLatin1Char('|')));
}

}  // namespace

class HintTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { UseDeterministicEngine(); }

    void cleanup() {
        SetDemoObserver({});
        EndGame();
    }

    // The board read from the squares equals the solver's own replay of the
    // same lines: squares that moved, squares removed, the lock at each count.
    void boardAsSolverPosition_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("lock");      // the solver's count, 3 meaning free
        QTest::addColumn<bool>("hundred");  // "100" still on the board
        QTest::newRow("new board") << QString() << 3 << true;
        QTest::newRow("one removal") << QStringLiteral("1,91") << 3 << true;
        // The second 1,91 removes nothing (92 is gone) and swaps them back.
        QTest::newRow("swaps that moved squares")
            << QStringLiteral("1,91\r\n91,11\r\n1,91\r\n2,3\r\n3,2") << 3 << true;
        QTest::newRow("lock 0") << QStringLiteral("100,90") << 0 << true;
        QTest::newRow("lock 1") << QStringLiteral("100,90\r\n1,2") << 1 << true;
        QTest::newRow("lock 2") << QStringLiteral("100,90\r\n1,2\r\n4,5") << 2 << true;
        QTest::newRow("lock 3") << QStringLiteral("100,90\r\n1,2\r\n4,5\r\n6,7") << 3 << true;
        QTest::newRow("locked, a quiet swap") << QStringLiteral("100,90\r\n1,2\r\n1,2") << 1 << true;
        QTest::newRow("locked used again") << QStringLiteral("100,90\r\n1,2\r\n100,80") << 0 << true;
        QTest::newRow("100 gone") << QStringLiteral("10,90") << 3 << false;
        QTest::newRow("100 gone while locked") << QStringLiteral("100,80\r\n10,90") << 1 << false;
        QTest::newRow("twenty lines of the built-in solution")
            << QStringList(MoveListLines(BuiltInSolution()).mid(0, 20)).join(QStringLiteral("\r\n")) << 3 << true;
    }

    void boardAsSolverPosition() {
        QFETCH(QString, list);
        QFETCH(int, lock);
        QFETCH(bool, hundred);
        StartGame();
        const std::vector<solver::Move> moves = Moves(list);
        Play(moves);
        const solver::Board replayed = solver::ReplayList(moves).board;
        const solver::Board read = BoardPosition();
        for (int n = 1; n <= 100; ++n)
            QVERIFY2(read.cellOf[n] == replayed.cellOf[n],
                     qPrintable(QStringLiteral("square %1: read in cell %2, the solver has it in %3")
                                    .arg(n).arg(read.cellOf[n]).arg(replayed.cellOf[n])));
        for (int cell = 0; cell < 100; ++cell) QCOMPARE(read.squareAt[cell], replayed.squareAt[cell]);
        QCOMPARE(read.removedCount, replayed.removedCount);
        QCOMPARE(read.removedCount, game.removedCount);
        QCOMPARE(std::min(replayed.swapsSinceHundred, 3), lock);
        QCOMPARE(read.swapsSinceHundred, lock);
        QCOMPARE(read.Present(100), hundred);
        if (hundred) QCOMPARE(IsDisabled(Square(100)), lock < 3);
        QVERIFY(SamePosition(read, replayed));
        // A pending selection is no part of the position.
        ClickSquare(Tag(FindSquaresByNumber(1, 99).at(0)).toInt());
        QVERIFY(SamePosition(BoardPosition(), replayed));
    }

    // A new board: two squares in one line blink, alone, in the selected
    // look and return; the caption names them; nothing is clicked. Asked
    // again, the same move comes at once, from the same analysis.
    void hintOnANewBoard() {
        StartGame();
        const QString steps = EditText(StepsBox());
        LookWatch watch;
        watch.Arm();
        Choose(kHintItem);
        QVERIFY(WaitForVerdict());
        watch.on = false;
        const QRegularExpressionMatch m = kHintCaption.match(MainCaption());
        QVERIFY2(m.hasMatch(), qPrintable(MainCaption()));
        const int a = m.captured(1).toInt(), b = m.captured(2).toInt();
        QVERIFY(InLine(BoardPosition(), a, b));
        QCOMPARE(m.captured(1), Caption(Square(a)));   // numbers as the squares' captions ("01")
        QCOMPARE(watch.seen, (std::set<QString>{QString::number(a), QString::number(b)}));
        QVERIFY(BlueSquares().isEmpty());
        QCOMPARE(EditText(StepsBox()), steps);
        QCOMPARE(game.totalMoves, 0);
        QCOMPARE(game.gameStartTime, 0);
        QCOMPARE(game.firstSelected, 0);
        const int more = m.captured(3).toInt();
        QVERIFY(more >= 99);

        const QString caption = MainCaption();
        SetCaption(MainWindow(), kTitle);
        Choose(kHintItem);
        QVERIFY(!AnalysisRunning());   // answered inside the command
        QCOMPARE(MainCaption(), caption);

        // Following it: the board changed, so the next hint is a new analysis
        // whose move continues the win one move shorter or so.
        ClickSquare(a);
        ClickSquare(b);
        QCOMPARE(game.totalMoves, 1);
        Choose(kHintItem);
        QVERIFY(AnalysisRunning());
        QVERIFY(WaitForVerdict());
        QVERIFY2(kHintCaption.match(MainCaption()).hasMatch(), qPrintable(MainCaption()));
    }

    // The tray's popup is the same menu: the same hint, the same looks.
    void hintFromTheTrayKeepsAPendingSelection() {
        StartGame();
        ClickSquare(45);
        QueueMenuChoice(kHintItem);
        OnTrayEvent(3);
        QVERIFY(WaitForVerdict());
        QVERIFY2(kHintCaption.match(MainCaption()).hasMatch(), qPrintable(MainCaption()));
        QCOMPARE(game.firstSelected, 1);
        QCOMPARE(game.firstSquare, Square(45));
        QCOMPARE(BlueSquares(), QStringList{QStringLiteral("45")});
        // The selection still completes as before.
        ClickSquare(46);
        QCOMPARE(game.totalMoves, 1);
    }

    void hintDuringAMoveAnswersWithAMessage() {
        StartGame();
        ClickSquare(1);
        bool asked = false;
        At(700, [&] {
            QCOMPARE(game.busy, 1);
            Choose(kHintItem);
            asked = true;
        });
        ClickSquare(2);
        QVERIFY(asked);
        QVERIFY(!AnalysisRunning());
        QCOMPARE(ShownMessages().size(), 1);
        QCOMPARE(ShownMessages().last().text, kMoveUnderWayHint);
        QCOMPARE(game.totalMoves, 1);
    }

    // After 10,90 "100" is gone: the box says so in tavmir-solve's words; Yes
    // settles (the report, then a new game), No leaves everything as it was.
    void lostBoard_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("answer");
        QTest::newRow("hint, yes") << kHintItem << QStringLiteral("是");
        QTest::newRow("hint, no") << kHintItem << QStringLiteral("否");
        QTest::newRow("demonstration, yes") << kFinishItem << QStringLiteral("是");
        QTest::newRow("demonstration, no") << kFinishItem << QStringLiteral("否");
    }

    void lostBoard() {
        QFETCH(QString, item);
        QFETCH(QString, answer);
        StartGame();
        ClickSquare(10);
        ClickSquare(90);
        QVERIFY(Square(100).isNull());
        const QString before = Snapshot();
        QueueMessageAnswer(answer);
        Choose(item);
        QVERIFY(WaitForVerdict());
        QCOMPARE(ShownMessages().size(), answer == QStringLiteral("是") ? 2 : 1);
        const ShownMessage box = ShownMessages().first();
        QVERIFY2(box.text.startsWith(QStringLiteral("这局已无法获胜：100 已被消去")), qPrintable(box.text));
        QVERIFY(box.text.endsWith(QStringLiteral("\n\n要终止清算吗？")));
        QCOMPARE(box.title.trimmed(), QString());
        QCOMPARE(box.buttons.size(), 2);
        QVERIFY(box.buttons.contains(QStringLiteral("是")) && box.buttons.contains(QStringLiteral("否")));
        QVERIFY(LoadedWindow(Design::DemoControl).isNull());
        if (answer == QStringLiteral("否")) {
            QCOMPARE(Snapshot(), before);
            return;
        }
        QVERIFY(ShownMessages().last().text.startsWith(QStringLiteral("总共走了 1 步，其中消掉方格的有 1 步")));
        QCOMPARE(SquaresOnBoard(), 100);
        QCOMPARE(game.gameStartTime, 0);
    }

    // The lost box words every kind of loss as tavmir-solve does: games of
    // random play, played in the game, one of each kind that needs no search.
    void lossReasonsAsTheSolverWordsThem() {
        StartGame();
        std::set<int> kinds;
        // Random play loses mostly by "100" gone, no pair to 100 left, or strays.
        for (int i = 0; i < 200 && kinds.size() < 3; ++i) {
            const uint64_t seed = 1 + uint64_t(i / 2);
            const std::vector<solver::Move> moves = solver::RandomGame(seed, i % 2 ? 90 : 20 + int(seed % 78));
            const solver::Loss loss = solver::ProvenLoss(solver::ReplayList(moves).board);
            if (loss == solver::Loss::None || !kinds.insert(int(loss)).second) continue;
            NewGame();
            Play(moves);
            QueueMessageAnswer(QStringLiteral("否"));
            Choose(kHintItem);
            QVERIFY(WaitForVerdict());
            const QString box = ShownMessages().last().text;
            QVERIFY2(box.startsWith(QStringLiteral("这局已无法获胜：")) &&
                         box.endsWith(QStringLiteral("\n\n要终止清算吗？")),
                     qPrintable(box));
            const QString reason = box.mid(8, box.size() - 8 - 9);
            QCOMPARE(reason, SolverReason(QString::fromStdString(solver::FormatSteps(moves))));
        }
        QVERIFY2(kinds.size() >= 3, qPrintable(QStringLiteral("only %1 kinds of loss found").arg(kinds.size())));
    }

    void undecidedBoard_data() {
        QTest::addColumn<QString>("item");
        QTest::newRow("hint") << kHintItem;
        QTest::newRow("demonstration") << kFinishItem;
    }

    void undecidedBoard() {
        QFETCH(QString, item);
        StartGame();
        ClickSquare(1);
        ClickSquare(91);
        const auto gate = InstallGate(solver::Completion{});
        gate->Open();
        SetCaption(MainWindow(), kTitle);
        QString before = Snapshot();
        Choose(item);
        QVERIFY(WaitForVerdict());
        QCOMPARE(MainCaption(), kUndecidedCaption);
        before.replace(kTitle, kUndecidedCaption);
        QCOMPARE(Snapshot(), before);
        QVERIFY(ShownMessages().isEmpty());
        QVERIFY(LoadedWindow(Design::DemoControl).isNull());
    }

    // Each action that changes or ends the game while the engine works: the
    // worker is told to stop, its verdict is never shown, nothing breaks.
    void analysisDroppedBy_data() {
        QTest::addColumn<QString>("action");
        QTest::newRow("a click on the board") << QStringLiteral("click");
        QTest::newRow("a new game") << QStringLiteral("new game");
        QTest::newRow("a settlement") << QStringLiteral("settle");
        QTest::newRow("a replay") << QStringLiteral("replay");
        QTest::newRow("the exit") << QStringLiteral("exit");
    }

    void analysisDroppedBy() {
        QFETCH(QString, action);
        StartGame();
        ClickSquare(1);
        ClickSquare(1, Qt::RightButton);   // the clock runs: 终止清算 is enabled
        const auto gate = InstallGate(WonWith({{1, 91}}));
        const QString title = MainCaption();
        Choose(kHintItem);
        QVERIFY(AnalysisRunning());
        QCOMPARE(MainCaption(), title);   // not at once
        PumpRealTime(400);
        QCOMPARE(MainCaption(), kAnalysingCaption);
        QCOMPARE(gate->calls.load(), 1);

        if (action == QStringLiteral("click")) {
            ClickSquare(45);
        } else if (action == QStringLiteral("new game")) {
            QueueMessageAnswer(QStringLiteral("确定"));
            Choose(QStringLiteral("新游戏"));
        } else if (action == QStringLiteral("settle")) {
            Choose(QStringLiteral("终止清算"));
        } else if (action == QStringLiteral("replay")) {
            QGuiApplication::clipboard()->setText(QStringLiteral("2,3\r\n"));
            QTest::keyClick(WidgetOf(StepsBox()), Qt::Key_B, Qt::ControlModifier);
        } else {
            Choose(QStringLiteral("退出"));
        }
        const bool exit = action == QStringLiteral("exit");
        // The exit stops the worker only in its clean-up, after the event loop.
        QCOMPARE(AnalysisRunning(), exit);
        gate->Open();
        PumpRealTime(300);
        QVERIFY(!AnalysisRunning());
        if (exit) {
            QVERIFY(IsEnding());
            QVERIFY(!ControlExists(MainWindow()));
            ExitCleanup();
            return;
        }
        QVERIFY(gate->cancelledWhenReturning.load());
        QVERIFY2(!MainCaption().startsWith(QStringLiteral("提示")), qPrintable(MainCaption()));
        QVERIFY(MainCaption() != kAnalysingCaption);
        const QStringList blue = BlueSquares();
        QCOMPARE(blue, action == QStringLiteral("click") ? QStringList{QStringLiteral("45")} : QStringList{});
        QCOMPARE(game.busy, 0);
        // The game goes on: a later hint is a fresh analysis and shows.
        gate->calls = 0;
        Choose(kHintItem);
        QVERIFY(WaitForVerdict());
        QCOMPARE(gate->calls.load(), 1);
        QCOMPARE(MainCaption(), QStringLiteral("提示：对调 01 和 91（再走 1 步可以获胜）"));
    }

    // The exit's clean-up tells a search under way to stop and waits for it.
    void exitCleanupStopsTheSearch() {
        StartGame();
        std::atomic<bool> stopped{false};
        SetAnalysisEngine([&stopped](const solver::Board&, const std::atomic<bool>& cancel) {
            while (!cancel.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            stopped = true;
            return solver::Completion{};
        });
        Choose(kHintItem);
        PumpRealTime(100);
        Choose(QStringLiteral("退出"));
        ProcessPendingEvents();
        ExitCleanup();
        QVERIFY(stopped.load());
        ProcessPendingEvents();
        QVERIFY(!AnalysisRunning() || IsEnding());
    }

    // Twenty moves of the player, then the completion plays through the
    // driver on that same board and wins; the report counts both.
    void finishingDemonstrationWins_data() {
        QTest::addColumn<bool>("pendingSelection");
        QTest::newRow("plain") << false;
        QTest::newRow("a first square selected") << true;
    }

    void finishingDemonstrationWins() {
        QFETCH(bool, pendingSelection);
        StartGame();
        const QStringList lines = MoveListLines(BuiltInSolution()).mid(0, 20);
        for (const QString& line : lines) {
            const MoveLine m = ParseMoveLine(line);
            ClickSquare(m.first);
            ClickSquare(m.second);
        }
        QCOMPARE(game.totalMoves, 20);
        const int removed = game.removedCount;
        if (pendingSelection) ClickSquare(Tag(FindSquaresByNumber(1, 100).at(3)).toInt());
        int played = 0, removedAtStart = -1;
        bool hintDisabled = false;
        DemoObserver observer;
        observer.lineStarted = [&](int n) {
            if (n == 1) removedAtStart = game.removedCount;
            hintDisabled = MenuDisabled(MenuItem::Hint);
        };
        observer.linePlayed = [&](int) { ++played; };
        observer.skipBadLine = [](int) {
            QTest::qFail("the finishing demonstration asked about a line", __FILE__, __LINE__);
            return false;
        };
        SetDemoObserver(observer);
        Choose(kFinishItem);
        QVERIFY(WaitForVerdict());
        QCOMPARE(removedAtStart, removed);   // no new game first
        QVERIFY(hintDisabled);
        QVERIFY(!MenuDisabled(MenuItem::Hint));
        QCOMPARE(ShownMessages().size(), 1);
        const QString report = ShownMessages().last().text;
        QVERIFY2(report.startsWith(QStringLiteral("总共走了 %1 步，其中消掉方格的有 99 步，您总共消去了 100 个方格")
                                       .arg(20 + played)),
                 qPrintable(report));
        QVERIFY(report.contains(kVictory));
        QVERIFY(LoadedWindow(Design::DemoControl).isNull());
        QCOMPARE(SquaresOnBoard(), 100);
        QCOMPARE(game.demoActive + game.demoState + game.firstSelected, 0);
    }

    // While a replay runs: 提示... is disabled, the finishing item refused.
    void duringAReplay() {
        StartGame();
        bool disabled = false, refused = false;
        At(3000, [&] {
            disabled = MenuDisabled(MenuItem::Hint);
            Choose(kHintItem);
            QVERIFY(!AnalysisRunning());
            Choose(kFinishItem);
            refused = !ShownMessages().isEmpty() && ShownMessages().last().text == kAlreadyRunning;
            QVERIFY(!AnalysisRunning());
            game.demoState = 0;   // as the stop button does
        });
        Choose(kBuiltInItem);
        QVERIFY(disabled);
        QVERIFY(refused);
        QVERIFY(!MenuDisabled(MenuItem::Hint));
    }
};

TQ_TEST_MAIN(HintTest)
#include "test_hint.moc"
