// tavmir-check: replays a move list through the game's own rules and
// demonstration driver, headless and on a virtual clock, and reports what
// happened.
#include "app/Program.h"
#include "board/Board.h"
#include "board/GameState.h"
#include "board/Moves.h"
#include "demo/Demo.h"
#include "demo/MoveList.h"
#include "ui/Registry.h"
#include "ui/Runtime.h"
#include "ui/TestHooks.h"
#include "Version.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QSettings>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTextEdit>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The steps box keeps its text as written; laid out for nobody to see, it
// cost more than the replay itself.
class NoLayout : public QAbstractTextDocumentLayout {
public:
    using QAbstractTextDocumentLayout::QAbstractTextDocumentLayout;
    void draw(QPainter*, const PaintContext&) override {}
    // -1 is Qt's answer for a point with no text under it.
    int hitTest(const QPointF&, Qt::HitTestAccuracy) const override { return -1; }
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override { return {}; }
    QRectF frameBoundingRect(QTextFrame*) const override { return {}; }
    QRectF blockBoundingRect(const QTextBlock&) const override { return {}; }

protected:
    // The document calls this after each edit. Doing nothing here is what makes a long steps text
    // cheap to append to.
    void documentChanged(int, int, int) override {}
};

const char* const kUsage = R"(Usage: tavmir-check [--json] [--stop-at-error] FILE
       tavmir-check [--json] [--stop-at-error] -      (reads the list from standard input)

Replays a TavmirQuenda move list exactly as the game's demonstration would,
without opening a window, playing sounds or waiting, and tells whether it
clears the board.

A move list is text with one move per line, "first,second", for example
    1,91
    91,11
Lines end in CR LF or LF. The text is read as UTF-8 (a leading byte order
mark is ignored); a file that is not valid UTF-8 is read as GB18030, as
lists saved on Chinese systems are, and full-width digits count as digits.
Lists larger than 64 MiB are refused.

Options:
  --json            print one JSON object instead of the readable summary
  --stop-at-error   end the replay at the first bad line (the game's "No"
                    answer); by default bad lines are skipped ("Yes")
  --help            show this text
  --version         show the version

While a long list runs, its progress is shown on standard error when that is
a terminal.

Exit status: 0 the list wins, 1 it does not, 2 the file cannot be read, is
larger than 64 MiB, or the arguments are wrong.

Example:
  tavmir-solve --seed 3 > moves.txt && tavmir-check moves.txt
)";

// Far beyond any real list (a game has at most a few hundred moves), and
// small enough that reading /dev/zero or an endless pipe stops early.
constexpr qint64 kInputLimit = qint64(64) << 20;

// Reads the whole file (or standard input for "-") up to the limit. The name
// is used as given, so names that are not valid UTF-8 open too.
bool ReadInput(const char* path, QByteArray& bytes) {
    const bool standardInput = std::strcmp(path, "-") == 0;
    const int fd = standardInput ? STDIN_FILENO : ::open(path, O_RDONLY | O_CLOEXEC);
    // Failures leave through here: it prints the reason, closes the descriptor unless it is
    // standard input, and returns false for the caller to pass on.
    auto fail = [&](const char* reason) {
        std::fprintf(stderr, "tavmir-check: cannot read '%s': %s\n", path, reason);
        if (fd >= 0 && !standardInput) ::close(fd);
        return false;
    };
    if (fd < 0) return fail(std::strerror(errno));
    struct stat info {};
    // Refuses a large regular file before reading any of it. Pipes and devices have no useful size
    // and are caught by the running total in the loop.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > kInputLimit)
        return fail("larger than 64 MiB, the limit for a move list");
    char chunk[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n == 0) break;
        if (n < 0) {
            // An interrupted read has delivered nothing, so it is simply tried again.
            if (errno == EINTR) continue;
            return fail(std::strerror(errno));
        }
        // Checked before appending, so the buffer never passes the limit. A list of exactly 64 MiB
        // is still accepted.
        if (bytes.size() + n > kInputLimit) return fail("larger than 64 MiB, the limit for a move list");
        bytes.append(chunk, n);
    }
    if (!standardInput) ::close(fd);
    return true;
}

