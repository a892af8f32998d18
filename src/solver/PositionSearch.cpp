// The search over whole positions: every swap a player could make, those
// that remove nothing included, each position visited once (rows, columns
// and rows for columns merged). When it ends without a win and within its
// budget, every reachable position was tried. With a limit on the swaps
// that remove nothing, a position is visited again when it is reached with
// more of them left; every win has the same number of removals, so the
// least limit that wins gives a shortest win. With the limit per removal
// instead, it counts again from each removal: a late board is sparse, and a
// win may need a few such swaps before every removal, many in all.
#include "solver/SearchKit.h"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace solver::detail {

namespace {

constexpr uint32_t kQuietRank = 3;

struct Candidate {
    uint8_t a, b;
    uint32_t key;  // lower first
};

class Positions {
public:
    Positions(std::vector<Move>& moves, Rng& rng, Budget& budget, bool invariants, int quietLimit, bool perRemoval)
        : moves_(moves), rng_(rng), budget_(budget), invariants_(invariants), quietLimit_(quietLimit),
          perRemoval_(perRemoval) {}

    PositionResult Run(const Board& board) {
        const bool wins = Dfs(board);
        const bool all = !cutOff_ && quietLimit_ < 0;
        return {wins ? PositionResult::Wins : all ? PositionResult::Lost : PositionResult::Unknown, seen_.size()};
    }

private:
    // Removals first, the final pair before all; then swaps that remove
    // nothing. The seed breaks ties.
    void Collect(const Board& board, std::vector<Candidate>& out) {
        out.clear();
        const bool hundredFree = board.HundredFree();
        ForEachPairInLine(board, [&](int a, int b) {
            if (!hundredFree && (a == kHundred || b == kHundred)) return;
            const int r = SumResult(a, b);
            uint32_t rank;
            if (r == kHundred) {
                // Takes "100", which only the last pair but one may do.
                if (invariants_ && board.Remaining() > 3) return;
                rank = 0;
            } else if (board.Present(r)) {
                rank = a == kHundred || b == kHundred ? 2 : 1;
            } else {
                rank = kQuietRank;
            }
            out.push_back({static_cast<uint8_t>(a), static_cast<uint8_t>(b), rank << 24 | rng_.Below(1u << 24)});
        });
        std::sort(out.begin(), out.end(), [](const Candidate& x, const Candidate& y) { return x.key < y.key; });
    }

    // Depth-first, on a stack of its own: chains of swaps that remove
    // nothing can be long.
    bool Dfs(const Board& start) {
        struct Frame {
            Board board;
            int quietLeft;
            std::vector<Candidate> candidates;
            std::size_t next = 0;
        };
        std::vector<Frame> stack;
        // After a swap that removes nothing the proofs stand as they stood:
        // the numbers and the lock are the same, and each square stays in
        // its group of cells, since both squares moved along one line.
        auto enter = [&](const Board& board, int quietLeft, bool proved) {
            if (board.won) return true;
            const bool prove = invariants_ && !proved;
            if (prove && ProvenLoss(board) != Loss::None) return false;
            const auto [at, fresh] = seen_.try_emplace(CanonicalKey(board), quietLeft);
            if (!fresh) {
                if (at->second >= quietLeft) return false;
                at->second = quietLeft;
            }
            if (!budget_.Spend()) {
                cutOff_ = true;
                return false;
            }
            // No order of removals over numbers: nothing that follows wins.
            if (prove && board.Remaining() > 3 && PlanRemovals(board, true, budget_, rng_).status == RemovalPlan::Lost)
                return false;
            stack.push_back({board, quietLeft, {}, 0});
            Collect(board, stack.back().candidates);
            return false;
        };
        if (enter(start, quietLimit_ < 0 ? 0 : quietLimit_, false)) return true;
        while (!stack.empty() && !cutOff_) {
            Frame& top = stack.back();
            if (top.next == top.candidates.size()) {
                stack.pop_back();
                if (!stack.empty()) moves_.pop_back();
                continue;
            }
            const Candidate c = top.candidates[top.next++];
            const bool quiet = c.key >> 24 == kQuietRank;
            if (quiet && quietLimit_ >= 0 && top.quietLeft == 0) continue;
            const int quietLeft = quiet ? top.quietLeft - (quietLimit_ >= 0) : perRemoval_ ? quietLimit_ : top.quietLeft;
            Board next = top.board;
            next.Apply(c.a, c.b);
            moves_.push_back({c.a, c.b});
            const std::size_t depth = stack.size();
            if (enter(next, quietLeft, quiet)) return true;
            if (stack.size() == depth) moves_.pop_back();  // not entered
        }
        return false;
    }

