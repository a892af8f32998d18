// Randomised interleavings on the virtual clock: seeded sequences of clicks,
// pointer moves, menu and tray commands, replays, control-window buttons and
// message-box answers, many of them fired from inside the game's own waits.
// After every step, and inside the waits, the game state must stay sound.
//
// TQ_MONKEY_SEQUENCES sets how many sequences run (default 100), TQ_MONKEY_SEED
// the first seed (sequence i uses seed + i), TQ_MONKEY_LOG=1 prints every
// sequence's steps, TQ_MONKEY_WATCHDOG_S the real seconds one step may take
// before it counts as a hang (default 120). A failure prints its seed and
// step log; replay it with
//   TQ_MONKEY_SEED=<seed> TQ_MONKEY_SEQUENCES=1 ./tests/monkey/test_monkey
#include "app/Commands.h"
#include "board/Board.h"
#include "board/GameState.h"
#include "demo/MoveList.h"
#include "support/GameDriver.h"
#include "support/Invariants.h"
#include "support/TestSupport.h"
#include "ui/Runtime.h"
#include "ui/TestHooks.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QSettings>
#include <QSystemTrayIcon>
#include <QUrl>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

// Weak, so its address is null when no sanitizer runtime is linked; initTestCase() tests that
// before calling it.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace {

// A top-level step runs at depth 1 and a step injected into its waits at depth 2. At depth 3
// RandomStep() gives kInject weight 0 and AnswerStep() attaches no callback, though steps
// scheduled earlier can still fire deeper than that.
constexpr int kMaxDepth = 3;               // nested injections beyond this only act, never nest further
constexpr int kMaxPending = 6;             // injected steps waiting on the clock at once
// Measured on the virtual clock, which PumpCheck() reads. A step that hangs without pumping never
// gets that far, so the watchdog thread measures real time as well.
constexpr qint64 kStepVirtualLimit = 1800000;   // 30 virtual minutes in one top-level step is a hang
constexpr int kBoardCheckEvery = 8;        // pumps between full board checks

// Sums over the whole run: sequences() clears them once, RunSequence() only adds to them.
struct Totals {
    quint64 sequences = 0, steps = 0, replays = 0, movesResolved = 0;
    // Steps run from inside a wait, and what was under way then.
    quint64 injected = 0, duringMove = 0, duringReplay = 0, whilePaused = 0, inMessageBox = 0;
    qint64 longestStepMs = 0;   // real time
};

// The state of the current sequence plus the run's totals. RunSequence() resets the fields that
// must not carry over from one seed to the next; a new field of that sort has to be reset there
// too.
struct Monkey {
    std::mt19937 rng;
    quint32 seed = 0;
    int sequence = 0;
    int topStep = 0;
    int depth = 0;
    int pending = 0;
    // True from the end of StartGame() to the end of the last step. The checks do nothing while it
    // is false, because the game is only half built during the start.
    bool inSequence = false;
    bool starting = false;   // inside StartGame: nothing may end the program
    // DeadControlAccesses() as it stood after the start, passed to MomentFault() and IdleFault()
    // as the count to compare with.
    int deadBaseline = 0;
    // The value of game.totalMoves at the last pump, from which movesResolved takes its
    // increments.
    int lastTotalMoves = 0;
    quint64 pumps = 0;
    qint64 stepStartVirtual = 0;
    // The first fault found, empty while there is none. Once set, it mutes further checks and ends
    // the loop in RunSequence().
    QString failure;
    Totals totals;
};

// One global object, because the callbacks handed to At() and QueueMessageAnswer() run long after
// the step that made them and reach the state through it.
Monkey m;

// The log is read by the watchdog thread and the crash handlers too.
std::timed_mutex logMutex;
// Guarded by logMutex; cleared at the start of each sequence, so it holds the steps of one seed
// only.
std::vector<std::string> stepLog;
// Set by whoever reports first, so an abort() that follows a report does not print a second one.
// RunOne() clears it for the next sequence.
std::atomic<bool> dumped{false};
std::atomic<qint64> stepStartReal{0};   // 0 while no top-level step runs
std::atomic<quint32> currentSeed{0};
std::atomic<int> watchdogSeconds{120};

// The steady clock, which neither the virtual clock nor a change of the system time affects.
qint64 RealMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Builds lines such as "[12] t=5400   left click on square 7": step, virtual time, two blanks of
// indent per depth, text. The text goes in last, so a "%1" inside it is not taken for a place
// marker.
void Log(const QString& what) {
    const QString line = QStringLiteral("[%1] t=%2 %3%4")
                             .arg(m.topStep)
                             .arg(UptimeMs())
                             .arg(QString(2 * m.depth, QLatin1Char(' ')))
                             .arg(what);
    std::lock_guard lock(logMutex);
    stepLog.push_back(line.toStdString());
}

// Called from the test thread, the watchdog and the signal handlers; the first caller prints,
// later ones return. The seed shown is the sequence's own, so the printed command replays just
// that sequence.
void Dump(const char* why) {
    if (dumped.exchange(true)) return;
    const quint32 seed = currentSeed.load();
    std::fprintf(stderr, "\nMONKEY FAILURE: %s\n  seed %u (sequence %d, top-level step %d)\n"
                         "  replay: TQ_MONKEY_SEED=%u TQ_MONKEY_SEQUENCES=1 ./tests/monkey/test_monkey\n"
                         "  step log:\n",
                 why, seed, m.sequence, m.topStep, seed);
    std::unique_lock lock(logMutex, std::defer_lock);
    // The wait is bounded because the thread that holds the lock may be stuck for good; the seed
    // is already printed by then, and only the steps would be missing.
    if (lock.try_lock_for(std::chrono::seconds(2))) {
        for (const std::string& line : stepLog) std::fprintf(stderr, "    %s\n", line.c_str());
    } else {
        std::fprintf(stderr, "    (log busy)\n");
    }
    std::fflush(stderr);
}

void OnDeath() { Dump("sanitizer report (see above)"); }

