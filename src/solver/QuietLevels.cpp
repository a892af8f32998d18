// The search from a game in progress by swaps that remove nothing, fewest
// first: from the positions kept at one count of such swaps, every position
// that removals alone reach (removals cost nothing here), then one swap
// that removes nothing from the positions with the fewest squares left, up
// to `width` new positions, and so on. A late board is sparse: the swap that
// brings two squares into line is the scarce move, and a swap may serve
// several removals, which the searches that walk one square into line for
// each removal never see. Positions that differ by an order of rows or
// columns count once; one with a proven loss or without a removal order
// over numbers is dropped. Only wins: a search that ends proves nothing.
#include "solver/SearchKit.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace solver::detail {

namespace {

constexpr int32_t kRoot = -1;

struct Step {
    int32_t parent;  // kRoot for the starting position
    Move move;
};

struct Open {
    Board board;
    int32_t step;  // how it was reached, in the trail
};

class Levels {
public:
    Levels(std::vector<Move>& moves, Rng& rng, Budget& budget, int width, std::size_t closureCap)
        : moves_(moves), rng_(rng), budget_(budget), width_(width), closureCap_(closureCap) {}

    bool Run(const Board& start) {
        std::vector<Open> seeds{{start, kRoot}};
        seen_.insert(CanonicalHash(start));
        while (!seeds.empty() && budget_.left > 0) {
            std::vector<Open> reached;
            if (Close(std::move(seeds), reached)) return true;
            seeds = QuietChildren(reached);
        }
        return false;
    }

private:
    // Many positions share their squares, lock and groups: the order over
    // numbers, the costly part, is planned once for them.
    bool Lost(const Board& board) {
        if (ProvenLoss(board) != Loss::None) return true;
        if (board.Remaining() <= 3) return false;
        const uint64_t key = PlanKey(board);
        if (const auto at = planned_.find(key); at != planned_.end()) return at->second;
        const RemovalPlan plan = PlanRemovals(board, true, budget_, rng_);
        if (plan.status != RemovalPlan::Unknown) planned_.emplace(key, plan.status == RemovalPlan::Lost);
        return plan.status == RemovalPlan::Lost;
    }

    int32_t Record(int32_t parent, int a, int b) {
        trail_.push_back({parent, {a, b}});
        return static_cast<int32_t>(trail_.size() - 1);
    }

    void Emit(int32_t step) {
        std::vector<Move> path;
        for (; step != kRoot; step = trail_[static_cast<std::size_t>(step)].parent)
            path.push_back(trail_[static_cast<std::size_t>(step)].move);
        moves_.insert(moves_.end(), path.rbegin(), path.rend());
    }

    // Every position that removals alone reach from the seeds, depth first
    // (the fewest squares soonest), at most closureCap_ of them.
    bool Close(std::vector<Open> stack, std::vector<Open>& reached) {
        while (!stack.empty() && reached.size() < closureCap_) {
            Open at = std::move(stack.back());
            stack.pop_back();
            reached.push_back(at);
            const bool hundredFree = at.board.HundredFree();
            bool won = false;
            ForEachPairInLine(at.board, [&](int a, int b) {
                if (won || budget_.left == 0) return;
                if (!hundredFree && (a == kHundred || b == kHundred)) return;
                const int r = SumResult(a, b);
                if (!at.board.Present(r) && at.board.Remaining() != 2) return;  // removes nothing
                if (r == kHundred && at.board.Remaining() > 3) return;  // "100" goes with the last pair but one
                Board next = at.board;
                const Outcome out = next.Apply(a, b);
                if (out.result == Result::Won) {
                    Emit(Record(at.step, a, b));
                    won = true;
                    return;
                }
                if (out.result != Result::Removed || !seen_.insert(CanonicalHash(next)).second) return;
                if (!budget_.Spend() || Lost(next)) return;
                stack.push_back({next, Record(at.step, a, b)});
            });
            if (won) return true;
            if (budget_.left == 0) return false;
        }
        return false;
    }

    // One swap that removes nothing from the positions with the fewest
    // squares left, up to width_ positions not seen before. Such a swap
    // keeps the numbers, the lock and the groups, so the proofs stand.
    std::vector<Open> QuietChildren(std::vector<Open>& reached) {
        std::stable_sort(reached.begin(), reached.end(),
                         [](const Open& x, const Open& y) { return x.board.Remaining() < y.board.Remaining(); });
        std::vector<Open> children;
        for (const Open& at : reached) {
            if (static_cast<int>(children.size()) >= width_ || budget_.left == 0) break;
            const bool hundredFree = at.board.HundredFree();
            ForEachPairInLine(at.board, [&](int a, int b) {
                if (static_cast<int>(children.size()) >= width_) return;
                if (!hundredFree && (a == kHundred || b == kHundred)) return;
                if (at.board.Present(SumResult(a, b))) return;  // a removal: already closed over
                Board next = at.board;
                next.Apply(a, b);
                if (!seen_.insert(CanonicalHash(next)).second || !budget_.Spend()) return;
                children.push_back({next, Record(at.step, a, b)});
            });
        }
        return children;
    }

    std::vector<Move>& moves_;
    Rng& rng_;
    Budget& budget_;
    const int width_;
    const std::size_t closureCap_;
    std::vector<Step> trail_;
    std::unordered_set<uint64_t> seen_;  // a hash stands in for the key: only wins are claimed
    std::unordered_map<uint64_t, bool> planned_;  // PlanKey: lost
};

}  // namespace

bool QuietLevels(const Board& board, std::vector<Move>& moves, Rng& rng, Budget& budget, int width,
                 std::size_t closureCap) {
    return Levels(moves, rng, budget, width, closureCap).Run(board);
}

}  // namespace solver::detail
