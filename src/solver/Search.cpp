// Randomised depth-first search for a 99-move win.
//
// Why the end is forced: with three squares left, a removing move must take
// "100" with a pair that sums to 100 (any other removal leaves two squares
// that cannot sum to 100). With four left, the extra square can then only go
// through "100" + x. So "100" and one pair p + q = 100 stay to the end, "100"
// must be free at the 97th removal, and it must not be used in the three
// removals before. The search enforces these and otherwise explores moves in
// a seeded random order, restarting with a fresh order when an attempt
// wanders too long in a dead subtree.
#include "solver/Solver.h"

#include <algorithm>

namespace solver {

namespace {

constexpr int kWidth = 10;
constexpr int kLastWithHundred = kSquares - 4;  // removed count when "100" + x must be played
constexpr int kHundredQuiet = 3;
#ifndef NOISE
#define NOISE 1
#endif
#ifndef SPREAD
#define SPREAD 1
#endif
constexpr uint32_t kNoise = 1u << 12;
constexpr uint32_t kSpread = NOISE;                 // removals before that one which must leave "100" alone

struct Rng {
    uint64_t state;
    uint64_t Next() {  // splitmix64: fixed output on every platform
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    uint32_t Below(uint32_t n) { return static_cast<uint32_t>((Next() >> 32) * n >> 32); }
};

struct Candidate {
    uint8_t a, b;
    uint32_t key;  // random order
};

class Search {
public:
    explicit Search(const SolveOptions& options) : options_(options), rng_{options.seed} {
        complements_ = 49;  // 1 + 99 ... 49 + 51
    }

    std::vector<Move> Run() {
        if (options_.first) {
            const auto [a, b] = *options_.first;
            if (!Playable(a, b)) return {};
            Play(a, b);
            path_.push_back({a, b});
            if (!Viable()) return {};
        }
        uint64_t limit = LIMIT;
        while (spent_ < options_.nodeBudget) {
            attemptLeft_ = limit;
            if (Dfs()) return path_;
            // Give later attempts more room: a hard position still gets solved.
            limit += limit * GROW / 100;
        }
        return {};
    }

private:
    struct Undo {
        int a, b, removed, removedCell, swapsSinceHundred;
        bool hundredUsed;
    };

    // The forced first move must be a legal removing move too.
    bool Playable(int a, int b) const {
        if (!board_.Present(a) || !board_.Present(b) || a == b || !board_.InLine(a, b)) return false;
        if ((a == kHundred || b == kHundred) && !board_.HundredFree()) return false;
        return board_.Present(SumResult(a, b));
    }

    // Necessary conditions for reaching the win from here.
    bool Viable() const {
        const int removed = board_.removedCount;
        if (board_.won) return true;
        if (removed >= kSquares - 2) return removed == kSquares - 2;
        if (!board_.Present(kHundred) || complements_ == 0) return false;
        if (options_.hundredOnce && hundredUsed_ && removed <= kLastWithHundred) return false;
        return true;
    }

    bool HundredAllowed(int removed) const {
        if (!board_.HundredFree()) return false;
        if (options_.hundredOnce) return removed == kLastWithHundred && !hundredUsed_;
        return removed < kLastWithHundred - kHundredQuiet || removed == kLastWithHundred;
    }

    void Collect(std::vector<Candidate>& out) {
        out.clear();
        const int removed = board_.removedCount;
        const bool hundredOk = HundredAllowed(removed);
        const bool onlyHundred = removed == kLastWithHundred;
        const bool sumToHundred = removed >= kSquares - 3;  // take "100", then the final pair
        CountInvolvement();
        int members[kWidth];
        for (int line = 0; line < 2 * kWidth; ++line) {
            int k = 0;
            for (int i = 0; i < kWidth; ++i) {
                const int cell = line < kWidth ? line * kWidth + i : i * kWidth + (line - kWidth);
                if (const int s = board_.squareAt[cell]) members[k++] = s;
            }
            for (int i = 0; i < k; ++i) {
                for (int j = i + 1; j < k; ++j) {
                    const int a = members[i], b = members[j];
                    const bool hundred = a == kHundred || b == kHundred;
                    if (hundred ? !hundredOk : onlyHundred) continue;
                    const int r = SumResult(a, b);
                    if ((r == kHundred) != sumToHundred) continue;
                    if (!board_.Present(r) && removed != kSquares - 2) continue;
                    out.push_back({static_cast<uint8_t>(a), static_cast<uint8_t>(b),
                                   static_cast<uint32_t>(involvement_[r] * kNoise + rng_.Below(kNoise * kSpread))});
                }
            }
        }
    }