void OnSignal(int sig) {
    Dump(sig == SIGABRT ? "abort" : "signal");
    // The default action must be back before raise(), or the signal would land here again. Raising
    // it anew lets the process end by the signal itself, so the caller sees a crash and not a
    // normal exit.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// The offscreen platform's complaints about raising and sizing, thousands of
// times over, would bury a failure's report.
QtMessageHandler previousHandler = nullptr;
void QuietPlatform(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtWarningMsg && (text.startsWith(QLatin1String("This plugin does not support")) ||
                                 text.contains(QLatin1String("systemTrayWindowChanged"))))
        return;
    if (previousHandler) previousHandler(type, context, text);
}

// Keeps the first fault, since later ones are often its consequences. It does not stop the step
// under way: RunSequence() looks at m.failure when the top-level step has returned.
void Fail(const QString& what) {
    if (!m.failure.isEmpty()) return;
    m.failure = what;
    Log(QStringLiteral("FAILED: ") + what);
}

// ---------------------------------------------------------------- randomness

int Rand(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m.rng); }
// Like every random choice here it draws from m.rng. Adding, dropping or reordering a draw shifts
// all later ones, and a seed noted earlier then plays a different sequence.
bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(m.rng) < p; }
// The list must not be empty: size 0 would ask Rand() for the range 0 to -1. The result refers
// into the list, so a caller that passes a braced list has to copy the element within the same
// expression, as the callers here do.
template <typename T> const T& Pick(const std::vector<T>& v) { return v[size_t(Rand(0, int(v.size()) - 1))]; }

// Index into weights, drawn in proportion to them.
int Weighted(const std::vector<double>& weights) {
    // An entry with weight 0 is never drawn, which is how RandomStep() and RandomMenuCaption()
    // switch choices off without shifting the indices.
    return int(std::discrete_distribution<int>(weights.begin(), weights.end())(m.rng));
}

// ---------------------------------------------------------------- the game as seen from outside

bool Alive() { return !IsEnding() && ControlExists(MainWindow()); }

QWidget* MainWidget() { return WidgetOf(MainWindow()); }

bool WindowClickable() {
    QWidget* w = MainWidget();
    // windowHandle() is null until the widget has a native window, and the pointer steps send
    // their events to that window, not to the widget.
    return Alive() && w && w->windowHandle();
}

// Where square n stood when the board was built.
QPoint OriginalCell(int n) { return QPoint(((n - 1) % 10) * 50 + 25, ((n - 1) / 10) * 50 + 25); }

// The board is 10 by 10 cells of 50 pixels, so 0 to 499 covers it exactly in both directions.
QPoint RandomBoardPoint() { return QPoint(Rand(0, 499), Rand(0, 499)); }

QString Describe(QPoint p) { return QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y()); }

// ---------------------------------------------------------------- invariants

void CheckMoment(const QString& where, bool withBoard = true) {
    // Outside a sequence the game is being built or torn down, and after a first failure its state
    // is known to be bad; a check would add only noise in both cases.
    if (!m.inSequence || !m.failure.isEmpty()) return;
    const QString fault = MomentFault(m.deadBaseline, withBoard);
    if (!fault.isEmpty()) Fail(where + QStringLiteral(": ") + fault);
}

// Back at the test's top level: no handler runs, so the game must be idle.
void CheckIdle() {
    if (!m.inSequence || !m.failure.isEmpty()) return;
    const QString fault = IdleFault(m.deadBaseline);
    if (!fault.isEmpty()) Fail(QStringLiteral("idle: ") + fault);
}

void RescueStep();
void PumpCheck();

// The check runs from the driver's schedule, whose due entries run one after
// another: while an injected step runs, the check queued behind it would
// wait too. Every step therefore arms a fresh one, and only the newest runs.
quint64 checkToken = 0;
void ArmPumpCheck() {
    // Entries already queued stay in the schedule. If 7 is waiting when an injected step arms 8,
    // the entry for 7 later finds checkToken at 8 and does nothing, so a single chain of checks
    // goes on.
    const quint64 token = ++checkToken;
    At(0, [token] {
        if (token == checkToken) PumpCheck();
    });
}

// Runs inside every event pump of the game's waits.
void PumpCheck() {
    // Queues the next check before anything else, so the chain goes on whichever way this call
    // returns.
    ArmPumpCheck();
    if (!m.inSequence) return;
    ++m.pumps;
    // Only a rise counts: from 5 to 7 adds 2, while a new game's drop from 7 to 0 adds nothing and
    // just moves the base.
    if (game.totalMoves > m.lastTotalMoves) m.totals.movesResolved += quint64(game.totalMoves - m.lastTotalMoves);
    m.lastTotalMoves = game.totalMoves;
    if (UptimeMs() - m.stepStartVirtual > kStepVirtualLimit) {
        Dump("no progress: one top-level step ran for 30 virtual minutes");
        // Fail() would not help here, as it is looked at only once the step returns, which this
        // one does not. The report is already out, so OnSignal() ends the process without printing
        // another.
        std::abort();
    }
    CheckMoment(QStringLiteral("in a wait"), m.pumps % kBoardCheckEvery == 0);
    // A paused replay waits for a button that nobody would press otherwise.
    if (game.demoState == 2 && m.pending == 0 && Alive()) {
        // Counting the rescue as pending keeps the following pumps from scheduling more of them.
        // If the replay is still paused after it, a later pump schedules the next one.
        ++m.pending;
        At(Rand(0, 2500), [] {
            --m.pending;
            RescueStep();
        });
    }
}

// ---------------------------------------------------------------- move lists

QString FullWidth(const QString& text) {
    // Only digits change, for example 7 to U+FF17; the comma stays ASCII, and RandomLine()
    // sometimes widens it separately.
    QString out;
    for (QChar c : text) out += c.isDigit() ? QChar(char16_t(0xFF10 + c.digitValue())) : c;
    return out;
}

QString RandomPair() {
    const int a = Rand(1, 100);
    int b = Rand(1, 100);
    if (Chance(0.6)) {   // same row or column of the starting layout
        // For a = 37 this gives r = 3 and c = 6: the same row yields b from 31 to 40, the same
        // column 7, 17 and so on to 97. Either may hit 37 itself and name one square twice.
        const int r = (a - 1) / 10, c = (a - 1) % 10;
        b = Chance(0.5) ? r * 10 + Rand(0, 9) + 1 : Rand(0, 9) * 10 + c + 1;
    }
    return QStringLiteral("%1,%2").arg(a).arg(b);
}

