// The search from a game in progress by swaps that remove nothing, fewest
// first: from the positions kept at one count of such swaps, every position
// that removals alone reach (removals cost nothing here), then one swap
// that removes nothing from the positions with the fewest squares left,
// each square worth some pairs in line, up to `width` new positions, and so
// on; after such a swap, if asked, only moves that need the squares it
// moved. A late board is sparse: the swap that brings two squares into line
// is the scarce move, and a swap may serve several removals, which the
// searches that walk one square into line for each removal never see.
// Positions that differ by an order of rows or columns count once; one with
// a proven loss or without a removal order over numbers is dropped. Only
// wins: a search that ends proves nothing.
#include "solver/SearchKit.h"

#include <algorithm>

namespace solver::detail {

namespace {

constexpr int32_t kRoot = -1;
// Positions seen before the search gives up, whatever its budget: some
// hundred megabytes with the trail. A second sees about a million.
constexpr std::size_t kMostPositions = 4'000'000;

// A set of 64-bit hashes, open addressing: millions go in within a second,
// and the node-based set spent a third of the search on its allocations.
class HashSet {
public:
    // False when `key` was in already.
    bool Insert(uint64_t key) {
        if (2 * (size_ + 1) > slots_.size()) Grow();
        const std::size_t i = Probe(key);
        if (slots_[i]) return false;
        slots_[i] = Stored(key);
        ++size_;
        return true;
    }
    std::size_t Size() const { return size_; }
    bool Has(uint64_t key) const { return !slots_.empty() && slots_[Probe(key)]; }

private:
    static uint64_t Stored(uint64_t key) { return key ? key : 1; }  // 0 marks a free slot
    // The slot that holds `key`, or the free one where it would go.
    std::size_t Probe(uint64_t key) const {
        key = Stored(key);
        std::size_t i = (key * 0x9E3779B97F4A7C15ull >> 20) & (slots_.size() - 1);
        while (slots_[i] && slots_[i] != key) i = (i + 1) & (slots_.size() - 1);
        return i;
    }
    void Grow() {
        std::vector<uint64_t> old = std::move(slots_);
        slots_.assign(old.empty() ? 1024 : 2 * old.size(), 0);
        size_ = 0;
        for (const uint64_t key : old)
            if (key) Insert(key);
    }

    std::vector<uint64_t> slots_;
    std::size_t size_ = 0;
};

struct Step {
    int32_t parent;  // kRoot for the starting position
    Move move;
};

struct Open {
    Board board;
    int32_t step;  // how it was reached, in the trail
    // Reached by a swap that removes nothing: the two squares it moved.
    Move moved{0, 0};
};

// Whether the move a, b (removing `r`, if a removal) may come right after
// the swap that reached `at`. Such a swap moves its two squares and nothing
// else, so a move that needs neither (names or removes one) could as well
// come before it, from the position it was made in. Most wins can be so
// ordered that each such swap comes right before a move that needs it; one
// where a move needs two such swaps that share no square cannot, and is
// left to the search without the rule. With it, each count of such swaps
// opens far fewer positions, so the search reaches more counts.
bool Follows(const Open& at, int a, int b, int r) {
    const auto [x, y] = at.moved;
    return !x || a == x || a == y || b == x || b == y || r == x || r == y;
}

// Pairs of squares in line: with more of them, more removals lie one swap
// away.
int PairsInLine(const Board& board) {
    int rows[kWidth] = {}, columns[kWidth] = {};
    for (int cell = 0; cell < kSquares; ++cell)
        if (board.squareAt[cell]) ++rows[cell / kWidth], ++columns[cell % kWidth];
    int pairs = 0;
    for (int i = 0; i < kWidth; ++i) pairs += rows[i] * (rows[i] - 1) / 2 + columns[i] * (columns[i] - 1) / 2;
    return pairs;
}
// One square fewer counts as much as this many more pairs in line.
constexpr int kSquareWeight = 6;

class Levels {
public:
    Levels(std::vector<Move>& moves, Rng& rng, Budget& budget, int width, std::size_t closureCap, bool neededOnly)
        : moves_(moves), rng_(rng), budget_(budget), width_(width), closureCap_(closureCap), neededOnly_(neededOnly) {}

