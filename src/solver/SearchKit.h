// Pieces shared by the search strategies (internal to the solver library).
//
// Every 99-move win ends the same way. With three squares left a removing
// move must take "100" with a pair that sums to 100 (any other removal leaves
// two squares that cannot sum to 100); with four left the extra square can
// only go through "100" + x. So "100" and a pair p + q = 100 stay to the end,
// "100" + x is the 97th removal, and "100" must rest for the three removals
// before it. The 99-move searches only play moves that fit this plan.
#pragma once

#include "solver/Complete.h"
#include "solver/Solver.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace solver::detail {

inline constexpr int kWidth = 10;
inline constexpr int kLastColumn = kWidth - 1;
inline constexpr int kHundredLast = kSquares - 4;  // removed count when "100" + x is played
inline constexpr int kHundredRest = 3;             // removals just before it that leave "100" alone

struct Rng {
    uint64_t state;
    uint64_t Next() {  // splitmix64: the same lists on every platform
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    uint32_t Below(uint32_t n) { return static_cast<uint32_t>((Next() >> 32) * n >> 32); }
};

// Search effort shared by the strategies of one call: steps, and optionally
// a wall-clock deadline and a cancel flag, looked at every step (a step costs
// microseconds, some of the removal search's far more; the clock, a few
// nanoseconds).
struct Budget {
    using Clock = std::chrono::steady_clock;
    uint64_t left;
    Clock::time_point deadline = Clock::time_point::max();
    const std::atomic<bool>* cancel = nullptr;
    // Set when a search running beside this one has won: this one ends.
    const std::atomic<bool>* beaten = nullptr;