QString RandomLine() {
    const QStringList solution = MoveListLines(BuiltInSolution());
    switch (Rand(0, 13)) {
    // Four of the fourteen cases give an ordinary pair; the others bend one rule each or take a
    // line from the solution.
    case 0: case 1: case 2: case 3: return RandomPair();
    // Numbers just outside 1 to 100, on either side and in either field.
    case 4: return Pick<QString>({"0,5", "5,101", "-3,7", "101,1", "100,0", "-0,1"});
    // Values an int cannot hold. 4294967297 is 2^32 + 1 and would turn into 1 if cut to 32 bits, a
    // valid square; 2147483648 and -2147483649 lie one past the two ends of int; 1e400 is beyond a
    // double as well.
    case 5: return Pick<QString>({"99999999999999999999,1", "1e300,5", "4294967297,3", "2147483648,1",
                                  "1e400,1e400", "-2147483649,2", "1" + QString(300, QLatin1Char('0')) + ",4"});
    // Missing, empty, blank and surplus fields.
    case 6: return Pick<QString>({"", "5", "abc", ",", ",,", "1,91,7", ",5", "5,", "\t", " "});
    case 7: {
        QString line = FullWidth(RandomPair());
        if (Chance(0.3)) line.replace(QLatin1Char(','), QChar(0xFF0C));
        return line;
    }
    case 8: return Pick<QString>({" 100.7 , 90 ", "\t5,6", "+5,+6", "5.9,6.1", "1e1,2e1", ".5e2,1E1", "0x10,3"});
    // A "line" with a break inside it: "5\n,6" tears one pair into two incomplete lines once it
    // stands in a list.
    case 9: return Pick<QString>({"1,91\n91,11", "1,91\r91,11", "5\n,6", "\n"});
    case 10: return solution.value(Rand(0, int(solution.size()) - 1));
    // Text outside ASCII: words, ideographic blanks beside a number, a character that takes two
    // UTF-16 units, and the replacement character.
    case 11: return Pick<QString>({"一,二", QStringLiteral("\u3000 5,6"), QStringLiteral("５,\u3000６"),
                                   QStringLiteral("\U0001F600,1"), QString(QChar(0xFFFD)) + ",2"});
    default: {
        const int n = Rand(1, 100);
        // arg() fills both markers with the same number, so a line such as "7,7" names one square
        // twice.
        return QStringLiteral("%1,%1").arg(n);
    }
    }
}

QString RandomMoveList() {
    const QString& solution = BuiltInSolution();
    switch (Rand(0, 11)) {
    case 0: return solution;
    // The cut may fall anywhere, also inside a number or between CR and LF.
    case 1: return solution.left(Rand(0, int(solution.size())));
    case 2: {
        // Takes the first lines of the solution, possibly none, and puts one to four odd lines
        // among them. An insert position equal to the size appends.
        QStringList lines = MoveListLines(solution).mid(0, Rand(0, 111));
        for (int i = Rand(1, 4); i > 0; --i) lines.insert(Rand(0, int(lines.size())), RandomLine());
        return lines.join(QStringLiteral("\r\n"));
    }
    // Lists with no move in them. QString(QChar(0)) is one NUL character, not an empty string.
    case 3: return Pick<QString>({"", "\r\n", "\r\n\r\n", "\n", "   ", QString(QChar(0))});
    default: {
        const QString sep = Pick<QString>({"\r\n", "\r\n", "\r\n", "\r\n", "\n", "\r"});
        QString text;
        for (int i = Rand(1, 12); i > 0; --i) {
            text += RandomLine();
            // About one break in seven is drawn afresh, so a list can mix its line endings.
            text += Chance(0.85) ? sep : Pick<QString>({"\r\n", "\n", "\r", "\n\r"});
        }
        // Removes as many characters as sep has, whatever the last break was: with sep CR LF and a
        // last line "5,6\n" it leaves "5,", a line cut off in the middle.
        if (Chance(0.4)) text.chop(sep.size());
        if (Chance(0.15)) text += sep;
        return text;
    }
    }
}

// ---------------------------------------------------------------- steps

enum Kind {
    // kKindCount must stay last: it sizes the weight list in RandomStep(), whose drawn index is
    // cast straight to Kind. A new kind needs a weight there and a case in RunKind().
    kLeftClick, kPairClick, kRightClick, kHover, kMenu, kMenuByRightClick, kTray, kTraySignal, kCtrlB,
    kControlButton, kControlClose, kAnswer, kInject, kRun, kEsc, kLateInput, kKey, kKindCount
};

QString RandomMenuCaption() {
    struct Choice { MenuItem item; double weight; };
    static const std::vector<Choice> choices{
        {MenuItem::NewGame, 20}, {MenuItem::Settle, 20}, {MenuItem::Rules, 6}, {MenuItem::About, 6},
        {MenuItem::ReleasePage, 3}, {MenuItem::QuietMode, 5}, {MenuItem::KeepOnTop, 5},
        {MenuItem::BuiltInSolution, 5}, {MenuItem::DemoHelp, 5}, {MenuItem::Exit, 1.5},
        {MenuItem::Hint, 8}, {MenuItem::FinishDemo, 4},
        {MenuItem::CancelMenu, 5}, {MenuItem::Solutions, 2}, {MenuItem::File, 2}};
    std::vector<double> weights;
    // Exit gets weight 0 during the start, when StartGame() still needs a running program; its
    // place in the list remains, so the indices keep matching.
    for (const Choice& c : choices) weights.push_back(m.starting && c.item == MenuItem::Exit ? 0 : c.weight);
    weights.push_back(4);   // nothing chosen: the popup is dismissed
    const int i = Weighted(weights);
    // The extra weight has the index just past the table, 15 for the 15 choices, and stands for
    // the empty caption.
    if (i == int(choices.size())) return QString();
    return MenuCaption(choices[size_t(i)].item);
}

