#include "solver/SearchKit.h"

#include <algorithm>

namespace solver::detail {

namespace {
constexpr int kStepLimit = 2000;  // per Finish call; a cut-off search proves nothing
}

std::size_t LineFinisher::StateHash::operator()(const State& k) const {
    uint64_t h = k.line.lo * 0x9E3779B97F4A7C15ull ^ k.line.hi * 0xC2B2AE3D27D4EB4Full;
    h ^= k.rest.lo * 0x165667B19E3779F9ull ^ k.rest.hi * 0x27D4EB2F165667C5ull;
    return static_cast<std::size_t>(h ^ static_cast<uint64_t>(k.lock * 2 + k.used));
}

bool LineFinisher::Finish(const Board& board, bool hundredUsed, std::vector<Move>& moves) {
    const int cell = board.cellOf[kHundred];
    if (cell < 0) return false;
    for (int pass = 0; pass < 2; ++pass) {  // the row of "100", then its column
        State k{{}, {}, std::min(board.swapsSinceHundred, 3), hundredUsed && once_};
        for (int s = 1; s <= kSquares; ++s) {
            if (!board.Present(s)) continue;
            const int c = board.cellOf[s];
            const bool onLine = pass == 0 ? c / kWidth == cell / kWidth : c % kWidth == cell % kWidth;
            if (onLine) k.line.Set(s);
            else k.rest.Set(s);
        }
        plan_.clear();
        steps_ = kStepLimit;
        if (Win(k, board.removedCount)) {
            moves.insert(moves.end(), plan_.rbegin(), plan_.rend());
            return true;
        }
    }
    return false;
}

bool LineFinisher::Win(const State& k, int removed) {
    int members[kWidth];
    int n = 0;
    for (int s = 1; s <= kSquares; ++s)
        if (k.line.Has(s)) members[n++] = s;
    if (removed == kSquares - 2) {
        if (!k.rest.Empty() || n != 2 || members[0] + members[1] != kHundred) return false;
        plan_.push_back({members[0], members[1]});
        return true;
    }
    if (!k.line.Has(kHundred) || lost_.count(k)) return false;
    if (steps_ == 0) return false;
    --steps_;

    // Squares off the line only go as sums of two on it, and the line only
    // loses squares: one that no pair reaches now never goes. The final pair
    // must come from the line too.
    Bits reach;
    bool pair = false;
    for (int i = 0; i < n; ++i) {
        if (members[i] != 50 && members[i] < kHundred && k.line.Has(kHundred - members[i])) pair = true;
        for (int j = i + 1; j < n; ++j)
            if (members[j] != kHundred) reach.Set(SumResult(members[i], members[j]));
    }
    if (!pair || !k.rest.Within(reach)) {
        lost_.insert(k);
        return false;
    }

    // Squares off the line are interchangeable: taking one never changes the
    // line, so only the lowest is tried, and first.
    int filler = 0;
    for (int s = 1; s <= kSquares && !filler; ++s)
        if (k.rest.Has(s)) filler = s;
    bool fillerTried = false;
    const bool hundredOk = HundredAllowed(removed, k.lock, k.used, once_);
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            const int a = members[i], b = members[j];
            if (!PlanAllows(removed, a, b, hundredOk)) continue;
            const int r = SumResult(a, b);
            State next = k;
            if (k.line.Has(r)) {
                next.line.Clear(r);
            } else if (r == filler && !fillerTried) {
                fillerTried = true;
                next.rest.Clear(r);
            } else {
                continue;
            }
            const bool hundred = b == kHundred;
            next.lock = hundred ? 0 : std::min(k.lock + 1, 3);
            next.used = k.used || hundred;
            if (Win(next, removed + 1)) {
                plan_.push_back({a, b});
                return true;
            }
        }
    }
    if (steps_ > 0) lost_.insert(k);
    return false;
}

}  // namespace solver::detail
