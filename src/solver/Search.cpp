// The general search: depth-first over every legal removing move, in an
// order that mixes the seed's randomness with what the late game needs.
//
// The multiples of ten start in the last column and their sums stay
// multiples of ten, so kept there (with "100") they can finish the game among
// themselves with every pair in line. The other squares go first, digit class
// by digit class: with a keeper digit d, class k * d is removed by a square of
// class d plus one of class (k - 1) * d, so classes leave from k = 9 down to 1.
#include "solver/SearchKit.h"

#include <algorithm>
#include <array>

namespace solver::detail {

namespace {

constexpr uint32_t kUnit = 1u << 12;         // key units; the random share stays below kNoise units
constexpr uint32_t kNoise = 4;
constexpr uint64_t kAttemptNodes = 1000;      // before a restart with a fresh order
constexpr int kLookahead = 40;                // squares left from which moves are scored by the replies they leave
constexpr int kLineFinishFrom = 25;           // squares left from which the line finish is tried
constexpr int kKeepColumn = 10;               // squares left below which the column may be spent
constexpr int kSpendColumn = 1000, kScatterHundred = 100000, kScatterColumn = 500, kClassStep = 20;
constexpr int kIntrudersPerDigit = 2;         // keeper-digit squares welcome in the column

bool Multiple10(int s) { return s % 10 == 0; }

struct Candidate {
    uint8_t a, b;
    uint64_t key;  // lower keys are tried first
};

class General {
public:
    General(const Board& board, std::vector<Move>& moves, bool used, bool once, Rng& rng, Budget& budget,
            LineFinisher& finisher)
        : now_{board, 0, used}, moves_(moves), once_(once), rng_(rng), budget_(budget), finisher_(finisher) {
        static constexpr int kInverse[4] = {1, 7, 3, 9};  // of the keeper digits 1, 3, 7, 9
        inverse_ = kInverse[rng_.Below(4)];
        for (int p = 1; p < 50; ++p) now_.complements += board.Present(p) && board.Present(kHundred - p);
    }

    General(const General&) = delete;  // board_ refers into now_

    bool Run() {
        if (!Viable()) return false;
        const std::size_t base = moves_.size();
        uint64_t limit = kAttemptNodes;
        while (budget_.left > 0) {
            attemptLeft_ = limit;
            if (Dfs()) return true;
            moves_.resize(base);
            limit += limit / 8;  // later attempts look deeper
        }
        return false;
    }

private:
    // Necessary conditions for reaching the win.
    bool Viable() const {
        const int removed = board_.removedCount;
        if (board_.won) return true;
        if (removed >= kSquares - 2) return removed == kSquares - 2;
        if (!board_.Present(kHundred) || now_.complements == 0) return false;
        return !(once_ && now_.used && removed <= kHundredLast);
    }

    template <typename F>
    void ForEachMove(F&& f) const {
        const int removed = board_.removedCount;
        const bool hundredOk = HundredAllowed(removed, board_.swapsSinceHundred, now_.used, once_);
        ForEachPairInLine(board_, [&](int a, int b) {
            if (!PlanAllows(removed, a, b, hundredOk)) return;
            const int r = SumResult(a, b);
            if (board_.Present(r) || removed == kSquares - 2) f(a, b, r);
        });
    }

    // How many sums x + y = z among the squares left use s in any role: the
    // least needed square is the cheapest to lose.
    void CountInvolvement() {
        int present[kSquares];
        int n = 0;
        for (int s = 1; s < kHundred; ++s)
            if (board_.Present(s)) present[n++] = s;
        involvement_.fill(0);
        for (int i = 0; i < n; ++i) {
            for (int j = i + 1; j < n; ++j) {
                const int z = SumResult(present[i], present[j]);
                if (!board_.Present(z)) continue;
                ++involvement_[present[i]];
                ++involvement_[present[j]];
                ++involvement_[z];
            }
        }
    }

    int ClassRank(int s) const { return (s % 10) * inverse_ % 10; }

    // A square of the last column that swaps with one outside leaves it.
    int ScatterCost(int leaving, int incoming) const {
        if (leaving == kHundred) return kScatterHundred;
        if (Multiple10(incoming) || ClassRank(incoming) != 1) return kScatterColumn;
        int already = 0;
        for (int row = 0; row < kWidth; ++row)
            if (const int s = board_.squareAt[row * kWidth + kLastColumn]; s && s % 10 == incoming % 10) ++already;
        return already < kIntrudersPerDigit ? 0 : kScatterColumn;
    }