// Callers queue the choice before the act that opens the popup, because that act returns only
// after the popup has closed. An empty caption queues nothing.
void QueueMenu(const QString& caption) {
    if (!caption.isEmpty()) QueueMenuChoice(caption);
}

void ClickPoint(QPoint p, Qt::MouseButton button) {
    // The window can be gone by now, for instance after an exit taken in a nested step. That is a
    // legal state, so it is logged and not treated as a failure.
    if (!WindowClickable()) return Log(QStringLiteral("  (window not clickable)"));
    ClickWindowAt(p, button);
}

// Three ways to click: on the square itself wherever it stands, on the cell where it stood at
// first, or anywhere in the window. A square that is gone or disabled falls back from the first
// way to the second.
void LeftClickStep() {
    const int n = Rand(1, 100);
    const SquareRef s = Square(n);
    const int how = Rand(0, 2);
    if (how == 0 && !s.isNull() && !IsDisabled(s)) {
        Log(QStringLiteral("left click on square %1").arg(n));
        ClickSquare(n);
    } else if (how <= 1) {
        // Square 37, for example, began in column 6 and row 3, so the click goes to (325,175),
        // whether that square, another one or none is there now.
        Log(QStringLiteral("left click at the cell of %1 %2").arg(n).arg(Describe(OriginalCell(n))));
        ClickPoint(OriginalCell(n), Qt::LeftButton);
    } else {
        // x runs to 563, past the board's last column at 499, so some clicks land to the right of
        // it.
        const QPoint p(Rand(0, 563), Rand(0, 499));
        Log(QStringLiteral("left click at %1").arg(Describe(p)));
        ClickPoint(p, Qt::LeftButton);
    }
}

// Completes a pair in the same row or column, so that games advance.
void PairClickStep() {
    // One call makes one click, so a pair takes two of these steps: without a selection the click
    // goes to a random square, with one it goes to a partner of the selected square.
    const ControlList squares = FindSquaresByNumber(1, 100);
    if (squares.count() == 0) return Log(QStringLiteral("pair click: no squares"));
    SquareRef from = game.firstSelected == 1 && ControlExists(game.firstSquare) ? game.firstSquare
                                                                               : squares.at(Rand(0, squares.count() - 1));
    QVector<SquareRef> partners;
    // Partners are judged by where the squares stand now, not by their numbers, which tell only
    // the starting layout.
    for (const SquareRef s : squares)
        if (s != from && (ControlLeft(s) == ControlLeft(from) || ControlTop(s) == ControlTop(from))) partners << s;
    // Also covers a selected square with no partner in line: the target is then that square
    // itself, clicked once more.
    const SquareRef target = from == game.firstSquare && game.firstSelected == 1 && !partners.isEmpty()
                                 ? partners.at(Rand(0, int(partners.size()) - 1))
                                 : from;
    // 1 to 48 keeps the point off the edges of a 50 pixel square.
    const QPoint at(ControlLeft(target) + Rand(1, 48), ControlTop(target) + Rand(1, 48));
    Log(QStringLiteral("pair click on %1 at %2").arg(Tag(target), Describe(at)));
    if (Chance(0.5) && !IsDisabled(target)) ClickSquare(Tag(target).toInt());
    else ClickPoint(at, Qt::LeftButton);
}

void RightClickStep() {
    if (Chance(0.5)) QueueMenu(RandomMenuCaption());
    if (Chance(0.3) && game.firstSelected == 1 && ControlExists(game.firstSquare) && !IsDisabled(game.firstSquare)) {
        Log(QStringLiteral("right click on the selected square %1").arg(Tag(game.firstSquare)));
        ClickSquare(Tag(game.firstSquare).toInt(), Qt::RightButton);
        return;
    }
    const int n = Rand(1, 100);
    // The board only: a right click on the steps box opens the edit box's own menu.
    const QPoint p = Chance(0.5) ? OriginalCell(n) : RandomBoardPoint();
    Log(QStringLiteral("right click at %1").arg(Describe(p)));
    ClickPoint(p, Qt::RightButton);
}

void HoverStep() {
    const int n = Rand(1, 100);
    if (Chance(0.6) && !Square(n).isNull()) {
        Log(QStringLiteral("pointer over square %1").arg(n));
        MoveMouseOver(n);
        return;
    }
    const QPoint p(Rand(0, 563), Rand(0, 499));
    Log(QStringLiteral("pointer to %1").arg(Describe(p)));
    if (WindowClickable()) QTest::mouseMove(MainWidget()->windowHandle(), p);
}

void MenuStep() {
    const QString caption = RandomMenuCaption();
    Log(QStringLiteral("menu \"%1\"").arg(caption));
    // Has to come first: ShowFileMenu() has already acted on the choice by the time it returns.
    QueueMenu(caption);
    ShowFileMenu();
}

void TrayStep() {
    const int kind = Rand(0, 4);
    // Kind 3 is the one that can use a menu choice; queued for another kind, it would be left for
    // some later popup.
    if (kind == 3) QueueMenu(RandomMenuCaption());
    Log(QStringLiteral("OnTrayEvent(%1)").arg(kind));
    OnTrayEvent(kind);
}

void TraySignalStep() {
    QWidget* w = MainWidget();
    QSystemTrayIcon* tray = w ? w->findChild<QSystemTrayIcon*>() : nullptr;
    if (!tray) return Log(QStringLiteral("tray signal: no icon"));
    static const std::vector<QSystemTrayIcon::ActivationReason> reasons{
        QSystemTrayIcon::Trigger, QSystemTrayIcon::DoubleClick, QSystemTrayIcon::Context,
        QSystemTrayIcon::MiddleClick, QSystemTrayIcon::Unknown};
    const auto why = Pick(reasons);
    if (why == QSystemTrayIcon::Context) QueueMenu(RandomMenuCaption());
    Log(QStringLiteral("tray icon activated (%1)").arg(int(why)));
    // Emits Qt's own signal, so the connection between the icon and the game is exercised too;
    // TrayStep() calls the handler directly.
    Q_EMIT tray->activated(why);
}

