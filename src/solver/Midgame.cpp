// The search from a game in progress: removing moves, depth first and
// restarted with fresh orders, down to a handful of squares, where the
// search over whole positions takes over. A removal order over the numbers
// alone, when one is found, goes first, with swaps that remove nothing to
// bring its next pair into line; positions that break a stated invariant, or
// have no such order at all, are cut off.
#include "solver/SearchKit.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace solver::detail {

namespace {

constexpr int kEndgame = 7;               // squares left when the position search takes over
constexpr uint64_t kEndgameNodes = 2000;  // per endgame: most are decided in far fewer
constexpr int kLineFinishFrom = 25;       // squares left from which the line finish is tried
constexpr uint64_t kPlanNodes = 3000;     // per plan over numbers; undecided counts as possible
constexpr uint64_t kOffPlan = 100000;     // moves that leave the plan come after those that follow it
constexpr int kOnHundredsLine = 300;      // squares in line with "100" may finish the game
constexpr uint64_t kAttemptNodes = 300;  // before a restart with a fresh order
constexpr uint32_t kUnit = 1u << 12, kNoise = 8;

struct Candidate {
    uint8_t a, b;
    uint64_t key;  // lower first
};

class Midgame {
public:
    Midgame(std::vector<Move>& moves, Rng& rng, Budget& budget) : moves_(moves), rng_(rng), budget_(budget) {}
    Midgame(const Midgame&) = delete;

    bool Run(const Board& board) {
        const std::size_t base = moves_.size();
        uint64_t limit = kAttemptNodes;
        while (budget_.left > 0) {
            attemptLeft_ = limit;
            if (Dfs(board, {})) return true;
            moves_.resize(base);
            limit += limit / 4;
        }
        return false;
    }

private:
    // How many pairs of other squares ("100" left out) sum to each square.
    void CountPairs(const Board& board) {
        int present[kSquares];
        int n = 0;
        for (int s = 1; s < kHundred; ++s)
            if (board.Present(s)) present[n++] = s;
        involvement_.fill(0);
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j) ++involvement_[SumResult(present[i], present[j])];
    }

    // `target`: the next square of the plan over numbers (negative: to go
    // as "100" + x), 0 without a plan. Its removal comes first; when it is
    // not in line, a swap that removes nothing and brings it there.
    void Collect(const Board& board, int target, std::vector<Candidate>& out) {
        out.clear();
        bool targetInLine = false;
        CountPairs(board);
        int pairs = 0;
        for (int p = 1; p < kHundred / 2; ++p) pairs += board.Present(p) && board.Present(kHundred - p);
        const bool hundredFree = board.HundredFree();
        ForEachPairInLine(board, [&](int a, int b) {
            const bool hundred = a == kHundred || b == kHundred;
            const int r = SumResult(a, b);
            if ((hundred && !hundredFree) || r == kHundred || !board.Present(r)) return;
            // Strays first, as only "100" takes them; then the squares
            // with the fewest pairs, the next to become strays.
            uint64_t units = hundred ? (involvement_[r] ? 400 : 0) : 1 + involvement_[r];
            if (r != 50 && board.Present(kHundred - r)) units += 2000 / pairs;  // a pair to 100 lost
            if (target) units += kOffPlan;
            if (r == std::abs(target) && hundred == (target < 0)) {
                units = 0;
                targetInLine = true;
            }
            if (board.InLine(r, kHundred)) units += kOnHundredsLine;
            out.push_back({static_cast<uint8_t>(a), static_cast<uint8_t>(b),
                           units * kUnit + rng_.Below(kUnit * kNoise)});
        });
        if (target && !targetInLine) BringIntoLine(board, target, out);
        std::sort(out.begin(), out.end(), [](const Candidate& x, const Candidate& y) { return x.key < y.key; });
    }

    static bool CellsInLine(int c, int d) { return c % kWidth == d % kWidth || c / kWidth == d / kWidth; }

    // Swaps that remove nothing and leave a pair that takes the target in line.
    void BringIntoLine(const Board& board, int target, std::vector<Candidate>& out) {
        const auto moveBeside = [&](int mover, int partner) {
            for (int c = 1; c < kHundred; ++c) {
                if (c == mover || c == partner || !board.Present(c) || !board.InLine(mover, c)) continue;
                if (board.Present(SumResult(mover, c)) || !CellsInLine(board.cellOf[c], board.cellOf[partner])) continue;
                out.push_back({static_cast<uint8_t>(mover), static_cast<uint8_t>(c), kUnit + rng_.Below(kUnit)});
            }
        };
        if (target < 0) return moveBeside(-target, kHundred);  // "100" itself only moves by removing
        for (int a = 1; a < kHundred; ++a) {
            const int b = (target - a + kSquares) % kSquares;  // SumResult(a, b) == target
            if (b <= a || b >= kHundred || a == target || b == target || !board.Present(a) || !board.Present(b))
                continue;
            moveBeside(a, b);
            moveBeside(b, a);
        }
    }

    bool Endgame(const Board& board) {
        Budget endgame{std::min(kEndgameNodes, budget_.left)};
        const uint64_t before = endgame.left;
        const PositionResult r = PositionSearch(board, moves_, rng_, endgame);
        budget_.left -= before - endgame.left;
        return r.status == PositionResult::Wins;
    }

    // `plan`: a removal order over numbers that wins from `board`, or empty.
    bool Dfs(const Board& board, std::vector<int> plan) {
        if (board.Remaining() <= kEndgame) return Endgame(board);
        if (ProvenLoss(board) != Loss::None) return false;
        if (attemptLeft_ == 0 || !budget_.Spend()) return false;
        --attemptLeft_;
        if (board.Remaining() <= kLineFinishFrom && finisher_.Finish(board, false, moves_)) return true;
        if (plan.empty()) {
            Budget check{std::min(kPlanNodes, budget_.left)};
            RelaxedResult relaxed = RelaxedSearch(board, check);
            budget_.left -= relaxed.tried;
            if (relaxed.status == RelaxedResult::Lost) return false;
            plan = std::move(relaxed.plan);
        }
        std::vector<Candidate> candidates;
        Collect(board, plan.empty() ? 0 : plan.front(), candidates);
        for (const Candidate& c : candidates) {
            Board next = board;
            const Outcome out = next.Apply(c.a, c.b);
            // The plan holds while the numbers follow it.
            const bool followed = !plan.empty() && out.result == Result::Removed &&
                                  out.removed == std::abs(plan.front()) &&
                                  (c.a == kHundred || c.b == kHundred) == (plan.front() < 0);
            std::vector<int> rest;
            if (followed) rest.assign(plan.begin() + 1, plan.end());
            else if (out.result == Result::Gone) rest = plan;
            moves_.push_back({c.a, c.b});
            const std::size_t mark = moves_.size();
            if (Dfs(next, std::move(rest))) return true;
            moves_.resize(mark - 1);
            if (attemptLeft_ == 0 || budget_.left == 0) return false;
        }
        return false;
    }

    std::vector<Move>& moves_;
    Rng& rng_;
    Budget& budget_;
    LineFinisher finisher_{false};
    uint64_t attemptLeft_ = 0;
    std::array<int, kSquares + 1> involvement_{};
};

}  // namespace

bool MidgameSearch(const Board& board, std::vector<Move>& moves, Rng& rng, Budget& budget) {
    return Midgame(moves, rng, budget).Run(board);
}

}  // namespace solver::detail
