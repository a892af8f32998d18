// How long 提示... takes in the game, from the menu command to its answer (the
// caption, or the lost box shown), on the real engine and worker thread. Not
// a test: prints. The games' moves are played through the game's own rules
// on an instant virtual clock; only the hint is timed, on the real clock.
// Usage: bench_hint [NEWBOARDS] [GAME...]   (games as solve_positions writes them)
#include "BenchEnvironment.h"

#include "app/Commands.h"
#include "app/Program.h"
#include "board/Analysis.h"
#include "board/Board.h"
#include "board/GameState.h"
#include "board/Moves.h"
#include "demo/MoveList.h"
#include "ui/Runtime.h"
#include "ui/TestHooks.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point answeredAt;
bool answered = false;

void Answered() {
    if (!answered) answeredAt = Clock::now();
    answered = true;
}

// Chooses 提示... in the real popup menu, as a player does.
QAction* ChooseHint(QMenu* menu) {
    for (QAction* a : menu->actions())
        if (a->text() == MenuCaption(MenuItem::Hint)) return a;
    return nullptr;
}

void Play(const QString& list) {
    for (const QString& line : MoveListLines(list)) {
        const MoveLine m = ParseMoveLine(line);
        for (const int n : {m.first, m.second}) {
            const ControlList found = FindSquaresByNumber(n, n);
            if (found.count() == 0) continue;
            game.demoActive = 1;
            game.currentSquare = found.at(0);
            ResolveMove();
            game.demoActive = 0;
        }
    }
}

enum class Answer { Hint, Lost, Undecided, None };

// Milliseconds from the command to the answer.
double TimeHint(Answer& answer) {
    answered = false;
    const QString before = Caption(MainWindow());
    SetCaption(MainWindow(), kTitle);
    const Clock::time_point start = Clock::now();
    ShowFileMenu();
    // The verdict arrives as an event; the caption is written as it is handled.
    while (AnalysisRunning() && std::chrono::duration<double>(Clock::now() - start).count() < 30) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        ProcessPendingEvents();
    }
    Answered();
    const QString caption = Caption(MainWindow());
    answer = caption.startsWith(QStringLiteral("提示：")) ? Answer::Hint
             : caption == QStringLiteral("没有找到获胜的走法，也没能证明已无法获胜") ? Answer::Undecided
                                                                                    : Answer::None;
    (void)before;
    return std::chrono::duration<double, std::milli>(answeredAt - start).count();
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

void Summary(const char* what, const std::vector<double>& ms) {
    const auto within = [&](double limit) { return std::count_if(ms.begin(), ms.end(), [&](double t) { return t <= limit; }); };
    std::printf("%s: %zu hints\n  median %.1f ms, 90th %.1f ms, 99th %.1f ms, max %.1f ms\n", what, ms.size(),
                Percentile(ms, 0.5), Percentile(ms, 0.9), Percentile(ms, 0.99), Percentile(ms, 1.0));
    std::printf("  within 100 ms: %td (%.1f %%), within 1 s: %td (%.1f %%)\n", within(100),
                100.0 * double(within(100)) / double(ms.size()), within(1000),
                100.0 * double(within(1000)) / double(ms.size()));
}

// The offscreen platform's complaints, once per new board, would bury the figures.
void QuietPlatform(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtWarningMsg && type != QtInfoMsg && type != QtDebugMsg)
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

}  // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(QuietPlatform);
    const BenchEnvironment environment;
    QApplication app(argc, argv);
    BenchEnvironment::FirstStartDone();
    SetPopupMenuHook(ChooseHint);
    SetPumpHook([] {
        if (!AnalysisRunning()) Answered();
    });
    bool lost = false;
    SetMessageBoxHook([&](QMessageBox* box) {
        Answered();
        lost = box->text().startsWith(QStringLiteral("这局已无法获胜"));
        QTimer::singleShot(0, box, [box] {
            for (QAbstractButton* b : box->buttons())
                if (b->text() == QStringLiteral("否")) b->click();
        });
    });
    if (!InitProgram()) {
        std::fprintf(stderr, "bench_hint: MainWindow could not be loaded\n");
        return 1;
    }
    ProcessPendingEvents();
    UseVirtualClock(true);
    UseInstantWaits(true);

    const int newBoards = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    std::vector<double> fresh;
    Answer answer;
    const double first = TimeHint(answer);   // the worker thread starts here
    std::printf("new board, the first hint of the process: %.1f ms (%s)\n", first,
                answer == Answer::Hint ? "a hint" : "NO HINT");
    std::fflush(stdout);
    for (int i = 0; i < newBoards; ++i) {
        SetAnalysisEngine({});   // forgets the verdict known for this board
        fresh.push_back(TimeHint(answer));
    }
    Summary("new board, verdict not yet known", fresh);
    SetCaption(MainWindow(), kTitle);
    {
        const Clock::time_point start = Clock::now();
        ShowFileMenu();
        std::printf("new board, asked again: %.3f ms\n",
                    std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }

    std::vector<double> times;
    int hints = 0, losses = 0, undecided = 0;
    double slowest = 0;
    QString slowestGame;
    for (int i = 2; i < argc; ++i) {
        QFile file(QString::fromLocal8Bit(argv[i]));
        if (!file.open(QIODevice::ReadOnly)) continue;
        NewGame();
        Play(QString::fromUtf8(file.readAll()));
        lost = false;
        const double ms = TimeHint(answer);
        times.push_back(ms);
        hints += answer == Answer::Hint;
        losses += lost;
        undecided += answer == Answer::Undecided;
        if (ms > slowest) slowest = ms, slowestGame = file.fileName();
    }
    if (!times.empty()) {
        Summary("games in progress", times);
        std::printf("  answers: %d hints, %d lost boxes, %d undecided\n", hints, losses, undecided);
        std::printf("  slowest: %.1f ms, %s\n", slowest, qPrintable(slowestGame));
    }

    Destroy(MainWindow());
    ProcessPendingEvents();
    ExitCleanup();
    return 0;
}