void CtrlBStep() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString list = RandomMoveList();
    if (Chance(0.05)) {
        // Data without any text format, to see Ctrl+B meet a clipboard that has no text to paste.
        // The clipboard takes ownership of the object.
        auto* data = new QMimeData;
        data->setData(QStringLiteral("application/octet-stream"), QByteArray("1,91\r\n"));
        clipboard->setMimeData(data);
    } else {
        clipboard->setText(list);
    }
    QWidget* box = WidgetOf(StepsBox());
    if (!box) return Log(QStringLiteral("Ctrl+B: no steps box"));
    // Seven draws in ten send plain Ctrl+B; the rest add Shift, add Alt or leave Ctrl out.
    const int mods = Rand(0, 9);
    const Qt::KeyboardModifiers modifiers = mods == 0 ? Qt::ControlModifier | Qt::ShiftModifier
                                            : mods == 1 ? Qt::NoModifier
                                            : mods == 2 ? Qt::ControlModifier | Qt::AltModifier
                                                        : Qt::ControlModifier;
    // Cut to 60 characters and with its breaks spelled out, so that the step stays on one line of
    // the log.
    QString shown = list.left(60);
    shown.replace(QLatin1String("\r"), QLatin1String("\\r")).replace(QLatin1String("\n"), QLatin1String("\\n"));
    Log(QStringLiteral("key B (modifiers %1) with %2 chars on the clipboard: %3")
            .arg(int(modifiers)).arg(list.size()).arg(shown));
    // A replay started by this key runs within the call, which returns only when it is over. Steps
    // injected meanwhile run nested inside it.
    QTest::keyClick(box, Qt::Key_B, modifiers);
}

void ControlButtonStep() {
    static const std::vector<QString> names{QStringLiteral("按钮暂停演示"), QStringLiteral("按钮终止演示"),
                                            QStringLiteral("按钮退出程序")};
    // Without the 0 the exit button could end the program during the start. Otherwise it has 0.6
    // of 14.6, about 4 in 100.
    const std::vector<double> weights{10, 4, m.starting ? 0 : 0.6};
    const QString name = names[size_t(Weighted(weights))];
    auto* button = qobject_cast<QAbstractButton*>(WidgetOf(NamedControl(Design::DemoControl, name)));
    if (!button) return Log(QStringLiteral("control button %1: no control window").arg(name));
    Log(QStringLiteral("control button %1 (\"%2\")").arg(name, button->text()));
    // click() triggers the button directly, while the mouse click passes through the event
    // handling and can be stopped on the way.
    if (Chance(0.5)) button->click();
    else QTest::mouseClick(button, Qt::LeftButton);
}

void ControlCloseStep() {
    QWidget* w = WidgetOf(LoadedWindow(Design::DemoControl));
    if (!w) return Log(QStringLiteral("close control window: none"));
    Log(QStringLiteral("close the control window"));
    w->close();
}

void InjectedStep(const char* origin);

// The answer waits for the next message box, which may open many steps later. With a callback, a
// whole random step runs while that box is still open.
void AnswerStep() {
    // "否" stands twice and so is drawn twice as often as the others.
    const QString button = Pick<QString>({"确定", "取消", "是", "否", "否", "关闭", ""});
    const bool nested = m.depth < kMaxDepth && Chance(0.35);
    Log(QStringLiteral("next message box answered \"%1\"%2").arg(button, nested ? " after a step" : ""));
    if (nested) QueueMessageAnswer(button, [] { InjectedStep("while a message box is open"); });
    else QueueMessageAnswer(button);
}

void ScheduleInjection(qint64 delay) {
    // At the limit the step is dropped, not postponed.
    if (m.pending >= kMaxPending) return;
    ++m.pending;
    Log(QStringLiteral("inject a step after %1 ms").arg(delay));
    At(delay, [] {
        // Frees the slot before the step runs, so that the step can schedule one of its own.
        --m.pending;
        InjectedStep("injected");
    });
}

// The stages of a move add up to 3.5 s, so the 0 to 4000 ms drawn four times in five reach into
// each of them.
void InjectStep() {
    // Mostly within the span of a move: blink 1.5 s, exchange 0.2 s, flash 1.8 s.
    const qint64 delay = Chance(0.8) ? Rand(0, 4000) : Rand(4000, 30000);
    ScheduleInjection(delay);
}

void RunStep() {
    const int ms = Chance(0.7) ? Rand(0, 600) : Rand(600, 6000);
    Log(QStringLiteral("run for %1 ms").arg(ms));
    // Lets virtual time pass with no input, and injected steps that fall due meanwhile run inside
    // this call.
    RunFor(ms);
}

void EscStep() {
    QWidget* target = Chance(0.5) ? MainWidget() : WidgetOf(StepsBox());
    if (!target) return Log(QStringLiteral("Esc: no window"));
    Log(QStringLiteral("Esc"));
    QTest::keyClick(target, Qt::Key_Escape);
}

// The exit, then input that was already on its way: the window is destroyed
// but only goes at the next event processing, and the input gets there first.
void LateInputStep() {
    // Fetched before the exit, since the lookups no longer find controls afterwards. A QPointer
    // turns null when its widget is deleted, so each input below tests it first.
    QPointer<QWidget> square = WidgetOf(Square(Rand(1, 100)));
    QPointer<QWidget> steps = WidgetOf(StepsBox());
    QPointer<QWidget> main = MainWidget();
    QPointer<QAbstractButton> pause =
        qobject_cast<QAbstractButton*>(WidgetOf(NamedControl(Design::DemoControl, QStringLiteral("按钮暂停演示"))));
    auto* exitButton =
        qobject_cast<QAbstractButton*>(WidgetOf(NamedControl(Design::DemoControl, QStringLiteral("按钮退出程序"))));
    if (exitButton && Chance(0.5)) {
        Log(QStringLiteral("exit button, then late input"));
        exitButton->click();
    } else {
        Log(QStringLiteral("menu \"退出\", then late input"));
        QueueMenu(MenuCaption(MenuItem::Exit));
        ShowFileMenu();
    }
    for (int i = Rand(1, 3); i > 0; --i) {
        switch (Rand(0, 4)) {
        case 0:
            // (25,25) is the middle of a 50 pixel square.
            if (square) QTest::mouseClick(square, Qt::LeftButton, Qt::NoModifier, QPoint(25, 25));
            break;
        case 1:
            if (square) QTest::mouseClick(square, Qt::RightButton, Qt::NoModifier, QPoint(25, 25));
            break;
        case 2:
            if (steps) {
                QGuiApplication::clipboard()->setText(Chance(0.5) ? BuiltInSolution() : RandomMoveList());
                QTest::keyClick(steps, Qt::Key_B, Qt::ControlModifier);
            }
            break;
        case 3:
            if (main && main->windowHandle()) QTest::mouseClick(main->windowHandle(), Qt::RightButton, {}, RandomBoardPoint());
            break;
        default:
            if (pause) pause->click();
            break;
        }
    }
}

