#include "solver/Solver.h"

namespace solver {

namespace {
constexpr int kWidth = 10;
}

Board::Board() {
    for (int n = 1; n <= kSquares; ++n) {
        cellOf[n] = static_cast<int8_t>(n - 1);
        squareAt[n - 1] = static_cast<uint8_t>(n);
    }
}

bool Board::InLine(int a, int b) const {
    const int ca = cellOf[a], cb = cellOf[b];
    return ca % kWidth == cb % kWidth || ca / kWidth == cb / kWidth;
}

Outcome Board::Apply(int a, int b) {
    Outcome out;
    if (!Present(a) || !Present(b) || a == b) return out;
    out.usedLockedHundred = (a == kHundred || b == kHundred) && !HundredFree();
    if (!InLine(a, b)) {
        out.result = Result::Refused;
        return out;
    }
    std::swap(cellOf[a], cellOf[b]);
    squareAt[cellOf[a]] = static_cast<uint8_t>(a);
    squareAt[cellOf[b]] = static_cast<uint8_t>(b);

    const int r = SumResult(a, b);
    if (removedCount == kSquares - 2 && r == kHundred) {
        squareAt[cellOf[a]] = squareAt[cellOf[b]] = 0;
        cellOf[a] = cellOf[b] = -1;
        removedCount = kSquares;
        won = true;
        out.result = Result::Won;
        return out;
    }
    if (!Present(r)) {
        out.result = Result::Gone;  // counts nothing and leaves the lock alone
        return out;
    }
    squareAt[cellOf[r]] = 0;
    cellOf[r] = -1;
    ++removedCount;
    if (a == kHundred || b == kHundred)
        swapsSinceHundred = 0;
    else if (swapsSinceHundred < 1000)  // only "> 2" matters; keep it bounded
        ++swapsSinceHundred;
    out.result = Result::Removed;
    out.removed = r;
    return out;
}

Verdict Check(const std::vector<Move>& moves) {
    Verdict v;
    Board board;
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const int line = static_cast<int>(i) + 1;
        if (board.won) {
            v.invalidLines.push_back(line);  // nothing is left to click
            continue;
        }
        const Outcome out = board.Apply(moves[i].first, moves[i].second);
        if (out.usedLockedHundred) v.lockedHundredLines.push_back(line);
        switch (out.result) {
        case Result::Invalid: v.invalidLines.push_back(line); break;
        case Result::Refused: v.refusedLines.push_back(line); break;
        case Result::Gone:
            ++v.swaps;
            v.goneLines.push_back(line);
            break;
        case Result::Removed:
            ++v.swaps;
            ++v.removing;
            break;
        case Result::Won:
            ++v.swaps;
            ++v.removing;
            v.won = true;
            v.wonAtLine = line;
            break;
        }
    }
    return v;
}

std::string FormatMoveList(const std::vector<Move>& moves) {
    std::string text;
    for (std::size_t i = 0; i < moves.size(); ++i) {
        if (i) text += "\r\n";
        text += std::to_string(moves[i].first) + ',' + std::to_string(moves[i].second);
    }
    return text;
}

}  // namespace solver