// UTF-8 without its byte order mark; anything else as GB18030.
QString DecodeList(QByteArrayView bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes = bytes.sliced(3);
    // With this flag the decoder keeps an initial mark as a character instead of dropping it; the
    // list's own mark has already been cut off.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8(bytes);
    // The error state means something only now that the assignment to a QString has run the
    // decoder. One invalid sequence anywhere sends the whole list to GB18030, so the two encodings
    // are never mixed within a list.
    if (!utf8.hasError()) return text;
    QStringDecoder gb18030("GB18030", QStringDecoder::Flag::ConvertInitialBom);
    return gb18030(bytes);
}

// "line n of total (p %)" on a terminal's standard error, rewritten in place
// once a run has taken 2 s, and cleared at the end.
class Progress {
public:
    explicit Progress(qsizetype total) : total(total), shown(false), onTerminal(::isatty(STDERR_FILENO) != 0) {}
    ~Progress() { Clear(); }
    // The carriage return and the escape sequence wipe the terminal line. Nothing is written
    // unless a line is showing, so calling this by hand and again from the destructor does no
    // harm.
    void Clear() {
        if (shown) std::fputs("\r\033[K", stderr);
        shown = false;
    }
    void LineStarted(int n) {
        if (!onTerminal) return;
        const auto now = Clock::now();
        // Lines can start far faster than anyone can read: after the first two seconds the display
        // changes at most five times a second.
        if (now - start < std::chrono::seconds(2) || now - lastShown < std::chrono::milliseconds(200)) return;
        lastShown = now;
        shown = true;
        std::fprintf(stderr, "\rtavmir-check: line %d of %lld (%d %%)\033[K", n, static_cast<long long>(total),
                     int(100.0 * n / double(total)));
        std::fflush(stderr);
    }

private:
    using Clock = std::chrono::steady_clock;
    // Real time, unlike the virtual clock the replay runs on, since this is about how long the
    // user has waited.
    const Clock::time_point start = Clock::now();
    Clock::time_point lastShown;
    qsizetype total;
    bool shown, onTerminal;
};

// Interrupted runs end the replay, remove their temporary folder and then
// end by the signal as usual.
volatile std::sig_atomic_t caughtSignal = 0;

// Storing the number is about all a signal handler may do. The flag is looked at when a line
// starts and again after the replay.
extern "C" void OnSignal(int signal) { caughtSignal = signal; }

void CatchSignals() {
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

// Puts the default action back and raises the signal again, so the parent process sees a death by
// signal and not an ordinary exit. No destructors run on this path, which is why the folder is
// removed by hand.
[[noreturn]] void EndBySignal(QTemporaryDir& dir) {
    dir.remove();
    std::signal(caughtSignal, SIG_DFL);
    std::raise(caughtSignal);
    // Reached only if the raised signal did not end the process, for example because it is
    // blocked. 128 plus the number is the shells' convention: SIGINT, 2, gives 130.
    std::_Exit(128 + caughtSignal);
}

// One resolved pair for the JSON output: the list line it came from, its outcome, and the window's
// caption when the outcome was reported.
struct Move {
    int line;
    PairOutcome outcome;
    QString caption;
};

// The closing figures of a game as plain values, which outlast the new game started after a
// report. The taken flag tells a filled snapshot from a default one.
struct Snapshot {
    bool taken = false;
    int totalMoves = 0, eliminatingMoves = 0, removedCount = 0, squaresLeft = 0;
    QString steps;
    QJsonArray remaining;
};

Snapshot TakeSnapshot() {
    Snapshot s;
    s.taken = true;
    s.totalMoves = game.totalMoves;
    s.eliminatingMoves = game.eliminatingMoves;
    s.removedCount = game.removedCount;
    const ControlList squares = FindSquaresByNumber(1, 100);
    s.squaresLeft = squares.count();
    // Each entry is number, column, row. Cells are 50 pixels wide and high, so a square at left
    // 150, top 200 is written with 3 and 4.
    QList<QJsonArray> rows;
    for (const SquareRef square : squares)
        rows.append(QJsonArray{int(ToNumber(Tag(square))), ControlLeft(square) / 50, ControlTop(square) / 50});
    // Sorted by number, so the output does not depend on the order in which the squares were
    // found.
    std::sort(rows.begin(), rows.end(), [](const QJsonArray& a, const QJsonArray& b) { return a[0].toInt() < b[0].toInt(); });
    for (const QJsonArray& row : rows) s.remaining.append(row);
    s.steps = EditText(NamedControl(Design::Main, QStringLiteral("编辑框步骤")));
    return s;
}

const char* OutcomeName(PairOutcome::Kind kind) {
    // Without a default label a compiler can warn when a new kind has no name here.
    switch (kind) {
    case PairOutcome::Refused: return "refused";
    case PairOutcome::Removed: return "removed";
    case PairOutcome::Gone: return "gone";
    case PairOutcome::Won: return "won";
    }
    return "";
}

}  // namespace