// The keyboard: the board's keys, Tab between the board and the steps box,
// F1 and the menu keys, sent to the board, the steps box or the window.
void KeyStep() {
    struct Press { Qt::Key key; Qt::KeyboardModifiers modifiers; const char* name; double weight; };
    static const std::vector<Press> presses{
        {Qt::Key_Left, {}, "Left", 6}, {Qt::Key_Right, {}, "Right", 6}, {Qt::Key_Up, {}, "Up", 6},
        {Qt::Key_Down, {}, "Down", 6}, {Qt::Key_Space, {}, "Space", 8}, {Qt::Key_Return, {}, "Return", 4},
        {Qt::Key_Backspace, {}, "Backspace", 3}, {Qt::Key_Delete, {}, "Delete", 2}, {Qt::Key_Tab, {}, "Tab", 3},
        {Qt::Key_Backtab, Qt::ShiftModifier, "Shift+Tab", 2}, {Qt::Key_Menu, {}, "Menu", 1.5},
        {Qt::Key_F10, Qt::ShiftModifier, "Shift+F10", 1.5}, {Qt::Key_F1, {}, "F1", 1}};
    std::vector<double> weights;
    for (const Press& p : presses) weights.push_back(p.weight);
    const Press& p = presses[size_t(Weighted(weights))];
    // 0 to 6 sends the key to the board, 7 and 8 to the steps box, 9 to the window.
    const int where = Rand(0, 9);
    QWidget* target = where < 7 ? WidgetOf(NamedControl(Design::Main, QStringLiteral("棋盘")))
                      : where < 9 ? WidgetOf(StepsBox())
                                  : MainWidget();
    if (!target) return Log(QStringLiteral("key %1: no window").arg(QLatin1String(p.name)));
    // These two keys ask for a popup menu, so a choice must be ready before the key is sent.
    if (p.key == Qt::Key_Menu || p.key == Qt::Key_F10) QueueMenu(RandomMenuCaption());
    Log(QStringLiteral("key %1 to the %2").arg(QLatin1String(p.name),
                                                where < 7 ? QStringLiteral("board") : where < 9 ? QStringLiteral("steps box")
                                                                                                : QStringLiteral("window")));
    QTest::keyClick(target, p.key, p.modifiers);
}

void RunKind(Kind kind) {
    ++m.totals.steps;
    switch (kind) {
    case kLeftClick: return LeftClickStep();
    case kPairClick: return PairClickStep();
    case kRightClick: return RightClickStep();
    case kHover: return HoverStep();
    case kMenu: return MenuStep();
    // Queues one choice for certain; RightClickStep() may add a second.
    case kMenuByRightClick: QueueMenu(RandomMenuCaption()); return RightClickStep();
    case kTray: return TrayStep();
    case kTraySignal: return TraySignalStep();
    case kCtrlB: return CtrlBStep();
    case kControlButton: return ControlButtonStep();
    case kControlClose: return ControlCloseStep();
    case kAnswer: return AnswerStep();
    case kInject: return InjectStep();
    case kRun: return RunStep();
    case kEsc: return EscStep();
    case kLateInput: return LateInputStep();
    case kKey: return KeyStep();
    case kKindCount: break;
    }
}

void RandomStep() {
    // A loaded control window is the sign that a replay is under way. The weights then favour its
    // buttons, because only they can pause, continue or stop the replay.
    const bool demo = !LoadedWindow(Design::DemoControl).isNull();
    const bool nest = m.depth < kMaxDepth;
    std::vector<double> w(kKindCount, 0);
    w[kLeftClick] = 14;
    w[kPairClick] = 16;
    w[kRightClick] = 5;
    w[kHover] = 8;
    w[kMenu] = 8;
    w[kMenuByRightClick] = 3;
    w[kTray] = 3;
    w[kTraySignal] = 3;
    w[kCtrlB] = 4;
    // The small weight without a replay keeps up the search for a button whose window is not
    // loaded.
    w[kControlButton] = demo ? 30 : 0.5;
    w[kControlClose] = demo ? 3 : 0;
    w[kAnswer] = 6;
    w[kInject] = nest ? 8 : 0;
    w[kRun] = 8;
    // Esc and the late input are off during the start, when nothing may end the program.
    w[kEsc] = m.starting ? 0 : 0.25;
    w[kLateInput] = m.starting ? 0 : 0.25;
    w[kKey] = 10;
    RunKind(Kind(Weighted(w)));
}

void InjectedStep(const char* origin) {
    // A step can come due after its sequence has ended, for instance while the game is shut down;
    // it must then leave the game alone.
    if (!m.inSequence && !m.starting) return;
    ArmPumpCheck();
    ++m.depth;
    // During the start the main window need not exist yet, so Alive() alone would drop the steps
    // injected there.
    if (Alive() || m.starting) {
        Log(QStringLiteral("%1:").arg(QLatin1String(origin)));
        Totals& t = m.totals;
        ++t.injected;
        // Each comparison adds 0 or 1. The counters overlap: one step may fall in a replay, in a
        // move and in a message box at once.
        t.duringMove += game.busy == 1;
        t.duringReplay += game.demoActive == 1;
        t.whilePaused += game.demoState == 2;
        // Relies on the origin texts: those passed by message-box callbacks begin with "while",
        // the one from the schedule does not.
        t.inMessageBox += QByteArray(origin).startsWith("while");
        RandomStep();
    }
    --m.depth;
    CheckMoment(QStringLiteral("after an injected step"));
}