    // How many sums x + y = z among the squares left use r in any role. A
    // square that few sums need is the cheapest to lose: the rest keep the
    // additive structure the late removals depend on.
    void CountInvolvement() {
        int present[kSquares];
        int n = 0;
        for (int s = 1; s < kHundred; ++s)
            if (board_.Present(s)) present[n++] = s;
        for (int s = 1; s <= kSquares; ++s) involvement_[s] = 0;
        for (int i = 0; i < n; ++i) {
            for (int j = i + 1; j < n; ++j) {
                const int z = SumResult(present[i], present[j]);
                if (z == present[i] || z == present[j] || !board_.Present(z)) continue;
                ++involvement_[present[i]];
                ++involvement_[present[j]];
                ++involvement_[z];
            }
        }
    }

    Undo Play(int a, int b) {
        Undo u{a, b, 0, 0, board_.swapsSinceHundred, hundredUsed_};
        const int r = SumResult(a, b);
        // Where r will stand after the exchange (r may be a or b itself).
        u.removed = r;
        u.removedCell = r == a ? board_.cellOf[b] : r == b ? board_.cellOf[a] : board_.cellOf[r];
        if (a == kHundred || b == kHundred) hundredUsed_ = true;
        board_.Apply(a, b);
        if (HasPartner(r)) --complements_;
        return u;
    }

    // p and 100 - p are both on the board (p itself may just have gone).
    bool HasPartner(int p) const { return p != 50 && p < kHundred && board_.Present(kHundred - p); }

    // Never called for the final pair: a win ends the search.
    void Unplay(const Undo& u) {
        if (HasPartner(u.removed)) ++complements_;
        board_.cellOf[u.removed] = static_cast<int8_t>(u.removedCell);
        board_.squareAt[u.removedCell] = static_cast<uint8_t>(u.removed);
        --board_.removedCount;
        std::swap(board_.cellOf[u.a], board_.cellOf[u.b]);
        board_.squareAt[board_.cellOf[u.a]] = static_cast<uint8_t>(u.a);
        board_.squareAt[board_.cellOf[u.b]] = static_cast<uint8_t>(u.b);
        board_.swapsSinceHundred = u.swapsSinceHundred;
        hundredUsed_ = u.hundredUsed;
    }

    bool Dfs() {
        if (board_.won) return true;
        if (attemptLeft_ == 0 || spent_ >= options_.nodeBudget) return false;
        --attemptLeft_;
        ++spent_;
        std::vector<Candidate>& moves = Scratch(board_.removedCount);
        Collect(moves);
        std::sort(moves.begin(), moves.end(), [](const Candidate& x, const Candidate& y) { return x.key < y.key; });
        for (const Candidate& c : moves) {
            const Undo u = Play(c.a, c.b);
            if (Viable()) {
                path_.push_back({c.a, c.b});
                if (Dfs()) return true;
                path_.pop_back();
            }
            Unplay(u);
            if (attemptLeft_ == 0) return false;
        }
        return false;
    }

    // One buffer per depth, reused across attempts.
    std::vector<Candidate>& Scratch(int depth) { return scratch_[depth]; }

    SolveOptions options_;
    Rng rng_;
    Board board_;
    std::vector<Move> path_;
    std::array<std::vector<Candidate>, kSquares> scratch_;
    int complements_ = 0;
    std::array<int, kSquares + 1> involvement_{};
    bool hundredUsed_ = false;
    uint64_t attemptLeft_ = 0;
    uint64_t spent_ = 0;
};

}  // namespace

std::vector<Move> Solve(const SolveOptions& options) { return Search(options).Run(); }

}  // namespace solver
