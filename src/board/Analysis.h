// Whether the board as it stands can still be won: the completion engine of
// tavmir-solve --from, run on a worker thread that exists only from the first
// analysis on. Verdicts are delivered on the user-interface thread.
#pragma once

#include "solver/Complete.h"

#include <QString>
#include <atomic>
#include <functional>

// The solver's position of the board as it stands: every square's number and
// cell (read from its place in MainWindow) and the "100" lock. A pending
// selection plays no part.
solver::Board BoardPosition();
// Equal squares in equal cells, equal lock (any free lock is one).
bool SamePosition(const solver::Board& a, const solver::Board& b);

struct Verdict {
    solver::Board position;            // the board analysed
    solver::Completion completion;
};

// Analyses the board as it stands and calls done with the verdict on the
// user-interface thread: at once when this board's verdict is known, else
// once the worker has it. MainWindow's caption reads "正在分析…" while the
// analysis runs past about 150 ms. A newer call replaces done (on the same
// board the analysis under way goes on). Never called while the program is
// ending or after DiscardAnalysis.
void AnalyseBoard(std::function<void(const Verdict&)> done);
// Drops the analysis under way, if any: the worker is told to stop, its
// verdict is never delivered, and "正在分析…" leaves the caption.
void CancelAnalysis();
// True from AnalyseBoard until its verdict is delivered or cancelled.
bool AnalysisRunning();
// Ends the worker thread (it stops its search promptly). At the exit.
void StopAnalysisWorker();

// Tests: the engine the worker runs in place of solver::Complete (empty: the
// real one); it should return soon after cancel turns true.
using AnalysisEngine = std::function<solver::Completion(const solver::Board&, const std::atomic<bool>& cancel)>;
void SetAnalysisEngine(AnalysisEngine engine);

inline const QString kAnalysingCaption = QStringLiteral("正在分析…");
