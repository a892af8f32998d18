// Wall time of the built-in solution's replay on the real clock, next to the
// pace the effects set. Not a test: prints. The score report is answered OK.
#include "BenchEnvironment.h"

#include "app/Program.h"
#include "board/Board.h"
#include "board/GameState.h"
#include "demo/Demo.h"
#include "demo/MoveList.h"
#include "ui/Runtime.h"
#include "ui/TestHooks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>

namespace {

// Adds user and system time of the whole process, worker threads included, so only the difference
// of two calls is meaningful.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    const BenchEnvironment environment;
    QApplication app(argc, argv);
    BenchEnvironment::FirstStartDone();

    QStringList shown;
    std::chrono::steady_clock::time_point reportAt;
    // Only the first box sets reportAt, while every text is collected, so an unexpected second box
    // shows up in the result without moving the measured time.
    SetMessageBoxHook([&](QMessageBox* box) {
        if (shown.isEmpty()) reportAt = std::chrono::steady_clock::now();
        shown << box->text();
        // The click is queued so that it runs from a later event loop pass and not inside the
        // hook. With the box as context, it is dropped if the box is destroyed first.
        QTimer::singleShot(0, box, [box] {
            if (!box->buttons().isEmpty()) box->buttons().first()->click();
        });
    });
    if (!InitProgram()) {
        std::fprintf(stderr, "bench_demo: MainWindow could not be loaded\n");
        return 1;
    }
    ProcessPendingEvents();

    const int lines = int(MoveListLines(BuiltInSolution()).size());
    std::printf("built-in solution: %d lines, real clock\n", lines);
    // Without the flush, a piped stdout could hold this line back until the long replay is over.
    std::fflush(stdout);
    const double cpuBefore = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    RunDemonstration(BuiltInSolution());
    const auto end = std::chrono::steady_clock::now();
    const double cpu = CpuSeconds() - cpuBefore;

    const double wall = std::chrono::duration<double>(end - start).count();
    // If no box appeared, reportAt was never set, so the whole run stands in for it.
    const double toReport = shown.isEmpty() ? wall : std::chrono::duration<double>(reportAt - start).count();
    // Per line: the blink (3 x 0.5 s) and the exchange (10 x 20 ms); the
    // winning line adds the final flash (9 x 0.2 s).
    const double perLine = 1.8, finalFlash = 1.8;
    const double expected = lines * perLine + finalFlash;
    // Success needs exactly one box with this text; anything else prints the collected texts to
    // stderr and makes the exit status 1.
    const bool won = shown.size() == 1 && shown.first().contains(QStringLiteral("总共走了 111 步"));
    // The final flash happens once, so it is taken off before dividing; the result can then be
    // compared directly with perLine.
    std::printf("wall time to the report: %8.2f s   (%.3f s a line)\n", toReport, (toReport - finalFlash) / lines);
    std::printf("wall time in all:        %8.2f s\n", wall);
    std::printf("expected:                %8.2f s   (%d x %.1f s + %.1f s final flash)\n", expected, lines, perLine,
                finalFlash);
    // Above 1 the replay ran slower than the effects' pace: 1.050 means five percent over.
    std::printf("ratio:                   %8.3f\n", toReport / expected);
    // The share can pass 100 % when several threads are busy at once.
    std::printf("CPU time:                %8.2f s   (%.1f %% of the wall time)\n", cpu, 100 * cpu / wall);
    std::printf("report shown:            %s\n", won ? "once, 111 moves" : "UNEXPECTED");
    if (!won)
        for (const QString& text : shown) std::fprintf(stderr, "box: %s\n", qPrintable(text));

    Destroy(MainWindow());
    ProcessPendingEvents();
    ExitCleanup();
    return won ? 0 : 1;
}
