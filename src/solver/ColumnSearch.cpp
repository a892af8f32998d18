// The column strategy, which never needs "100" before its last turn.
//
// The ten squares {11, 21, 31, 89, 10, 20, 30, 50, 70, 100}, standing in one
// column, win by themselves, and their pairwise sums reach 19 squares off the
// column; for a column that lost a square, two sets of nine do the same.
// Multiplying every number by a unit u (gcd(u, 100) = 1) keeps all sums, so
// each of the 40 units gives another such set. The strategy brings one of
// them into the last column (where the multiples of ten already stand), then
// removes everything the column cannot reach, using pairs of squares off it,
// and lets the line finish take the rest.
#include "solver/SearchKit.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace solver::detail {

namespace {

struct Base {
    int size;
    int squares[kWidth];
};
constexpr Base kBases[] = {
    {10, {11, 21, 31, 89, 10, 20, 30, 50, 70, kHundred}},
    {9, {11, 21, 31, 89, 10, 20, 30, 50, kHundred}},
    {9, {11, 21, 31, 89, 10, 20, 30, 40, kHundred}},  // 50 is in every multiple of the others
};
constexpr int kOpeningNodes = 300;  // a set that does not fit quickly is dropped for another
constexpr uint64_t kAttemptNodes = 1000;
constexpr uint32_t kUnit = 1u << 12, kNoise = 4;

struct Candidate {
    uint8_t a, b;
    uint64_t key;
};

class Column {
public:
    Column(const Board& board, std::vector<Move>& moves, Rng& rng, Budget& budget, LineFinisher& finisher,
           const Base& base, int unit)
        : board_(board), moves_(moves), rng_(rng), budget_(budget), finisher_(finisher) {
        for (int i = 0; i < base.size; ++i) {
            const int m = base.squares[i] * unit % kSquares;
            column_.Set(m ? m : kHundred);
        }
        int members[kWidth];
        int n = 0;
        for (int s = 1; s <= kSquares; ++s)
            if (column_.Has(s)) members[n++] = s;
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                if (members[j] != kHundred) reach_.Set(SumResult(members[i], members[j]));
        // Classes by their multiple of the unit's digit, highest first: class
        // k * d goes as a class-d square plus a class-(k - 1) * d square.
        static constexpr int kInverse[10] = {0, 1, 0, 7, 0, 0, 0, 3, 0, 9};
        inverse_ = kInverse[unit % 10];
    }

    bool Run() {
        for (int s = 1; s <= kSquares; ++s)
            if (column_.Has(s) && !board_.Present(s)) return false;
        if (!InLastColumn(board_, kHundred)) return false;
        const std::size_t base = moves_.size();
        int missing = 0;
        for (int s = 1; s <= kSquares; ++s) missing += column_.Has(s) && !InLastColumn(board_, s);
        openingLeft_ = kOpeningNodes;
        if (!Opening(2 * missing)) {
            moves_.resize(base);
            return false;
        }
        attemptLeft_ = kAttemptNodes;
        if (Clear()) return true;
        moves_.resize(base);
        return false;
    }

private:
    void Play(int a, int b) {
        board_.Apply(a, b);
        moves_.push_back({a, b});
    }
    void Undo(const Board& saved) {
        board_ = saved;
        moves_.pop_back();
    }
    // A removal the strategy accepts: it spares the column's set and "100".
    bool Spares(int a, int b) const {
        const int r = SumResult(a, b);
        return board_.Present(r) && !column_.Has(r) && r != a && r != b;
    }

    // Moves each missing square of the set into the row of a square that must
    // leave the column (one swap along its own column), then swaps the two.
    bool Opening(int depth) {
        bool done = true;
        for (int row = 0; row < kWidth && done; ++row) {
            const int s = board_.squareAt[row * kWidth + kLastColumn];
            done = !s || column_.Has(s);
        }
        if (done) return true;
        if (depth == 0 || openingLeft_ == 0 || !budget_.Spend()) return false;
        --openingLeft_;
        for (int x = 1; x < kHundred; ++x) {
            if (!column_.Has(x) || InLastColumn(board_, x)) continue;
            const int cell = board_.cellOf[x];
            const int leaving = board_.squareAt[cell / kWidth * kWidth + kLastColumn];
            if (leaving && !column_.Has(leaving) && Spares(x, leaving)) {
                const Board saved = board_;
                Play(x, leaving);
                if (Opening(depth - 1)) return true;
                Undo(saved);
            }
            for (int row = 0; row < kWidth; ++row) {
                const int other = board_.squareAt[row * kWidth + kLastColumn];
                const int z = board_.squareAt[row * kWidth + cell % kWidth];
                if (row == cell / kWidth || !other || column_.Has(other) || !z || column_.Has(z)) continue;
                if (!Spares(x, z)) continue;
                const Board saved = board_;
                Play(x, z);
                if (Opening(depth - 1)) return true;
                Undo(saved);
            }
        }
        return false;
    }

