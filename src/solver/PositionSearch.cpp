// The search over whole positions: every swap a player could make, those
// that remove nothing included, each position visited once. When it ends
// without a win and within its budget, every reachable position was tried.
#include "solver/SearchKit.h"

#include <algorithm>
#include <string>
#include <unordered_set>

namespace solver::detail {

namespace {

struct Candidate {
    uint8_t a, b;
    uint32_t key;  // lower first
};

class Positions {
public:
    Positions(std::vector<Move>& moves, Rng& rng, Budget& budget, bool invariants)
        : moves_(moves), rng_(rng), budget_(budget), invariants_(invariants) {}

    PositionResult Run(const Board& board) {
        const bool wins = Dfs(board);
        return {wins ? PositionResult::Wins : cutOff_ ? PositionResult::Unknown : PositionResult::Lost,
                seen_.size()};
    }

private:
    // The squares' places and the lock: all that decides what follows.
    static std::string Key(const Board& board) {
        std::string key(1, static_cast<char>(std::min(board.swapsSinceHundred, 3)));
        for (int s = 1; s <= kSquares; ++s)
            if (board.Present(s)) key += {static_cast<char>(s), static_cast<char>(board.cellOf[s])};
        return key;
    }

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
                rank = 3;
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
            std::vector<Candidate> candidates;
            std::size_t next = 0;
        };
        std::vector<Frame> stack;
        auto enter = [&](const Board& board) {
            if (board.won) return true;
            if ((invariants_ && ProvenLoss(board) != Loss::None) || !seen_.insert(Key(board)).second) return false;
            if (!budget_.Spend()) {
                cutOff_ = true;
                return false;
            }
            stack.push_back({board, {}, 0});
            Collect(board, stack.back().candidates);
            return false;
        };
        if (enter(start)) return true;
        while (!stack.empty() && !cutOff_) {
            Frame& top = stack.back();
            if (top.next == top.candidates.size()) {
                stack.pop_back();
                if (!stack.empty()) moves_.pop_back();
                continue;
            }
            const Candidate c = top.candidates[top.next++];
            Board next = top.board;
            next.Apply(c.a, c.b);
            moves_.push_back({c.a, c.b});
            const std::size_t depth = stack.size();
            if (enter(next)) return true;
            if (stack.size() == depth) moves_.pop_back();  // not entered
        }
        return false;
    }

    std::vector<Move>& moves_;
    Rng& rng_;
    Budget& budget_;
    const bool invariants_;
    bool cutOff_ = false;
    std::unordered_set<std::string> seen_;
};

}  // namespace

PositionResult PositionSearch(const Board& board, std::vector<Move>& moves, Rng& rng, Budget& budget,
                              bool invariants) {
    return Positions(moves, rng, budget, invariants).Run(board);
}

}  // namespace solver::detail