// A paused replay: mostly continue or stop it, sometimes anything else.
void RescueStep() {
    ArmPumpCheck();
    ++m.depth;
    Log(QStringLiteral("paused replay:"));
    if (Alive() && !LoadedWindow(Design::DemoControl).isNull() && Chance(0.85)) {
        // Counted here because this path does not go through RunKind().
        ++m.totals.steps;
        ControlButtonStep();
    } else if (Alive()) {
        RandomStep();
    }
    --m.depth;
}

// ---------------------------------------------------------------- sequences

void ForgetFirstStart() {
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tavmir软件"),
                       QStringLiteral("TavmirQuenda"));
    settings.remove(QStringLiteral("第一次启动"));
    // Writes the removal out at once, so that the start that follows finds no such key and behaves
    // as a first one.
    settings.sync();
}

// Plays one seed from start to last step. The order matters: seed and clock first, then the start
// with the checks off, then the baseline, and only then inSequence. The caller ends the game, also
// when this returns early.
void RunSequence(quint32 seed) {
    m.rng.seed(seed);
    m.seed = seed;
    currentSeed = seed;
    m.topStep = 0;
    m.depth = 0;
    m.pending = 0;
    m.failure.clear();
    m.lastTotalMoves = 0;
    {
        std::lock_guard lock(logMutex);
        stepLog.clear();
    }
    // Each sequence starts at the same virtual time, so a seed replays alike.
    UseVirtualClock(true, 1000);

    const bool firstStart = Chance(0.1);
    Log(QStringLiteral("start, seed %1%2").arg(seed).arg(firstStart ? ", first start" : ""));
    m.starting = true;
    // Sets both time limits going for the start as well, so that a hang inside StartGame() is
    // caught too.
    stepStartReal = RealMs();
    m.stepStartVirtual = UptimeMs();
    if (firstStart) {
        ForgetFirstStart();
        // Queued before StartGame(), because the box opens and closes within that call.
        if (Chance(0.7)) QueueMessageAnswer(QString(), [] { InjectedStep("while the rules are shown"); });
    }
    StartGame(!firstStart);
    m.starting = false;
    stepStartReal = 0;
    // inSequence is still false here, so no check follows; RunOne() sees the failed test itself.
    if (QTest::currentTestFailed()) return;

    // Count replays as they load their control window.
    Handlers& demo = DesignHandlers(Design::DemoControl);
    // The handler already in place is kept and called after counting, so the control window still
    // gets its own set-up.
    auto created = demo.created;
    demo.created = [created] {
        ++m.totals.replays;
        if (created) created();
    };
    // Taken after the start, so that accesses made there do not count against the sequence.
    m.deadBaseline = DeadControlAccesses();
    m.inSequence = true;
    ArmPumpCheck();
    CheckIdle();

    const int steps = Rand(50, 200);
    // Ends early when a step exits the program, which is a normal end, or when a check has failed.
    for (m.topStep = 1; m.topStep <= steps && Alive() && m.failure.isEmpty(); ++m.topStep) {
        stepStartReal = RealMs();
        m.stepStartVirtual = UptimeMs();
        m.depth = 1;
        // Scheduled before the step, so that it can come due inside the waits of that step.
        if (Chance(0.3)) InjectStep();
        RandomStep();
        m.depth = 0;
        m.totals.longestStepMs = std::max(m.totals.longestStepMs, RealMs() - stepStartReal);
        // 0 stops the watchdog between steps. The idle check belongs after the depth is back at 0,
        // when no handler of the game is running.
        stepStartReal = 0;
        CheckIdle();
        if (QTest::currentTestFailed()) break;
    }
    stepStartReal = 0;
    m.inSequence = false;
    ++m.totals.sequences;
}

// One sequence, its log printed on request; on failure its report is
// printed and the reason returned.
QString RunOne(quint32 seed, int index) {
    dumped = false;
    m.sequence = index;
    RunSequence(seed);
    // Only the presence of the variable counts, so a value of 0 prints the log as well.
    if (qEnvironmentVariableIsSet("TQ_MONKEY_LOG")) {
        std::lock_guard lock(logMutex);
        for (const std::string& line : stepLog) std::printf("    %s\n", line.c_str());
    }
    // Two sources: failures recorded by Qt Test inside the support code, and faults noted by
    // Fail().
    const bool failed = QTest::currentTestFailed() || !m.failure.isEmpty();
    if (failed) Dump(m.failure.isEmpty() ? "a check failed (see above)" : qPrintable(m.failure));
    // After the report, so that nothing done in shutting down mixes with the failing steps, and on
    // both paths, so that the next seed starts without a game left over.
    EndGame();
    if (!failed) return {};
    return QStringLiteral("seed %1: %2").arg(seed).arg(m.failure.isEmpty() ? QStringLiteral("see above") : m.failure);
}

}  // namespace

// Qt Test runs the private slots as tests, with cleanup() after each. openUrl() is public so that
// it is not taken for one, and it must stay a slot because QDesktopServices finds it by name.
class MonkeyTest : public QObject {
    Q_OBJECT

public Q_SLOTS:
    // The release page must not start a browser.
    void openUrl(const QUrl&) {}

private Q_SLOTS:
    void initTestCase() {
        // Keeps the handler in place until now, to which QuietPlatform() passes the messages it
        // lets through.
        previousHandler = qInstallMessageHandler(QuietPlatform);
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openUrl");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "openUrl");
        SetFatalErrorHook([](const QString& text) {
            Log(QStringLiteral("fatal runtime error: ") + text);
            Dump("fatal runtime error");
        });
        if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(OnDeath);
        std::signal(SIGABRT, OnSignal);
        std::signal(SIGSEGV, OnSignal);
        if (qEnvironmentVariableIsSet("TQ_MONKEY_WATCHDOG_S"))
            watchdogSeconds = qEnvironmentVariableIntValue("TQ_MONKEY_WATCHDOG_S");
        // The thread has no end of its own and goes with the process. It polls once a second, so a
        // hang is noticed up to a second after the limit.
        std::thread([] {
            for (;;) {
                std::this_thread::sleep_for(std::chrono::seconds(1));
                const qint64 start = stepStartReal.load();
                if (start != 0 && RealMs() - start > qint64(watchdogSeconds.load()) * 1000) {
                    Dump("watchdog: one step ran too long in real time (hang?)");
                    // Leaves without destructors or exit handlers, which could block on whatever
                    // the test thread is stuck in.
                    std::_Exit(3);
                }
            }
        }).detach();
    }

