// The search over numbers alone: which squares go, in which order, as if any
// two squares of one group could be brought into line. Every real win gives
// such an order (swaps that remove nothing change no number, and a square
// never leaves its group), so when none exists the game is lost.
//
// It runs backwards from the end. The last removals leave the final pair
// p + q = 100, "100", and one square w that goes as "100" + w. Going back
// from there, a square can come back when two squares already back add up
// to it (less 100 above it): coming back only ever adds sums, so every order
// of such returns ends in the same set, its closure. What cannot come back by
// a sum must come back through "100", and uses of "100" are four removals
// apart: the j-th such square comes back at step 4j - 3 at the earliest, and
// earliest is always best (the sums it would wait for still come back
// later). So the choice is only which squares go through "100", and the
// closure after each choice must have room for three sums before the next.
#include "solver/SearchKit.h"

#include <algorithm>
#include <bit>
#include <unordered_map>

namespace solver::detail {

namespace {

// Squares 1..99 as bits n of a 100-bit ring ("100" would be bit 0): every
// sum (less 100 above 100) of a square x with a set is the set turned by x.
using Ring = unsigned __int128;
constexpr Ring kRingFull = (Ring(1) << kSquares) - 1;

Ring Bit(int n) { return Ring(1) << (n % kSquares); }
Ring Turn(Ring set, int by) { return ((set << by) | (set >> (kSquares - by))) & kRingFull; }

template <typename F>
void ForEachIn(Ring set, F&& f) {
    for (uint64_t w = static_cast<uint64_t>(set); w; w &= w - 1) f(std::countr_zero(w));
    for (uint64_t w = static_cast<uint64_t>(set >> 64); w; w &= w - 1) f(std::countr_zero(w) + 64);
}

int Count(Ring set) {
    return std::popcount(static_cast<uint64_t>(set)) + std::popcount(static_cast<uint64_t>(set >> 64));
}

struct RingHash {
    std::size_t operator()(Ring r) const {
        return static_cast<std::size_t>((static_cast<uint64_t>(r) * 0x9E3779B97F4A7C15ull) ^
                                        (static_cast<uint64_t>(r >> 64) * 0xC2B2AE3D27D4EB4Full));
    }
};

// Which cells a square can still share a line with: cells joined through
// shared rows and columns. Removals only ever split groups. "100"'s cell
// joins nothing: a square swapped into it is the one its sum removes. So
// "100" reaches the group of its row and that of its column, and wherever it
// moves (into the cell of a square it takes) it stays within those.
struct Groups {
    std::array<uint8_t, kSquares + 1> of{};  // by square, "100" aside
    uint8_t hundredRow = 0, hundredColumn = 0;
};

Groups GroupsOf(const Board& board, bool apart) {
    Groups groups;
    if (!apart) return groups;
    int parent[2 * kWidth];
    for (int i = 0; i < 2 * kWidth; ++i) parent[i] = i;
    const auto find = [&](int x) {
        while (parent[x] != x) x = parent[x] = parent[parent[x]];
        return x;
    };
    for (int cell = 0; cell < kSquares; ++cell) {  // a cell joins its row to its column
        const int s = board.squareAt[cell];
        if (s && s != kHundred) parent[find(cell / kWidth)] = find(kWidth + cell % kWidth);
    }
    for (int cell = 0; cell < kSquares; ++cell)
        if (const int s = board.squareAt[cell]; s && s != kHundred) groups.of[s] = static_cast<uint8_t>(find(cell / kWidth));
    if (board.Present(kHundred)) {
        groups.hundredRow = static_cast<uint8_t>(find(board.cellOf[kHundred] / kWidth));
        groups.hundredColumn = static_cast<uint8_t>(find(kWidth + board.cellOf[kHundred] % kWidth));
    }
    return groups;
}

class Planner {
public:
    Planner(const Board& board, bool apart, Budget& budget, Rng& rng)
        : groups_(GroupsOf(board, apart)), budget_(budget), rng_(rng) {
        for (int s = 1; s < kHundred; ++s) {
            if (!board.Present(s)) continue;
            all_ |= Bit(s);
            members_[groups_.of[s]] |= Bit(s);
        }
        count_ = Count(all_);
        steps_ = count_ - 2;
        lastWild_ = steps_ - 3 + std::min(board.swapsSinceHundred, 3);
    }

    RemovalPlan Run() {
        // Once used, "100" stands in the cell of the square it took: when
        // its cell joins two groups, every use takes from the same one.
        const Ring row = members_[groups_.hundredRow], column = members_[groups_.hundredColumn];
        bool wins = false;
        for (const Ring reach : {row, column}) {
            hundredReach_ = reach;
            wild_.clear();
            failed_.clear();
            wins = Start();
            if (wins || cutOff_ || row == column) break;
        }
        return {wins ? RemovalPlan::Wins : cutOff_ ? RemovalPlan::Unknown : RemovalPlan::Lost, tried_,
                wins ? Order() : std::vector<int>{}};
    }

private:
    static int Square(int bit) { return bit ? bit : kHundred; }

    // The squares that come back by a sum once `set` is back: the sums of
    // two of its squares in one group, "100" never among them.
    Ring Sums(Ring set, int x) const { return Turn(set & members_[groups_.of[x]] & ~Bit(x), x) & all_ & ~set; }

    // Adds `e` to `set` with everything that then comes back by sums.
    Ring Grow(Ring set, int e) const {
        int queue[kSquares];
        int head = 0, tail = 0;
        set |= Bit(e);
        queue[tail++] = e;
        while (head < tail) {
            const Ring sums = Sums(set, queue[head++]);
            set |= sums;
            ForEachIn(sums, [&](int bit) { queue[tail++] = bit; });
        }
        return set;
    }