    bool Spend() {
        if (left == 0) return false;
        --left;
        Stopped();  // this step is granted; once stopped, no other
        return true;
    }
    // Out of time or cancelled: the budget is spent at once.
    bool Stopped() {
        if (TimeUp()) left = 0;
        return left == 0;
    }
    // Out of time or cancelled, the steps left aside.
    bool TimeUp() const {
        return (cancel && cancel->load(std::memory_order_relaxed)) ||
               (beaten && beaten->load(std::memory_order_relaxed)) || Clock::now() >= deadline;
    }
    // A deadline was set (else steps alone end the search).
    bool Clocked() const { return deadline != Clock::time_point::max(); }
    // A share of at most `steps` that keeps the deadline and the flags.
    Budget Share(uint64_t steps) const { return {std::min(steps, left), deadline, cancel, beaten}; }
    // A share of `part` (0..1) of the steps and of the time left.
    Budget Slice(double part) const {
        Budget slice = Share(static_cast<uint64_t>(static_cast<double>(left) * part));
        if (Clocked()) {
            const Clock::time_point now = Clock::now();
            if (now < deadline)
                slice.deadline = now + std::chrono::duration_cast<Clock::duration>((deadline - now) * part);
        }
        return slice;
    }
};

// Runs `search` on `share`, a part of `budget` (see Budget::Share and
// Slice), and charges `budget` with the steps it used.
template <typename F>
auto Charged(Budget& budget, Budget share, F&& search) {
    const uint64_t before = share.left;
    auto result = search(share);
    budget.left -= std::min(budget.left, before - share.left);
    return result;
}

// A set of squares 1..100.
struct Bits {
    uint64_t lo = 0, hi = 0;
    bool Has(int s) const { return s <= 64 ? (lo >> (s - 1)) & 1 : (hi >> (s - 65)) & 1; }
    void Set(int s) { s <= 64 ? lo |= 1ull << (s - 1) : hi |= 1ull << (s - 65); }
    void Clear(int s) { s <= 64 ? lo &= ~(1ull << (s - 1)) : hi &= ~(1ull << (s - 65)); }
    bool Empty() const { return !lo && !hi; }
    bool Within(const Bits& o) const { return !(lo & ~o.lo) && !(hi & ~o.hi); }
    bool operator==(const Bits&) const = default;
};

// Calls f(a, b) for every two squares that share a row (rows first) or a
// column, a before b in the line's order.
template <typename F>
void ForEachPairInLine(const Board& board, F&& f) {
    int members[kWidth];
    for (int line = 0; line < 2 * kWidth; ++line) {
        int k = 0;
        for (int i = 0; i < kWidth; ++i) {
            const int cell = line < kWidth ? line * kWidth + i : i * kWidth + (line - kWidth);
            if (const int s = board.squareAt[cell]) members[k++] = s;
        }
        for (int i = 0; i < k; ++i)
            for (int j = i + 1; j < k; ++j) f(members[i], members[j]);
    }
}

inline bool InLastColumn(const Board& board, int s) { return board.cellOf[s] % kWidth == kLastColumn; }

// Whether the plan lets a removing move name "100" now.
inline bool HundredAllowed(int removed, int swapsSinceHundred, bool used, bool once) {
    if (swapsSinceHundred <= 2) return false;
    if (once) return removed == kHundredLast && !used;
    return removed < kHundredLast - kHundredRest || removed == kHundredLast;
}

// Whether the plan allows the pair a, b at this removed count (the square
// it removes must also still be there, except for the final pair).
inline bool PlanAllows(int removed, int a, int b, bool hundredOk) {
    const bool hundred = a == kHundred || b == kHundred;
    if (hundred ? !hundredOk : removed == kHundredLast) return false;
    return (SumResult(a, b) == kHundred) == (removed >= kSquares - 3);
}

// The pairs whose swap removes `target` (negative: "100" + x), each once.
inline void PairsFor(const Board& board, int target, std::vector<Move>& pairs) {
    pairs.clear();
    if (target < 0) {
        pairs.push_back({kHundred, -target});
        return;
    }
    for (int a = 1; a < kHundred; ++a) {
        const int b = target - a > 0 ? target - a : target - a + kSquares;
        if (a < b && b < kHundred && a != target && b != target && board.Present(a) && board.Present(b))
            pairs.push_back({a, b});
    }
}

// Finishes a game using only pairs of squares on one line through "100".
// Such pairs stay on that line when they swap, and the square a sum removes
// may stand anywhere, so from here on positions no longer matter.
class LineFinisher {
public:
    explicit LineFinisher(bool once) : once_(once) {}
    // Appends the rest of a win to `moves`; false when there is none.
    bool Finish(const Board& board, bool hundredUsed, std::vector<Move>& moves);

private:
    struct State {
        Bits line, rest;
        int lock;
        bool used;
        bool operator==(const State&) const = default;
    };
    struct StateHash {
        std::size_t operator()(const State& k) const;
    };
    bool Win(const State& k, int removed);

