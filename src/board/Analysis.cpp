#include "board/Analysis.h"

#include "board/GameState.h"
#include "ui/Runtime.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace {

constexpr int kAnalysingAfterMs = 150;
constexpr double kBudgetSeconds = 1.0;   // as tavmir-solve --from
constexpr int kFreeLock = 3;             // removing swaps without "100" that free it

struct Job {
    quint64 id = 0;
    solver::Board position;
    uint64_t seed = 1;
    std::shared_ptr<std::atomic<bool>> cancel;
    AnalysisEngine engine;
};

void Deliver(quint64 id, const solver::Completion& completion);

// One thread for every analysis, started at the first. Only the newest job
// matters: a newer one cancels the one under way and replaces any waiting.
class Worker {
public:
    void Submit(Job job) {
        {
            std::lock_guard lock(mutex_);
            if (current_) current_->store(true);
            next_ = std::move(job);
            stop_ = false;
            if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
        }
        wake_.notify_one();
    }

    void CancelAll() {
        std::lock_guard lock(mutex_);
        if (current_) current_->store(true);
        next_.reset();
    }

    // Tells the search to stop and waits for the thread: a cancelled search
    // returns within moments.
    void Stop() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
            if (current_) current_->store(true);
            next_.reset();
        }
        wake_.notify_one();
        if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
    }

private:
    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || next_.has_value(); });
            if (stop_) return;
            Job job = std::move(*next_);
            next_.reset();
            current_ = job.cancel;
            lock.unlock();
            solver::Completion completion;
            if (job.engine) {
                completion = job.engine(job.position, *job.cancel);
            } else {
                solver::CompleteOptions options;
                options.seed = job.seed;
                options.seconds = kBudgetSeconds;
                options.cancel = job.cancel.get();
                completion = solver::Complete(job.position, options);
            }
            lock.lock();
            current_.reset();
            // Posted under the lock: once Stop has returned nothing more is posted.
            if (!stop_ && !job.cancel->load())
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [id = job.id, completion] { Deliver(id, completion); },
                    Qt::QueuedConnection);
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
    std::optional<Job> next_;
    std::shared_ptr<std::atomic<bool>> current_;
    bool stop_ = false;
};

// Created at the first analysis and never destroyed: its thread is joined by
// StopAnalysisWorker, at the exit or when the application object goes.
Worker* worker = nullptr;

Worker& TheWorker() {
    if (!worker) {
        worker = new Worker;
        qAddPostRoutine(StopAnalysisWorker);
    }
    return *worker;
}

// The analysis waiting for its verdict (id 0: none).
struct Pending {
    quint64 id = 0;
    solver::Board position;
    ControlRef window;   // the MainWindow it was asked for
    std::function<void(const Verdict&)> done;
};
Pending pending;
quint64 lastId = 0;
// The last decided verdict: asked again on the same board, it answers at once.
std::optional<Verdict> known;
// An undecided board asked again is searched with the next seed.
std::optional<solver::Board> undecided;
uint64_t undecidedSeed = 1;
AnalysisEngine testEngine;

void ClearAnalysingCaption(ControlRef window) {
    if (ControlExists(window) && Caption(window) == kAnalysingCaption) SetCaption(window, kTitle);
}

void Deliver(quint64 id, const solver::Completion& completion) {
    if (id == 0 || id != pending.id) return;
    Pending done = std::move(pending);
    pending = {};
    if (IsEnding() || !ControlExists(done.window) || MainWindow() != done.window) return;
    const Verdict verdict{done.position, completion};
    if (completion.status == solver::Completion::Undecided) {
        undecided = done.position;
    } else {
        known = verdict;
        undecided.reset();
    }
    ClearAnalysingCaption(done.window);
    if (done.done) done.done(verdict);
}

}  // namespace

solver::Board BoardPosition() {
    solver::Board board;
    for (int n = 1; n <= solver::kSquares; ++n) board.cellOf[n] = -1;
    board.squareAt.fill(0);
    int onBoard = 0;
    for (const SquareRef square : FindSquaresByNumber(1, solver::kSquares)) {
        const int n = int(ToNumber(Caption(square)));
        const int width = std::max(1, ControlWidth(square)), height = std::max(1, ControlHeight(square));
        // The nearest cell: squares stand on whole cells whenever no swap moves them.
        const int column = std::clamp((ControlLeft(square) + width / 2) / width, 0, 9);
        const int row = std::clamp((ControlTop(square) + height / 2) / height, 0, 9);
        if (n < 1 || n > solver::kSquares || board.cellOf[n] >= 0) continue;
        board.cellOf[n] = static_cast<int8_t>(row * 10 + column);
        board.squareAt[row * 10 + column] = static_cast<uint8_t>(n);
        ++onBoard;
    }
    board.removedCount = solver::kSquares - onBoard;
    board.swapsSinceHundred = std::clamp(game.swapsSinceHundred, 0, kFreeLock);
    return board;
}

bool SamePosition(const solver::Board& a, const solver::Board& b) {
    return std::equal(a.cellOf.begin() + 1, a.cellOf.end(), b.cellOf.begin() + 1) && a.removedCount == b.removedCount && a.won == b.won &&
           std::min(a.swapsSinceHundred, kFreeLock) == std::min(b.swapsSinceHundred, kFreeLock);
}

void AnalyseBoard(std::function<void(const Verdict&)> done) {
    const ControlRef window = MainWindow();
    if (IsEnding() || !ControlExists(window)) return;
    const solver::Board position = BoardPosition();
    if (known && SamePosition(known->position, position)) {
        CancelAnalysis();
        const Verdict verdict = *known;
        done(verdict);
        return;
    }
    if (pending.id != 0 && pending.window == window && SamePosition(pending.position, position)) {
        pending.done = std::move(done);   // the same board: its verdict answers the newer command
        return;
    }
    CancelAnalysis();
    uint64_t seed = 1;
    if (undecided && SamePosition(*undecided, position)) seed = ++undecidedSeed;
    else undecidedSeed = 1;
    pending = {++lastId, position, window, std::move(done)};
    TheWorker().Submit({pending.id, position, seed, std::make_shared<std::atomic<bool>>(false), testEngine});
    QTimer::singleShot(kAnalysingAfterMs, QCoreApplication::instance(), [id = pending.id] {
        if (id == pending.id && !IsEnding() && ControlExists(pending.window))
            SetCaption(pending.window, kAnalysingCaption);
    });
}

void CancelAnalysis() {
    if (pending.id == 0) return;
    if (worker) worker->CancelAll();
    const ControlRef window = pending.window;
    pending = {};
    ClearAnalysingCaption(window);
}

bool AnalysisRunning() { return pending.id != 0; }

void StopAnalysisWorker() {
    pending = {};
    if (worker) worker->Stop();
}

void SetAnalysisEngine(AnalysisEngine engine) {
    testEngine = std::move(engine);
    known.reset();
    undecided.reset();
}
