/*
 * Plays moves on a board kept as two mirrored tables, square to cell and cell to square, and
 * writes move lists as text. Apply swaps two squares in line, then removes their result if it is
 * still there; the swap stands either way. A removed square has cell -1, and its cell holds 0.
 */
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
    // Both squares must be present: the -1 of a removed one would divide to row 0.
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
    // The last two squares leave together, so the count skips kSquares - 1.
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
    // Looked up after the swap, so a result that is one of the pair goes from its new cell.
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

std::string FormatMoveList(const std::vector<Move>& moves) {
    std::string text;
    for (std::size_t i = 0; i < moves.size(); ++i) {
        if (i) text += "\r\n";
        text += std::to_string(moves[i].first) + ',' + std::to_string(moves[i].second);
    }
    return text;
}

std::string FormatSteps(const std::vector<Move>& moves) {
    std::string text;
    // Pads to two digits: 7 gives 07, 100 stays 100.
    const auto caption = [](int n) { return std::string(n < 10 ? 1 : 0, '0') + std::to_string(n); };
    for (const auto& [a, b] : moves) text += caption(a) + ',' + caption(b) + "\r\n";
    return text;
}

}  // namespace solver