    // For sequences() this comes on top of the EndGame() in RunOne(), so EndGame() has to bear
    // being called twice.
    void cleanup() { EndGame(); }

    void cleanupTestCase() {
        // The handlers refer to this object, so they are taken back before it goes.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    }

    // Faults the monkey found, kept as plain cases (a seed replays only
    // while the step generator stays the same).

    // The exit button pressed while a replay's message box is open: the box
    // returned before the window was really gone, and the next injected
    // click wrote to the steps box of a window that no longer counted.
    void exitFromAMessageBoxDuringAReplay() {
        StartGame();
        const int dead = DeadControlAccesses();
        QueueMessageAnswer(QStringLiteral("确定"));   // line 1 names square 7 twice
        QueueMessageAnswer(QStringLiteral("确定"), [] {
            auto* exit = qobject_cast<QAbstractButton*>(
                WidgetOf(NamedControl(Design::DemoControl, QStringLiteral("按钮退出程序"))));
            QVERIFY(exit);
            exit->click();
        });
        QGuiApplication::clipboard()->setText(QStringLiteral("7,7\r\n7,8\r\n"));
        QTest::keyClick(WidgetOf(StepsBox()), Qt::Key_B, Qt::ControlModifier);
        // The key returns only after the replay, so both boxes have been shown and answered by
        // now.
        QCOMPARE(ShownMessages().size(), 2);
        QVERIFY(IsEnding());
        QCOMPARE(DeadControlAccesses(), dead);
    }

    // Input already on its way when the exit is chosen reaches the window
    // before it goes: a destroyed window takes no more events.
    void inputAfterTheExitIsIgnored() {
        StartGame();
        const int dead = DeadControlAccesses();
        // Plain pointers, valid only until events are processed: the exit leaves the widgets alive
        // up to then. Processing events before the clicks below would leave these dangling.
        QWidget* square = WidgetOf(Square(5));
        QWidget* steps = WidgetOf(StepsBox());
        QueueMenuChoice(MenuCaption(MenuItem::Exit));
        ShowFileMenu();
        QVERIFY(!ControlExists(MainWindow()));
        QTest::mouseClick(square, Qt::LeftButton, Qt::NoModifier, QPoint(25, 25));
        QTest::mouseClick(square, Qt::RightButton, Qt::NoModifier, QPoint(25, 25));
        QGuiApplication::clipboard()->setText(BuiltInSolution());
        QTest::keyClick(steps, Qt::Key_B, Qt::ControlModifier);
        // The one menu is the popup that took the exit; the late right click has opened no other.
        QCOMPARE(OpenedMenus().size(), 1);
        QCOMPARE(game.gameStartTime, 0);
        QVERIFY(LoadedWindow(Design::DemoControl).isNull());
        QCOMPARE(DeadControlAccesses(), dead);
        // Only now does the window go, after all the late input has reached it.
        ProcessPendingEvents();
        QVERIFY(IsEnding());
    }

    void sequences() {
        const int count = qEnvironmentVariableIsSet("TQ_MONKEY_SEQUENCES")
                              ? qEnvironmentVariableIntValue("TQ_MONKEY_SEQUENCES")
                              : 100;
        const quint32 first = qEnvironmentVariableIsSet("TQ_MONKEY_SEED")
                                  ? quint32(qEnvironmentVariable("TQ_MONKEY_SEED").toULong())
                                  : 1;
        std::printf("monkey: %d sequences from seed %u\n", count, first);
        std::fflush(stdout);
        m.totals = {};
        const qint64 began = RealMs();
        for (int i = 0; i < count; ++i) {
            // Each sequence gets a seed of its own, not a continued stream, so sequence 57 can be
            // replayed without the 56 before it.
            const QString failure = RunOne(first + quint32(i), i);
            // QFAIL returns from the function, so the first failing seed ends the run and the
            // totals are not printed.
            if (!failure.isEmpty()) QFAIL(qPrintable(failure));
            if ((i + 1) % 25 == 0) {
                std::printf("monkey: %d sequences, %.0f s\n", i + 1, (RealMs() - began) / 1000.0);
                std::fflush(stdout);
            }
        }
        const Totals& t = m.totals;
        std::printf("monkey: %llu steps injected inside waits: %llu during a move, %llu during a replay, "
                    "%llu in a paused replay, %llu while a message box was open\n",
                    static_cast<unsigned long long>(t.injected), static_cast<unsigned long long>(t.duringMove),
                    static_cast<unsigned long long>(t.duringReplay), static_cast<unsigned long long>(t.whilePaused),
                    static_cast<unsigned long long>(t.inMessageBox));
        std::printf("monkey totals: %llu sequences, %llu steps, %llu replays started, %llu moves resolved, "
                    "%.1f s (longest step %.1f s)\n",
                    static_cast<unsigned long long>(t.sequences), static_cast<unsigned long long>(t.steps),
                    static_cast<unsigned long long>(t.replays), static_cast<unsigned long long>(t.movesResolved),
                    (RealMs() - began) / 1000.0, t.longestStepMs / 1000.0);
        std::fflush(stdout);
    }
};

// The limit of 604800000 ms is seven days; a value already in the environment is kept. It is set
// before qExec() so that it holds for the tests run there.
int main(int argc, char** argv) {
    // Qt Test would end one long test function after five minutes.
    if (qEnvironmentVariableIsEmpty("QTEST_FUNCTION_TIMEOUT")) qputenv("QTEST_FUNCTION_TIMEOUT", "604800000");
    PrepareTestEnvironment();
    QApplication app(argc, argv);
    InitTestRuntime();
    MonkeyTest tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "test_monkey.moc"