// Checks the arguments and reads the whole list before any toolkit object exists, so input errors
// end early with status 2. Then the environment, observers and message hook are set up,
// InitProgram starts the game, RunDemonstration plays the list, and what the hooks gathered is
// printed.
int main(int argc, char** argv) {
    bool json = false, stopAtError = false;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--json") json = true;
        else if (arg == "--stop-at-error") stopAtError = true;
        else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--version") {
            std::puts("tavmir-check " TQ_VERSION);
            return 0;
        } else if (!path && (arg == "-" || !arg.startsWith('-'))) path = argv[i];
        else {
            // A second file name ends up here too, as only one list is taken.
            std::fprintf(stderr, "tavmir-check: unexpected argument '%s' (see --help)\n", argv[i]);
            return 2;
        }
    }
    if (!path) {
        std::fputs("tavmir-check: no move list given (see --help)\n", stderr);
        return 2;
    }
    QString list;
    {
        // Scoped so that the raw bytes, up to 64 MiB, are given back before the replay begins.
        QByteArray bytes;
        if (!ReadInput(path, bytes)) return 2;
        list = DecodeList(bytes);
    }
    const qsizetype lines = MoveListLines(list).size();

    // Headless, silent, and with a throw-away settings store.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settingsDir;
    // Installed after the list has been read, so Ctrl+C during input from a terminal or pipe still
    // ends the program at once.
    CatchSignals();
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) qputenv("XDG_RUNTIME_DIR", settingsDir.path().toLocal8Bit());
    // The toolkit's remarks about the missing screen mean nothing here.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    // Created after the environment variables are set, because the platform is chosen while the
    // application object is being built.
    QApplication app(argc, argv);
    // A new path applies only to QSettings objects made later, so this comes before the first
    // setting is written.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    UseVirtualClock(true);
    UseInstantWaits(true);
    SilenceSound();
    WriteSettingValue(kSettingsRoot, kFirstStartPath, kFirstStartDone);

    QList<Move> moves;
    int currentLine = 0, linesPlayed = 0, skipped = 0, refused = 0;
    Snapshot atReport;
    Progress progress(lines);
    // The three callbacks are for a line starting, a line played and a bad line; the last one's
    // result says whether the replay goes on.
    SetDemoObserver({[&](int n) {
                         currentLine = n;
                         progress.LineStarted(n);
                         // The handler only leaves a number behind; the request to end is made
                         // here, between moves.
                         if (caughtSignal) SetEnding();
                         // No event loop runs here: boxes asked to go are deleted by hand.
                         QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                     },
                     [&](int) { ++linesPlayed; },
                     [&](int) {
                         if (stopAtError) return false;
                         ++skipped;
                         return true;
                     }});
    // currentLine was set when the line started, which ties the outcome to its place in the list.
    // Moves are stored only for --json, so a long list costs no memory otherwise.
    SetPairObserver([&](const PairOutcome& o) {
        if (o.kind == PairOutcome::Refused) ++refused;
        if (json) moves.append({currentLine, o, Caption(MainWindow())});
    });
    // Nobody is there to answer a message box, so each one is looked at and closed from here. The
    // score report is recognised by the opening words of SettlementText, and the two must change
    // together. Only the first report is kept.
    SetMessageBoxHook([&](QMessageBox* box) {
        if (box->text().startsWith(QStringLiteral("总共走了")) && !atReport.taken)
            atReport = TakeSnapshot();   // the board as the report counted it, before the new game
        if (QAbstractButton* b = box->escapeButton()) b->click();   // OK for every box left
    });

    // Runs after the hooks are in place, so a message box shown during the start is closed as
    // well.
    if (!InitProgram()) {
        std::fputs("tavmir-check: the game could not start\n", stderr);
        return 2;
    }
    // Nobody sees the board: nothing is painted.
    rt::Widget(MainWindow())->setUpdatesEnabled(false);
    // The steps box gains a line with each swap, so its layout is replaced before the first one.
    // The document owns the new layout and deletes the old.
    for (QTextEdit* box : rt::Widget(MainWindow())->findChildren<QTextEdit*>())
        box->document()->setDocumentLayout(new NoLayout(box->document()));
    // A win ends in SettleGame, which starts a new game, so the board cannot show it afterwards. A
    // change in this counter can.
    const quint64 wonBefore = GamesWon();
    RunDemonstration(list);
    progress.Clear();
    // An interrupted replay prints no result, since its figures would pass for those of the full
    // list.
    if (caughtSignal) EndBySignal(settingsDir);
    const bool won = GamesWon() != wonBefore;
    // A list that ends without a score report leaves its game standing, so the figures are read
    // from the board now.
    const Snapshot result = atReport.taken ? atReport : TakeSnapshot();

    if (json) {
        QJsonArray moveArray;
        for (const Move& m : moves) {
            QJsonObject o{{"line", m.line},
                          {"first", m.outcome.first},
                          {"second", m.outcome.second},
                          {"outcome", OutcomeName(m.outcome.kind)},
                          {"caption", m.caption}};
            // The key is there for each move, with null where no single number was removed. A won
            // pair has null too, although two squares went.
            o.insert("removed", m.outcome.kind == PairOutcome::Removed ? QJsonValue(m.outcome.removed) : QJsonValue());
            moveArray.append(o);
        }
        // QJsonObject keeps its keys sorted, so the printed order is not the one written here.
        const QJsonObject report{{"lines", int(lines)},
                                 {"linesPlayed", linesPlayed},
                                 {"skippedLines", skipped},
                                 {"refusedPairs", refused},
                                 {"totalMoves", result.totalMoves},
                                 {"eliminatingMoves", result.eliminatingMoves},
                                 {"removedCount", result.removedCount},
                                 {"squaresLeft", result.squaresLeft},
                                 {"won", won},
                                 {"remaining", result.remaining},
                                 {"moves", moveArray},
                                 {"steps", result.steps}};
        std::fputs(QJsonDocument(report).toJson(QJsonDocument::Compact).constData(), stdout);
        std::fputs("\n", stdout);
    } else {
        std::printf("lines: %lld, played: %d, skipped: %d, refused pairs: %d\n", static_cast<long long>(lines), linesPlayed, skipped, refused);
        std::printf("swaps: %d, removing swaps: %d, squares removed: %d, squares left: %d\n", result.totalMoves,
                    result.eliminatingMoves, result.removedCount, result.squaresLeft);
        std::printf("%s\n", won ? "won: the list clears the board" : "not won");
    }
    // Widgets have to go before the application object does, so the window is destroyed here and
    // the events still waiting are handled.
    Destroy(MainWindow());
    ProcessPendingEvents();
    // A signal that arrived while the result was being printed still decides how the process ends.
    if (caughtSignal) EndBySignal(settingsDir);
    return won ? 0 : 1;
}