    bool Start() {
        if (steps_ < 0) return false;
        int bases[kHundred / 2];
        int n = 0;
        for (int p = 1; p < kHundred / 2; ++p)
            if ((all_ & Bit(p)) && (all_ & Bit(kHundred - p)) && groups_.of[p] == groups_.of[kHundred - p]) bases[n++] = p;
        for (int i = n - 1; i > 0; --i) std::swap(bases[i], bases[rng_.Below(i + 1)]);
        for (int i = 0; i < n; ++i) {
            base_ = bases[i];
            if (steps_ == 0) return true;
            if (Extend(Bit(base_) | Bit(kHundred - base_), 0)) return true;
            if (cutOff_) return false;
        }
        return false;
    }

    // `set`: the closure of the final pair and the `used` squares that came
    // back through "100". Chooses the next of those, if any is needed.
    bool Extend(Ring set, int used) {
        const int size = Count(set);
        if (size == count_) return true;
        const int step = 4 * used + 1;  // where the next one comes back
        if (step > lastWild_ || (used > 0 && size < 4 * used + 2)) return false;
        if (const auto it = failed_.find(set); it != failed_.end() && it->second <= used) return false;
        if (!budget_.Spend()) {
            cutOff_ = true;
            return false;
        }
        ++tried_;
        struct Choice {
            int square, size;
            Ring set;
            uint32_t tie;
        };
        std::vector<Choice> choices;
        int whole = 0;  // a square after which everything comes back by sums
        ForEachIn(hundredReach_ & ~set, [&](int bit) {
            if (whole) return;
            const Ring grown = Grow(set, bit);
            choices.push_back({bit, Count(grown), grown, rng_.Below(1u << 16)});
            if (choices.back().size == count_) whole = bit;
        });
        if (whole) {
            wild_.push_back(whole);
            return true;
        }
        // The widest closure first: a win usually needs few such squares.
        std::sort(choices.begin(), choices.end(), [](const Choice& x, const Choice& y) {
            return x.size != y.size ? x.size > y.size : x.tie < y.tie;
        });
        for (const Choice& c : choices) {
            wild_.push_back(c.square);
            if (Extend(c.set, used + 1)) return true;
            wild_.pop_back();
            if (cutOff_) return false;
        }
        auto [it, fresh] = failed_.try_emplace(set, used);
        if (!fresh) it->second = std::min(it->second, used);
        return false;
    }

    // The removals from the board to the final pair, replayed backwards:
    // the chosen squares through "100" at their steps, sums in between.
    std::vector<int> Order() const {
        std::vector<int> back;
        Ring set = Bit(base_) | Bit(kHundred - base_);
        std::size_t nextWild = 0;
        for (int step = 1; step <= steps_; ++step) {
            if (nextWild < wild_.size() && step == 4 * static_cast<int>(nextWild) + 1) {
                set |= Bit(wild_[nextWild]);
                back.push_back(-wild_[nextWild++]);
                continue;
            }
            Ring pool = 0;
            ForEachIn(set, [&](int x) { pool |= Sums(set, x); });
            const int c = std::countr_zero(static_cast<uint64_t>(pool)) < 64
                              ? std::countr_zero(static_cast<uint64_t>(pool))
                              : std::countr_zero(static_cast<uint64_t>(pool >> 64)) + 64;
            set |= Bit(c);
            back.push_back(c);
        }
        std::reverse(back.begin(), back.end());
        return back;
    }

    const Groups groups_;
    Budget& budget_;
    Rng& rng_;
    Ring all_ = 0;                              // squares 1..99 on the board
    std::array<Ring, 2 * kWidth> members_{};  // ... by group
    int count_ = 0, steps_ = 0;
    int lastWild_ = 0;  // the latest step (counted back from the end) "100" may be used at
    Ring hundredReach_ = 0;  // the squares "100" can take, on the side tried
    int base_ = 0;
    std::vector<int> wild_;  // the squares that go through "100", last removal first
    bool cutOff_ = false;
    uint64_t tried_ = 0;
    // Closures that led nowhere, with the fewest uses of "100" they were tried with.
    std::unordered_map<Ring, int, RingHash> failed_;
};

}  // namespace

int CountGroups(const Board& board) {
    const Groups groups = GroupsOf(board, true);
    Bits roots;
    for (int s = 1; s < kHundred; ++s)
        if (board.Present(s)) roots.Set(groups.of[s] + 1);
    return std::popcount(roots.lo) + std::popcount(roots.hi);
}

uint64_t PlanKey(const Board& board) {
    const Groups groups = GroupsOf(board, true);
    uint8_t least[2 * kWidth] = {};  // each group named by its least square
    uint64_t h = static_cast<uint64_t>(std::min(board.swapsSinceHundred, 3)) + 1;
    const auto mix = [&h](uint64_t x) { h = (h ^ x) * 0x100000001B3ull; };  // FNV-1a over pairs
    for (int s = 1; s < kHundred; ++s) {
        if (!board.Present(s)) continue;
        if (!least[groups.of[s]]) least[groups.of[s]] = static_cast<uint8_t>(s);
        mix(static_cast<uint64_t>(s) << 8 | least[groups.of[s]]);
    }
    if (board.Present(kHundred)) {  // the groups it reaches, either way round
        const int row = least[groups.hundredRow], column = least[groups.hundredColumn];
        mix(static_cast<uint64_t>(kHundred) << 16 | std::min(row, column) << 8 | std::max(row, column));
    }
    return h;
}

RemovalPlan PlanRemovals(const Board& board, bool apart, Budget& budget, Rng& rng) {
    if (!board.Present(kHundred)) return {RemovalPlan::Lost, 0, {}};
    return Planner(board, apart, budget, rng).Run();
}

}  // namespace solver::detail
