// Real durations of the blink, the exchange, the flash and a whole removing
// move on the real clock, next to their nominal values. Not a test: prints.
// Usage: bench_effects [runs]
#include "BenchEnvironment.h"

#include "app/Program.h"
#include "board/Board.h"
#include "board/Effects.h"
#include "board/GameState.h"
#include "ui/Registry.h"
#include "ui/Runtime.h"

#include <QApplication>
#include <QMouseEvent>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// Asks for the range n to n and takes the first match; a number no longer on the board gives an
// empty reference.
SquareRef Square(int n) {
    const ControlList found = FindSquaresByNumber(n, n);
    return found.count() ? found.at(0) : SquareRef();
}

// A left click as the window system delivers it: press, then release.
void Click(int n) {
    // A missing square makes the click do nothing, so the caller has to check that the move really
    // happened.
    QWidget* w = rt::WidgetQuiet(Square(n));
    if (!w) return;
    const QPointF p(25, 25);
    // The buttons argument is the state after the event: left held for the press, none for the
    // release.
    QMouseEvent press(QEvent::MouseButtonPress, p, w->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // sendEvent runs the handlers before it returns, so work they do synchronously falls within
    // the time measured around Click.
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, p, w->mapToGlobal(p), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

double Seconds(const std::function<void()>& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The list must not be empty, since the mean divides by its size and the extremes are
// dereferenced. The lower bound of one run in main ensures that.
void Report(const char* name, const std::vector<double>& s, const char* nominal) {
    const double mean = [&] {
        double sum = 0;
        for (double v : s) sum += v;
        return sum / double(s.size());
    }();
    std::printf("%-16s min %6.3f s  mean %6.3f s  max %6.3f s   nominal %s\n", name,
                *std::min_element(s.begin(), s.end()), mean, *std::max_element(s.begin(), s.end()), nominal);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    // Text that is no number reads as 0 and is raised to 1, as are negative counts; without an
    // argument there are 3 runs.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const BenchEnvironment environment;
    QApplication app(argc, argv);
    BenchEnvironment::FirstStartDone();
    if (!InitProgram()) {
        std::fprintf(stderr, "bench_effects: MainWindow could not be loaded\n");
        return 1;
    }
    ProcessPendingEvents();
    std::printf("%d runs each, real clock\n", runs);

    std::vector<double> blink, exchange, flash, move;
    for (int r = 0; r < runs; ++r) {
        // BlinkPair and AnimateSwap take no arguments, so their pair is set in the shared game
        // state, afresh for each run.
        game.firstSquare = Square(1);
        game.currentSquare = Square(2);
        blink.push_back(Seconds([] { BlinkPair(); }));
        exchange.push_back(Seconds([] { AnimateSwap(); }));
        flash.push_back(Seconds([] { FlashPair(Square(5), QStringLiteral("01 + 04 = 5"), {}, false); }));
    }
    Report("BlinkPair", blink, "1.53 s");
    Report("AnimateSwap", exchange, "0.30 s");
    Report("FlashPair", flash, "1.89 s");

    for (int r = 0; r < runs; ++r) {
        // Each run needs a new board, because the move before it took the square 3 away. Setting
        // it up stays outside the timed part.
        NewGame();
        ProcessPendingEvents();
        move.push_back(Seconds([] {
            Click(1);
            Click(2);   // 01 + 02 = 3: the square 3 is flashed and removed
        }));
        // Checks both the counter and the board. A failed move is only reported on stderr; its
        // time is already in the list and still counts in the figures.
        if (game.removedCount != 1 || FindSquaresByNumber(3, 3).count() != 0)
            std::fprintf(stderr, "bench_effects: the move removed nothing\n");
    }
    // The nominal value is the sum of the three effects above: 1.53 + 0.30 + 1.89 = 3.72 s.
    Report("removing move", move, "~3.7 s");

    Destroy(MainWindow());
    ProcessPendingEvents();
    ExitCleanup();
    return 0;
}