    bool Run(const Board& start, int mostQuiet) {
        std::vector<Open> seeds{{start, kRoot}};
        seen_.Insert(CanonicalHash(start));
        for (int quiet = 0; !seeds.empty() && budget_.left > 0 && seen_.Size() < kMostPositions; ++quiet) {
            std::vector<Open> reached;
            if (Close(std::move(seeds), reached)) return true;
            if (quiet == mostQuiet) break;
            seeds = QuietChildren(reached);
        }
        return false;
    }

private:
    // Many positions share their squares, lock and groups: the order over
    // numbers, the costly part, is planned once for them, and the quick
    // proofs, which read nothing else, are cached with it.
    bool Lost(const Board& board) {
        if (board.Remaining() <= 3) return ProvenLoss(board) != Loss::None;
        const uint64_t key = PlanKey(board);
        if (plannedLost_.Has(key)) return true;
        if (plannedOpen_.Has(key)) return false;
        const RemovalPlan::Status status = ProvenLoss(board) != Loss::None
                                               ? RemovalPlan::Lost
                                               : PlanRemovals(board, true, budget_, rng_).status;
        if (status == RemovalPlan::Lost) plannedLost_.Insert(key);
        if (status == RemovalPlan::Wins) plannedOpen_.Insert(key);
        return status == RemovalPlan::Lost;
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
                if (!Follows(at, a, b, r)) return;
                if (r == kHundred && at.board.Remaining() > 3) return;  // "100" goes with the last pair but one
                Board next = at.board;
                const Outcome out = next.Apply(a, b);
                if (out.result == Result::Won) {
                    Emit(Record(at.step, a, b));
                    won = true;
                    return;
                }
                if (out.result != Result::Removed || !seen_.Insert(CanonicalHash(next))) return;
                if (!budget_.Spend() || Lost(next)) return;
                stack.push_back({next, Record(at.step, a, b)});
            });
            if (won) return true;
            if (budget_.left == 0) return false;
        }
        return false;
    }

    // One swap that removes nothing from the positions with the fewest
    // squares left, each square counting as kSquareWeight pairs in line, up
    // to width_ positions not seen before. Such a swap keeps the numbers, the
    // lock and the groups, so the proofs stand.
    std::vector<Open> QuietChildren(const std::vector<Open>& reached) {
        std::vector<std::pair<int, std::size_t>> order(reached.size());
        for (std::size_t i = 0; i < reached.size(); ++i)
            order[i] = {reached[i].board.Remaining() * kSquareWeight - PairsInLine(reached[i].board), i};
        std::stable_sort(order.begin(), order.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        std::vector<Open> children;
        for (const auto& [rank, i] : order) {
            if (static_cast<int>(children.size()) >= width_ || budget_.left == 0) break;
            const Open& at = reached[i];
            const bool hundredFree = at.board.HundredFree();
            ForEachPairInLine(at.board, [&](int a, int b) {
                if (static_cast<int>(children.size()) >= width_) return;
                if (!hundredFree && (a == kHundred || b == kHundred)) return;
                if (at.board.Present(SumResult(a, b))) return;  // a removal: already closed over
                if (!Follows(at, a, b, 0) || at.moved == Move(a, b) || at.moved == Move(b, a)) return;  // or undoes it
                Board next = at.board;
                next.Apply(a, b);
                if (!seen_.Insert(CanonicalHash(next)) || !budget_.Spend()) return;
                children.push_back({next, Record(at.step, a, b), neededOnly_ ? Move(a, b) : Move(0, 0)});
            });
        }
        return children;
    }

    std::vector<Move>& moves_;
    Rng& rng_;
    Budget& budget_;
    const int width_;
    const std::size_t closureCap_;
    const bool neededOnly_;
    std::vector<Step> trail_;
    HashSet seen_;  // a hash stands in for the key: only wins are claimed
    HashSet plannedLost_, plannedOpen_;  // by PlanKey: without a removal order, or with one
};

}  // namespace

bool QuietLevels(const Board& board, std::vector<Move>& moves, Rng& rng, Budget& budget, int width,
                 std::size_t closureCap, int mostQuiet, bool neededOnly) {
    return Levels(moves, rng, budget, width, closureCap, neededOnly).Run(board, mostQuiet);
}

}  // namespace solver::detail