    int Penalty(int a, int b, int r) const {
        if ((a == kHundred || b == kHundred) && !InLastColumn(board_, kHundred)) {
            // "100" was moved out (a forced first move): lead it back, by way
            // of a row that still has a square in the last column.
            const int to = board_.cellOf[a == kHundred ? b : a];
            return to % kWidth == kLastColumn || board_.squareAt[to / kWidth * kWidth + kLastColumn] ? 0 : kScatterColumn;
        }
        int penalty = 0;
        if (Multiple10(r) && board_.Remaining() > kKeepColumn && InLastColumn(board_, r)) penalty += kSpendColumn;
        if (Multiple10(a) && board_.cellOf[b] % kWidth != kLastColumn) penalty += ScatterCost(a, b);
        if (Multiple10(b) && board_.cellOf[a] % kWidth != kLastColumn) penalty += ScatterCost(b, a);
        if (!Multiple10(r)) penalty += kClassStep * (9 - ClassRank(r));
        return penalty;
    }

    void Collect(std::vector<Candidate>& out) {
        out.clear();
        ForEachMove([&](int a, int b, int r) {
            const uint64_t units = static_cast<uint64_t>(Penalty(a, b, r)) + involvement_[r];
            out.push_back({static_cast<uint8_t>(a), static_cast<uint8_t>(b), units * kUnit + rng_.Below(kUnit * kNoise)});
        });
        if (board_.Remaining() > kLookahead) return;
        // Late on, prefer moves that leave many replies.
        for (Candidate& c : out) {
            const State saved = now_;
            Play(c.a, c.b);
            int replies = 1000;
            if (!board_.won) {
                replies = 0;
                if (Viable()) ForEachMove([&](int, int, int) { ++replies; });
            }
            now_ = saved;
            c.key += static_cast<uint64_t>(1000 - std::min(replies, 1000)) * kUnit;
        }
    }

    void Play(int a, int b) {
        const int r = SumResult(a, b);
        if (a == kHundred || b == kHundred) now_.used = true;
        const bool hadPair = r != 50 && r < kHundred && board_.Present(r) && board_.Present(kHundred - r);
        board_.Apply(a, b);
        if (hadPair) --now_.complements;
    }

    bool Dfs() {
        if (board_.won) return true;
        if (attemptLeft_ == 0 || !budget_.Spend()) return false;
        --attemptLeft_;
        if (board_.Remaining() <= kLineFinishFrom && finisher_.Finish(board_, now_.used, moves_)) return true;
        CountInvolvement();
        std::vector<Candidate>& moves = scratch_[board_.removedCount];
        Collect(moves);
        std::sort(moves.begin(), moves.end(), [](const Candidate& x, const Candidate& y) { return x.key < y.key; });
        for (const Candidate& c : moves) {
            const State saved = now_;
            Play(c.a, c.b);
            if (Viable()) {
                moves_.push_back({c.a, c.b});
                if (Dfs()) return true;
                moves_.pop_back();
            }
            now_ = saved;
            if (attemptLeft_ == 0 || budget_.left == 0) return false;
        }
        return false;
    }

    struct State {
        Board board;
        int complements;  // pairs p, 100 - p both on the board
        bool used;        // "100" has been named
    };
    State now_;
    Board& board_ = now_.board;
    std::vector<Move>& moves_;
    const bool once_;
    Rng& rng_;
    Budget& budget_;
    LineFinisher& finisher_;
    int inverse_ = 1;  // ClassRank(s) is k where s's last digit is k times the keeper digit
    uint64_t attemptLeft_ = 0;
    std::array<int, kSquares + 1> involvement_{};
    std::array<std::vector<Candidate>, kSquares> scratch_;  // one per depth: parents keep iterating theirs
};

}  // namespace

bool GeneralSearch(Board board, std::vector<Move>& moves, bool hundredUsed, bool once, Rng& rng, Budget& budget,
                   LineFinisher& finisher) {
    return General(board, moves, hundredUsed, once, rng, budget, finisher).Run();
}

}  // namespace solver::detail
