// The search over numbers alone: as if any two squares could swap. Every
// real win gives such a removal order (swaps that remove nothing change no
// number), so when none exists the game is lost.
#include "solver/SearchKit.h"

#include <algorithm>
#include <unordered_set>

namespace solver::detail {

namespace {

class Relaxed {
public:
    explicit Relaxed(Budget& budget) : budget_(budget) {}

    RelaxedResult Run(const Board& board) {
        Bits set;
        for (int s = 1; s <= kSquares; ++s)
            if (board.Present(s)) set.Set(s);
        const bool wins = Win(set, std::min(board.swapsSinceHundred, 3), board.Remaining());
        std::reverse(plan_.begin(), plan_.end());
        return {wins ? RelaxedResult::Wins : cutOff_ ? RelaxedResult::Unknown : RelaxedResult::Lost, tried_,
                std::move(plan_)};
    }

private:
    struct Key {
        Bits set;
        int lock;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            return static_cast<std::size_t>((k.set.lo * 0x9E3779B97F4A7C15ull) ^ (k.set.hi * 0xC2B2AE3D27D4EB4Full) ^
                                            static_cast<uint64_t>(k.lock));
        }
    };

    static bool HasPairTo100(const Bits& set) {
        for (int p = 1; p < kHundred / 2; ++p)
            if (set.Has(p) && set.Has(kHundred - p)) return true;
        return false;
    }

    bool Win(const Bits& set, int lock, int left) {
        if (!set.Has(kHundred) || !HasPairTo100(set)) return false;
        if (left == 3) return true;  // "100" and a pair to 100: the pair takes "100", then vanishes
        if (lock + (left - 4) < 3) return false;
        if (lost_.count({set, lock})) return false;
        if (!budget_.Spend()) {
            cutOff_ = true;
            return false;
        }
        ++tried_;
        int members[kSquares];
        int n = 0;
        for (int s = 1; s < kHundred; ++s)
            if (set.Has(s)) members[n++] = s;
        int pairs[kSquares + 1] = {};  // pairs of others whose sum is the square ("100" left out)
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j) ++pairs[SumResult(members[i], members[j])];
        const auto remove = [&](int square, int nextLock) {
            Bits next = set;
            next.Clear(square);
            return Win(next, nextLock, left - 1);
        };
        // "100" + x first on strays, which nothing else can take; then sums,
        // the squares with the fewest pairs first (the next to become
        // strays); a sum of 100 would take "100" and is never tried.
        int order[kSquares];
        int m = 0;
        for (int i = 0; i < n; ++i)
            if (left > 4 && pairs[members[i]]) order[m++] = members[i];
        std::sort(order, order + m, [&](int x, int y) { return pairs[x] < pairs[y]; });
        for (int pass = 0; pass < 3; ++pass) {
            if (pass != 1 && lock < 3) continue;
            const int count = pass == 1 ? m : n;
            for (int i = 0; i < count; ++i) {
                const int s = pass == 1 ? order[i] : members[i];
                if (pass != 1 && (pairs[s] == 0) != (pass == 0)) continue;
                if (remove(s, pass == 1 ? std::min(lock + 1, 3) : 0)) {
                    plan_.push_back(pass == 1 ? s : -s);
                    return true;
                }
                if (cutOff_) return false;
            }
        }
        lost_.insert({set, lock});
        return false;
    }

    Budget& budget_;
    bool cutOff_ = false;
    uint64_t tried_ = 0;
    std::vector<int> plan_;  // reversed while the search unwinds
    std::unordered_set<Key, KeyHash> lost_;
};

}  // namespace

RelaxedResult RelaxedSearch(const Board& board, Budget& budget) { return Relaxed(budget).Run(board); }

}  // namespace solver::detail
