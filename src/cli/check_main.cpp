// tavmir-check: replays a move list through the game's own rules and
// demonstration driver, headless and on a virtual clock, and reports what
// happened.
#include "app/Program.h"
#include "board/Board.h"
#include "board/GameState.h"
#include "board/Moves.h"
#include "demo/Demo.h"
#include "demo/MoveList.h"
#include "ui/Runtime.h"
#include "ui/TestHooks.h"
#include "Version.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>

namespace {

const char* const kUsage = R"(Usage: tavmir-check [--json] [--stop-at-error] FILE
       tavmir-check [--json] [--stop-at-error] -      (reads the list from standard input)

Replays a TavmirQuenda move list exactly as the game's demonstration would,
without opening a window, playing sounds or waiting, and tells whether it
clears the board.

A move list is UTF-8 text with one move per line, "first,second", for example
    1,91
    91,11
Lines end in CR LF, as the game reads them (a list with LF-only line ends is
one single line to the game, and so it is here).

Options:
  --json            print one JSON object instead of the readable summary
  --stop-at-error   end the replay at the first bad line (the game's "No"
                    answer); by default bad lines are skipped ("Yes")
  --help            show this text
  --version         show the version

Exit status: 0 the list wins, 1 it does not, 2 the file cannot be read or the
arguments are wrong.

Example:
  tavmir-solve --seed 3 > moves.txt && tavmir-check moves.txt
)";

struct Move {
    int line;
    PairOutcome outcome;
    QString caption;
};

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
    QList<QJsonArray> rows;
    for (const SquareRef square : squares)
        rows.append(QJsonArray{int(ToNumber(Tag(square))), ControlLeft(square) / 50, ControlTop(square) / 50});
    std::sort(rows.begin(), rows.end(), [](const QJsonArray& a, const QJsonArray& b) { return a[0].toInt() < b[0].toInt(); });
    for (const QJsonArray& row : rows) s.remaining.append(row);
    s.steps = EditText(NamedControl(Design::Main, QStringLiteral("编辑框步骤")));
    return s;
}

const char* OutcomeName(PairOutcome::Kind kind) {
    switch (kind) {
    case PairOutcome::Refused: return "refused";
    case PairOutcome::Removed: return "removed";
    case PairOutcome::Gone: return "gone";
    case PairOutcome::Won: return "won";
    }
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    bool json = false, stopAtError = false;
    QString path;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--json")) json = true;
        else if (arg == QLatin1String("--stop-at-error")) stopAtError = true;
        else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == QLatin1String("--version")) {
            std::puts("tavmir-check " TQ_VERSION);
            return 0;
        } else if (path.isEmpty() && (arg == QLatin1String("-") || !arg.startsWith(QLatin1Char('-')))) path = arg;
        else {
            std::fprintf(stderr, "tavmir-check: unexpected argument '%s' (see --help)\n", argv[i]);
            return 2;
        }
    }
    if (path.isEmpty()) {
        std::fputs("tavmir-check: no move list given (see --help)\n", stderr);
        return 2;
    }
    QFile file;
    const bool opened = path == QLatin1String("-") ? file.open(stdin, QIODevice::ReadOnly)
                                                   : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened) {
        std::fprintf(stderr, "tavmir-check: cannot read '%s': %s\n", qPrintable(path), qPrintable(file.errorString()));
        return 2;
    }
    const QString list = QString::fromUtf8(file.readAll());

    // Headless, silent, and with a throw-away settings store.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("SDL_AUDIODRIVER", "dummy");
    QTemporaryDir settingsDir;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) qputenv("XDG_RUNTIME_DIR", settingsDir.path().toLocal8Bit());
    // The toolkit's remarks about the missing screen mean nothing here.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    QApplication app(argc, argv);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    UseVirtualClock(true);
    SetSoundObserver({});
    WriteSettingValue(kSettingsRoot, kFirstStartPath, kFirstStartDone);

    QList<Move> moves;
    int currentLine = 0, linesPlayed = 0, skipped = 0, refused = 0;
    Snapshot atReport;
    SetDemoObserver({[&](int n) { currentLine = n; }, [&](int) { ++linesPlayed; }});
    SetPairObserver([&](const PairOutcome& o) {
        if (o.kind == PairOutcome::Refused) ++refused;
        moves.append({currentLine, o, Caption(MainWindow())});
    });
    SetMessageBoxHook([&](QMessageBox* box) {
        const QString text = box->text();
        QMessageBox::StandardButton answer = QMessageBox::Ok;
        if (box->button(QMessageBox::Yes)) {
            answer = stopAtError ? QMessageBox::No : QMessageBox::Yes;
            if (!stopAtError) ++skipped;
        } else if (text.startsWith(QStringLiteral("总共走了")) && !atReport.taken) {
            atReport = TakeSnapshot();   // the board as the report counted it, before the new game
        }
        if (QAbstractButton* b = box->button(answer)) b->click();
    });

    if (!InitProgram()) {
        std::fputs("tavmir-check: the game could not start\n", stderr);
        return 2;
    }
    const quint64 wonBefore = GamesWon();
    RunDemonstration(list);
    const bool won = GamesWon() != wonBefore;
    const Snapshot result = atReport.taken ? atReport : TakeSnapshot();
    const int lines = int(MoveListLines(list).size());

    if (json) {
        QJsonArray moveArray;
        for (const Move& m : moves) {
            QJsonObject o{{"line", m.line},
                          {"first", m.outcome.first},
                          {"second", m.outcome.second},
                          {"outcome", OutcomeName(m.outcome.kind)},
                          {"caption", m.caption}};
            o.insert("removed", m.outcome.kind == PairOutcome::Removed ? QJsonValue(m.outcome.removed) : QJsonValue());
            moveArray.append(o);
        }
        const QJsonObject report{{"lines", lines},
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
        std::printf("lines: %d, played: %d, skipped: %d, refused pairs: %d\n", lines, linesPlayed, skipped, refused);
        std::printf("swaps: %d, removing swaps: %d, squares removed: %d, squares left: %d\n", result.totalMoves,
                    result.eliminatingMoves, result.removedCount, result.squaresLeft);
        std::printf("%s\n", won ? "won: the list clears the board" : "not won");
    }
    Destroy(MainWindow());
    ProcessPendingEvents();
    return won ? 0 : 1;
}