    bool once_;
    int steps_ = 0;
    std::vector<Move> plan_;  // reversed
    std::unordered_set<State, StateHash> lost_;
};

// A randomised depth-first search over every legal removing move, guided by
// which squares the late game needs. `moves` holds the moves already played.
bool GeneralSearch(Board board, std::vector<Move>& moves, bool hundredUsed, bool once, Rng& rng, Budget& budget,
                   LineFinisher& finisher);

// Builds a known-good set of ten squares in the last column first, then
// clears the rest of the board around it.
bool ColumnSearch(const Board& board, std::vector<Move>& moves, Rng& rng, Budget& budget, LineFinisher& finisher);

// The search over numbers alone (see RemovalOrder.cpp). With `apart`, two
// squares only pair up when they are in one group (cells joined through
// shared rows and columns, "100"'s aside), which they can never leave, and
// "100" takes squares from one side of its cell only. `tried`: the sets of
// squares gone through.
struct RemovalPlan {
    enum Status { Wins, Lost, Unknown } status;
    uint64_t tried;
    // Wins: the squares to remove in order, by a sum of two others, or by
    // "100" + x when negative; then the final pair takes "100" and vanishes.
    std::vector<int> order;
};
RemovalPlan PlanRemovals(const Board& board, bool apart, Budget& budget, Rng& rng);
// How many groups the squares on the board stand in.
int CountGroups(const Board& board);
// A hash of what PlanRemovals(apart) reads: the squares, the lock and which
// squares share a group. Positions with one key get one answer.
uint64_t PlanKey(const Board& board);

// The search over whole positions (see PositionSearch.cpp); a win's moves
// are appended to `moves`. `tried`: the positions gone through. Without
// `invariants` it follows the rules alone, to confirm what they prove.
struct PositionResult {
    enum Status { Wins, Lost, Unknown } status;
    uint64_t tried;
};
// With `quietLimit` 0 or more, only wins with at most that many swaps that
// remove nothing are looked for, and a search that ends finds none: Unknown.
PositionResult PositionSearch(const Board& board, std::vector<Move>& moves, Rng& rng, Budget& budget,
                              bool invariants = true, int quietLimit = -1);
// The same with at most `quietLimit` swaps that remove nothing between two
// removals (and before the first): every position that allows is tried,
// and a search that ends finds no such win (Unknown).
PositionResult PerRemovalSearch(const Board& board, std::vector<Move>& moves, Rng& rng, Budget& budget,
                                int quietLimit);
// PositionSearch, and when it wins, a win with the fewest swaps that remove
// nothing that the budget lets it find. With `fewFirst`, wins with few of
// them are looked for before any win: slower to a first win, shorter ones.
PositionResult ShortWin(const Board& board, std::vector<Move>& moves, Rng& rng, Budget& budget, bool fewFirst = false);
// How many of the moves, played from `board`, remove nothing.
int QuietSwaps(Board board, const std::vector<Move>& moves);

// One key for a position and every position that differs from it only by an
// order of rows, of columns, or rows for columns (see Symmetry.cpp): the
// squares' lines and the lock, exactly (no hash stands in for it).
std::string CanonicalKey(const Board& board);
// A 64-bit hash, the same for positions with one CanonicalKey and built
// without it (about a quarter quicker), for searches that only claim wins.
uint64_t CanonicalHash(const Board& board);

// The fewest hops of `mover`, each a swap that removes nothing, that bring
// it into line with `partner`; false when none do ("100" never walks).
bool WalkIntoLine(const Board& board, int mover, int partner, std::vector<Move>& hops);

// The search from a game in progress, removal by removal (see
// RemovalSearch.cpp): no proofs, only wins; a win's moves are appended.
// With `quietLimit` 0 or more, only wins with at most that many swaps that
// remove nothing.
bool RemovalSearch(const Board& board, std::vector<Move>& moves, Rng& rng, Budget& budget, int quietLimit = -1);

// The search from a game in progress, removal by removal and breadth first
// (see Beam.cpp): at each count of squares left only the `width` positions
// reached with the fewest swaps that remove nothing go on. No proofs, only
// wins, and those it finds carry few such swaps. Ended: no position was
// left out for the width, so a wider beam would find nothing more.
enum class BeamResult { Wins, Dropped, Ended };
BeamResult BeamSearch(const Board& board, std::vector<Move>& moves, Rng& rng, Budget& budget, int width);

// The search from a game in progress by swaps that remove nothing, fewest
// first (see QuietLevels.cpp): at each count of them, every position that
// removals alone reach, up to `closureCap`; then one more such swap from the
// positions with the fewest squares left, each worth some pairs in line, up
// to `width` new ones. With `neededOnly`, the move right after such a swap
// names one of the squares it moved or removes one: most wins can be so
// ordered, not all. No proofs, only wins, and those carry few such swaps, at
// most `mostQuiet`. A win's moves are appended.
bool QuietLevels(const Board& board, std::vector<Move>& moves, Rng& rng, Budget& budget, int width,
                 std::size_t closureCap, int mostQuiet = INT_MAX, bool neededOnly = true);

// The search from a game in progress (see FollowPlan.cpp): no proofs, only wins.
bool FollowPlan(const Board& board, std::vector<Move>& moves, Rng& rng, Budget& budget);

}  // namespace solver::detail
