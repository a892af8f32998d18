// The search from a game in progress, removal by removal: depth-first over
// the removals a player can make next, each by a pair in line or by a pair
// that the fewest swaps removing nothing bring into line. Every position it
// reaches must still have a removal order over numbers (RemovalOrder.cpp),
// and positions that led nowhere are remembered, rows, columns and rows for
// columns merged. Removals straight in line come before those that need
// swaps, so completions carry few swaps that remove nothing. The last few
// squares, where places matter most, go to the search over whole positions.
#include "solver/SearchKit.h"

#include <algorithm>
#include <memory_resource>
#include <unordered_map>

namespace solver::detail {

namespace {

constexpr int kNoLimit = 1 << 20;
constexpr int kEndgame = 9;               // squares left when the position search takes over...
constexpr int kEndgameLimited = 6;        // ... and when swaps that remove nothing are limited
constexpr uint64_t kEndgameNodes = 4000;  // per endgame: most are decided in far fewer

class Removals {
public:
    Removals(std::vector<Move>& moves, Rng& rng, Budget& budget, int endgame)
        : moves_(moves), rng_(rng), budget_(budget), endgame_(endgame) {}

    // `quiet`: swaps that remove nothing still allowed.
    bool Dfs(const Board& board, int quiet) {
        if (board.Remaining() <= endgame_) return Endgame(board, quiet);
        if (!budget_.Spend()) return false;
        const uint64_t key = CanonicalHash(board);
        if (const auto at = failed_.find(key); at != failed_.end() && at->second >= quiet) return false;
        const RemovalPlan plan = PlanRemovals(board, true, budget_, rng_);
        if (plan.status != RemovalPlan::Wins) {
            if (plan.status == RemovalPlan::Lost) failed_[key] = kNoLimit;
            return false;
        }
        // Removals in line first, then those that need swaps before them.
        for (const bool walks : {false, true}) {
            if (walks && quiet == 0) break;
            std::vector<Child> children = Children(board, plan.order, walks);
            for (const Child& child : children) {
                const int hops = static_cast<int>(child.path.size()) - 1;
                if (hops > quiet) continue;
                Board next = board;
                for (const auto& [a, b] : child.path) next.Apply(a, b);
                if (ProvenLoss(next) != Loss::None) continue;
                const std::size_t base = moves_.size();
                moves_.insert(moves_.end(), child.path.begin(), child.path.end());
                if (Dfs(next, quiet == kNoLimit ? quiet : quiet - hops)) return true;
                moves_.resize(base);
                if (budget_.left == 0) return false;
            }
        }
        int& failed = failed_[key];
        failed = std::max(failed, quiet);
        return false;
    }

private:
    struct Child {
        std::vector<Move> path;
        uint32_t rank;  // lower first
    };

    bool Endgame(const Board& board, int quiet) {
        const std::size_t base = moves_.size();
        const PositionResult r = Charged(budget_, budget_.Share(kEndgameNodes), [&](Budget& share) {
            return quiet == kNoLimit ? ShortWin(board, moves_, rng_, share)
                                     : PositionSearch(board, moves_, rng_, share, true, quiet);
        });
        if (r.status == PositionResult::Wins) return true;
        moves_.resize(base);
        return false;
    }

    // The next removals: each target once, by its shortest path; without
    // `walks` only pairs already in line, with it only those that are not.
    // The order's next removals come first, the seed breaks ties.
    std::vector<Child> Children(const Board& board, const std::vector<int>& order, bool walks) {
        std::vector<Child> children;
        std::vector<Move> pairs, hops;
        const auto planRank = [&](int target) {
            const auto at = std::find(order.begin(), order.end(), target);
            return static_cast<uint32_t>(at == order.end() ? order.size() : at - order.begin());
        };
        for (int s = 1; s < kHundred; ++s) {
            if (!board.Present(s)) continue;
            if (walks && budget_.Stopped()) return {};  // the walks are the costly part
            for (const int target : {s, -s}) {
                if (target < 0 && !board.HundredFree()) continue;
                PairsFor(board, target, pairs);
                const auto inLine = std::find_if(pairs.begin(), pairs.end(),
                                                 [&](const Move& p) { return board.InLine(p.first, p.second); });
                std::vector<Move> best;
                if (!walks) {
                    if (inLine == pairs.end()) continue;
                    best = {*inLine};
                } else {
                    if (inLine != pairs.end()) continue;  // offered in line already
                    for (const Move& p : pairs)
                        for (const auto& [mover, partner] : {p, Move{p.second, p.first}})
                            if (WalkIntoLine(board, mover, partner, hops) && (best.empty() || hops.size() + 1 < best.size())) {
                                best = hops;
                                best.push_back(p);
                            }
                    if (best.empty()) continue;
                }
                const uint32_t rank = static_cast<uint32_t>(best.size()) << 24 | planRank(target) << 12 |
                                      rng_.Below(1u << 12);
                children.push_back({std::move(best), rank});
            }
        }
        std::sort(children.begin(), children.end(), [](const Child& x, const Child& y) { return x.rank < y.rank; });
        return children;
    }

    std::vector<Move>& moves_;
    Rng& rng_;
    Budget& budget_;
    const int endgame_;  // squares left when the position search takes over
    // Positions that led nowhere, with the most swaps removing nothing they
    // were tried with. A hash stands in for the key: only wins are claimed.
    // Its entries come from an arena, freed at once: a long search's map
    // took tens of milliseconds to free entry by entry.
    std::pmr::monotonic_buffer_resource arena_;
    std::pmr::unordered_map<uint64_t, int> failed_{&arena_};
};

}  // namespace

// The fewest hops of `mover`, each a swap that removes nothing, that bring
// it into line with `partner`; false when none do.
bool WalkIntoLine(const Board& board, int mover, int partner, std::vector<Move>& hops) {
    if (mover == kHundred) return false;  // "100" only moves by removing
    struct Node {
        Board board;
        int from;
        Move hop;
    };
    std::vector<Node> nodes{{board, -1, {}}};
    Bits seen;  // the mover's cells, 1-based
    seen.Set(board.cellOf[mover] + 1);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const int cell = nodes[i].board.cellOf[mover];
        for (int k = 0; k < 2 * kWidth; ++k) {
            const int other = k < kWidth ? cell / kWidth * kWidth + k : k % kWidth * kWidth + cell % kWidth;
            const int q = nodes[i].board.squareAt[other];
            if (!q || q == mover || q == kHundred || seen.Has(other + 1)) continue;
            const int r = SumResult(mover, q);
            if (r == kHundred || nodes[i].board.Present(r)) continue;
            seen.Set(other + 1);
            Node next{nodes[i].board, static_cast<int>(i), {mover, q}};
            next.board.Apply(mover, q);
            nodes.push_back(next);
            if (next.board.InLine(mover, partner)) {
                hops.clear();
                for (int n = static_cast<int>(nodes.size()) - 1; n > 0; n = nodes[n].from)
                    hops.push_back(nodes[n].hop);
                std::reverse(hops.begin(), hops.end());
                return true;
            }
        }
    }
    return false;
}

bool RemovalSearch(const Board& board, std::vector<Move>& moves, Rng& rng, Budget& budget, int quietLimit) {
    const std::size_t base = moves.size();
    if (Removals(moves, rng, budget, quietLimit < 0 ? kEndgame : kEndgameLimited).Dfs(board, quietLimit < 0 ? kNoLimit : quietLimit)) return true;
    moves.resize(base);
    return false;
}

}  // namespace solver::detail