    std::vector<Move>& moves_;
    Rng& rng_;
    Budget& budget_;
    const bool invariants_;
    const int quietLimit_;  // negative: none
    const bool perRemoval_;  // the limit counts again from each removal
    bool cutOff_ = false;
    // The positions tried, with the most swaps removing nothing left there.
    std::unordered_map<std::string, int> seen_;
};

}  // namespace

PositionResult PositionSearch(const Board& board, std::vector<Move>& moves, Rng& rng, Budget& budget,
                              bool invariants, int quietLimit) {
    return Positions(moves, rng, budget, invariants, quietLimit, false).Run(board);
}

PositionResult PerRemovalSearch(const Board& board, std::vector<Move>& moves, Rng& rng, Budget& budget,
                                int quietLimit) {
    return Positions(moves, rng, budget, true, quietLimit, true).Run(board);
}

int QuietSwaps(Board board, const std::vector<Move>& moves) {
    int quiet = 0;
    for (const auto& [a, b] : moves) quiet += board.Apply(a, b).result == Result::Gone;
    return quiet;
}

namespace {
constexpr uint64_t kShortenNodes = 20000;  // per try: a try that fails may go through many positions
constexpr int kQuickLimit = 8;             // swaps removing nothing tried before any number of them
constexpr uint64_t kQuickNodes = 2000;     // per limit
}

PositionResult ShortWin(const Board& board, std::vector<Move>& moves, Rng& rng, Budget& budget, bool fewFirst) {
    const std::size_t base = moves.size();
    // Few swaps that remove nothing first, the least first, while each
    // limit's whole tree fits a small share: late positions are often won
    // that way at once, and the search without a limit may wander.
    for (int limit = 0; fewFirst && limit <= kQuickLimit && budget.left > 0; ++limit) {
        bool cutOff = false;
        const PositionResult r = Charged(budget, budget.Share(kQuickNodes), [&](Budget& share) {
            const PositionResult found = PositionSearch(board, moves, rng, share, true, limit);
            cutOff = share.left == 0;
            return found;
        });
        if (r.status == PositionResult::Wins) return r;
        moves.resize(base);
        if (cutOff) break;  // a larger limit costs more still
    }
    PositionResult found = PositionSearch(board, moves, rng, budget);
    if (found.status != PositionResult::Wins) return found;
    std::vector<Move> win(moves.begin() + static_cast<std::ptrdiff_t>(base), moves.end());
    // Fewer swaps that remove nothing, the least first: the first to win is shortest.
    for (int limit = 0; limit < QuietSwaps(board, win) && budget.left > 0; ++limit) {
        std::vector<Move> shorter;
        Budget share = budget.Share(std::min<uint64_t>(budget.left / 2 + 1, kShortenNodes));
        const uint64_t before = share.left;
        const PositionResult r = PositionSearch(board, shorter, rng, share, true, limit);
        budget.left -= std::min(budget.left, before - share.left);
        if (r.status == PositionResult::Wins) {
            win = std::move(shorter);
            break;
        }
        if (r.status == PositionResult::Unknown && share.left == 0) break;
    }
    moves.resize(base);
    moves.insert(moves.end(), win.begin(), win.end());
    return found;
}

}  // namespace solver::detail
