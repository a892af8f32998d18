#include "solver/SearchKit.h"

#include <algorithm>

namespace solver {

Loss ProvenLoss(const Board& board) {
    if (board.won) return Loss::None;
    const int left = board.Remaining();
    if (left <= 2) {
        int last[2] = {0, 0}, n = 0;
        for (int s = 1; s <= kSquares && left == 2; ++s)
            if (board.Present(s)) last[n++] = s;
        const bool finalPair = left == 2 && last[0] + last[1] == kHundred && board.InLine(last[0], last[1]);
        return finalPair ? Loss::None : Loss::LastSquares;
    }
    if (!board.Present(kHundred)) return Loss::HundredGone;
    bool pair = false;
    for (int p = 1; p < kHundred / 2 && !pair; ++p) pair = board.Present(p) && board.Present(kHundred - p);
    if (!pair) return Loss::NoPairTo100;
    // The removal that leaves three squares names "100", which needs three
    // removals without it first; the removals still to come before it are
    // left - 4, and swaps that remove nothing do not count.
    if (left < 4) return Loss::None;
    const int lock = std::min(board.swapsSinceHundred, 3);
    if (lock + (left - 4) < 3) return Loss::HundredLocked;
    return static_cast<int>(Strays(board).size()) > HundredUsesLeft(left, lock) + 2 ? Loss::Strays : Loss::None;
}

std::vector<int> Strays(const Board& board) {
    using detail::Bits;
    int members[kSquares];
    int n = 0;
    for (int s = 1; s < kHundred; ++s)
        if (board.Present(s)) members[n++] = s;
    Bits sums;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) sums.Set(SumResult(members[i], members[j]));
    std::vector<int> strays;
    for (int i = 0; i < n; ++i)
        if (!sums.Has(members[i])) strays.push_back(members[i]);
    return strays;
}

int HundredUsesLeft(int left, int lock) {
    // Of the left - 3 removals to come, the last names "100"; uses are four
    // removals apart, and the first comes once the lock has seen three.
    const int removals = left - 3, first = 4 - lock;
    return removals < first ? 0 : (removals - first) / 4 + 1;
}

}  // namespace solver
