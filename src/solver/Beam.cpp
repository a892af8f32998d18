// The search from a game in progress by removals, breadth first: from every
// position kept, every removal a player can make next (a pair in line, or a
// pair that the fewest swaps removing nothing bring into line); of the
// positions that follow, only the `width` reached with the fewest such swaps
// go on, those with the most removals standing in line first. Positions that
// differ by an order of rows or columns count once; one without a removal
// order over numbers is dropped. Every removal takes one square, so all the
// positions of a round have the same squares left, and the first that ends
// in the final pair ends with the fewest swaps the beam saw. When none gets
// through, the search over positions tries the last squares from the round
// that had 11 left.
#include "solver/SearchKit.h"

#include <algorithm>
#include <unordered_map>

namespace solver::detail {

namespace {

struct Node {
    Board board;
    std::vector<Move> moves;  // from the start
    int quiet = 0;            // of them, swaps that removed nothing
    uint32_t rank = 0;        // among equals in `quiet`, lower first
};

// How many removals stand in line: the more, the fewer swaps later.
int RemovalsInLine(const Board& board) {
    int n = 0;
    const bool hundredFree = board.HundredFree();
    ForEachPairInLine(board, [&](int a, int b) {
        const int r = SumResult(a, b);
        n += r != kHundred && board.Present(r) && (hundredFree || (a != kHundred && b != kHundred));
    });
    return n;
}

// The next removals as paths of moves: every pair in line, and for a square
// no pair in line takes, the pair brought into line by the fewest hops.
void NextRemovals(const Board& board, Budget& budget, std::vector<std::vector<Move>>& out) {
    out.clear();
    std::vector<Move> pairs, hops, best;
    for (int s = 1; s < kHundred; ++s) {
        if (!board.Present(s)) continue;
        if (budget.Stopped()) return;  // the walks are the costly part
        for (const int target : {s, -s}) {
            if (target < 0 && !board.HundredFree()) continue;
            PairsFor(board, target, pairs);
            bool inLine = false;
            for (const Move& p : pairs)
                if (board.InLine(p.first, p.second)) {
                    out.push_back({p});
                    inLine = true;
                }
            if (inLine) continue;
            best.clear();
            for (const Move& p : pairs)
                for (const auto& [mover, partner] : {p, Move{p.second, p.first}})
                    if (WalkIntoLine(board, mover, partner, hops) && (best.empty() || hops.size() + 1 < best.size())) {
                        best = hops;
                        best.push_back(p);
                    }
            if (!best.empty()) out.push_back(best);
        }
    }
}

// With "100" and two squares left: the pair that takes "100", then wins.
bool Ends(const Board& board, std::vector<Move>& moves) {
    if (!board.Present(kHundred)) return false;
    std::vector<Move> pairs;
    PairsFor(board, kHundred, pairs);
    for (const Move& p : pairs)
        if (board.InLine(p.first, p.second)) {
            moves.insert(moves.end(), {p, p});
            return true;
        }
    return false;
}

constexpr int kEndgame = 11;             // squares left where the search over positions may take over
constexpr std::size_t kEndgames = 16;    // positions kept that it tries
constexpr int kExtraQuiet = 12;          // swaps removing nothing it allows beyond the fewest so far
constexpr uint64_t kEndgameNodes = 1500;  // per try

// The last squares by the search over positions, fewest swaps removing
// nothing in all first: each total in turn, from every position kept that
// has not yet used it up. The first win has the fewest the tries could find.
bool Endgame(const std::vector<Node>& round, std::vector<Move>& moves, Rng& rng, Budget& budget) {
    const std::size_t tried = std::min(round.size(), kEndgames);
    std::vector<bool> done(tried);  // dead ends at once: no limit helps
    for (int total = round.front().quiet; total <= round.front().quiet + kExtraQuiet; ++total)
        for (std::size_t i = 0; i < tried && round[i].quiet <= total; ++i) {
            if (done[i]) continue;
            std::vector<Move> end;
            bool cutOff = false;
            const PositionResult r = Charged(budget, budget.Share(kEndgameNodes), [&](Budget& share) {
                const PositionResult found = PositionSearch(round[i].board, end, rng, share, true, total - round[i].quiet);
                cutOff = share.left == 0;
                return found;
            });
            if (r.status == PositionResult::Wins) {
                moves.insert(moves.end(), round[i].moves.begin(), round[i].moves.end());
                moves.insert(moves.end(), end.begin(), end.end());
                return true;
            }
            if (budget.left == 0) return false;
            done[i] = !cutOff && r.tried < 2;
        }
    // None with so few: any win, shortened as far as its share allows.
    for (const Node& node : round) {
        std::vector<Move> end;
        const PositionResult r = Charged(budget, budget.Share(kEndgameNodes * 2),
                                         [&](Budget& share) { return ShortWin(node.board, end, rng, share); });
        if (r.status == PositionResult::Wins) {
            moves.insert(moves.end(), node.moves.begin(), node.moves.end());
            moves.insert(moves.end(), end.begin(), end.end());
            return true;
        }
        if (budget.left == 0) return false;
    }
    return false;
}

}  // namespace

BeamResult BeamSearch(const Board& board, std::vector<Move>& moves, Rng& rng, Budget& budget, int width) {
    std::vector<Node> round{{board, {}, 0, 0}};
    std::vector<std::vector<Move>> paths;
    std::unordered_map<std::string, Node> next;
    std::vector<Node*> ranked;
    std::vector<Node> endgame;  // the round with kEndgame squares left
    bool dropped = false;
    while (!round.empty()) {
        if (round.front().board.Remaining() <= 3) {
            for (const Node& node : round)  // the fewest swaps first
                if (Ends(node.board, moves)) {
                    moves.insert(moves.end() - 2, node.moves.begin(), node.moves.end());
                    return BeamResult::Wins;
                }
            break;
        }
        if (round.front().board.Remaining() == kEndgame) endgame = round;
        next.clear();
        for (const Node& node : round) {
            if (!budget.Spend()) return BeamResult::Dropped;
            NextRemovals(node.board, budget, paths);
            for (const std::vector<Move>& path : paths) {
                Board after = node.board;
                for (const auto& [a, b] : path) after.Apply(a, b);
                if (ProvenLoss(after) != Loss::None) continue;
                const int quiet = node.quiet + static_cast<int>(path.size()) - 1;
                const auto [at, fresh] = next.try_emplace(CanonicalKey(after));
                if (!fresh && at->second.quiet <= quiet) continue;
                Node& child = at->second;
                child.board = after;
                child.moves = node.moves;
                child.moves.insert(child.moves.end(), path.begin(), path.end());
                child.quiet = quiet;
            }
        }
        ranked.clear();
        for (auto& [key, node] : next) {
            node.rank = static_cast<uint32_t>(std::max(0, 255 - RemovalsInLine(node.board))) << 16 | rng.Below(1u << 16);
            ranked.push_back(&node);
        }
        std::sort(ranked.begin(), ranked.end(), [](const Node* x, const Node* y) {
            return x->quiet != y->quiet ? x->quiet < y->quiet : x->rank < y->rank;
        });
        round.clear();
        for (Node* node : ranked) {
            if (static_cast<int>(round.size()) == width) {
                dropped = true;
                break;
            }
            if (PlanRemovals(node->board, true, budget, rng).status == RemovalPlan::Lost) continue;
            if (budget.left == 0) return BeamResult::Dropped;
            round.push_back(std::move(*node));
        }
    }
    // The beam found no way through the last squares: the search over
    // positions may, where it took over.
    if (!endgame.empty() && Endgame(endgame, moves, rng, budget)) return BeamResult::Wins;
    return dropped ? BeamResult::Dropped : BeamResult::Ended;
}

}  // namespace solver::detail