    bool OffColumn(int s) const { return board_.Present(s) && !column_.Has(s); }

    // 0 for squares the column reaches; otherwise 1 + the class multiple.
    int Rank(int s) const { return reach_.Has(s) ? 0 : 1 + (s % 10) * inverse_ % 10; }

    // Pairs of squares off the column: how often each square could remove
    // another that the column cannot reach, and whether each such square
    // still has a pair at all (the off-column squares only dwindle).
    bool CountUses(std::array<int, kSquares + 1>& uses) const {
        int off[kSquares];
        int n = 0;
        for (int s = 1; s < kHundred; ++s)
            if (OffColumn(s)) off[n++] = s;
        uses.fill(0);
        Bits sums;
        for (int i = 0; i < n; ++i) {
            for (int j = i + 1; j < n; ++j) {
                const int z = SumResult(off[i], off[j]);
                sums.Set(z);
                if (OffColumn(z) && !reach_.Has(z)) ++uses[off[i]], ++uses[off[j]];
            }
        }
        for (int i = 0; i < n; ++i)
            if (!reach_.Has(off[i]) && !sums.Has(off[i])) return false;
        return true;
    }

    bool Cleared() const {
        for (int s = 1; s < kHundred; ++s)
            if (OffColumn(s) && !reach_.Has(s)) return false;
        return true;
    }

    bool Clear() {
        if (Cleared()) return finisher_.Finish(board_, false, moves_);
        if (attemptLeft_ == 0 || !budget_.Spend()) return false;
        --attemptLeft_;
        std::array<int, kSquares + 1> uses;
        if (!CountUses(uses)) return false;
        std::vector<Candidate> moves;
        int members[kWidth];
        for (int line = 0; line < 2 * kWidth - 1; ++line) {  // every line but the last column
            int k = 0;
            for (int i = 0; i < kWidth; ++i) {
                const int cell = line < kWidth ? line * kWidth + i : i * kWidth + (line - kWidth);
                if (cell % kWidth == kLastColumn) continue;
                if (const int s = board_.squareAt[cell]) members[k++] = s;
            }
            for (int i = 0; i < k; ++i) {
                for (int j = i + 1; j < k; ++j) {
                    const int a = members[i], b = members[j];
                    if (!Spares(a, b)) continue;
                    const int r = SumResult(a, b);
                    // Unreachable squares first, highest class first; then
                    // the square least useful for removing the others.
                    const uint64_t units = static_cast<uint64_t>(20 - Rank(r)) * 1000 + uses[r];
                    moves.push_back({static_cast<uint8_t>(a), static_cast<uint8_t>(b),
                                     units * kUnit + rng_.Below(kUnit * kNoise)});
                }
            }
        }
        std::sort(moves.begin(), moves.end(), [](const Candidate& x, const Candidate& y) { return x.key < y.key; });
        for (const Candidate& c : moves) {
            const Board saved = board_;
            Play(c.a, c.b);
            if (Clear()) return true;
            Undo(saved);
            if (attemptLeft_ == 0 || budget_.left == 0) return false;
        }
        return false;
    }

    Board board_;
    std::vector<Move>& moves_;
    Rng& rng_;
    Budget& budget_;
    LineFinisher& finisher_;
    Bits column_;  // the set to gather in the last column
    Bits reach_;   // sums of two of its squares (not "100")
    int inverse_ = 1;
    uint64_t attemptLeft_ = 0;
    int openingLeft_ = 0;
};

}  // namespace

bool ColumnSearch(const Board& board, std::vector<Move>& moves, Rng& rng, Budget& budget, LineFinisher& finisher) {
    int units[40];
    int n = 0;
    for (int u = 1; u < kSquares; ++u)
        if (u % 2 && u % 5) units[n++] = u;
    int size = 0;  // squares in the last column
    for (int row = 0; row < kWidth; ++row) size += board.squareAt[row * kWidth + kLastColumn] != 0;
    const Base* fits[std::size(kBases)];
    int fitting = 0;
    for (const Base& base : kBases)
        if (base.size == size) fits[fitting++] = &base;
    if (fitting == 0) return false;
    while (budget.Spend()) {  // also ends the loop when no set fits the board
        const Base& base = *fits[rng.Below(fitting)];
        if (Column(board, moves, rng, budget, finisher, base, units[rng.Below(n)]).Run()) return true;
    }
    return false;
}

}  // namespace solver::detail
