// Positions that differ only by an order of rows, of columns, or rows for
// columns play alike: a swap or a removal needs only that two squares share
// a line. Squares all differ, so a row is named by the least square in it;
// rows and columns ranked by those names give one key for all such
// positions, read both ways round (rows for columns) and the lesser kept.
#include "solver/SearchKit.h"

#include <algorithm>

namespace solver::detail {

std::string CanonicalKey(const Board& board) {
    uint8_t rowName[kWidth], colName[kWidth];
    std::fill(rowName, rowName + kWidth, uint8_t(255));
    std::fill(colName, colName + kWidth, uint8_t(255));
    for (int s = kSquares; s >= 1; --s) {  // the least square names its lines last
        if (!board.Present(s)) continue;
        rowName[board.cellOf[s] / kWidth] = static_cast<uint8_t>(s);
        colName[board.cellOf[s] % kWidth] = static_cast<uint8_t>(s);
    }
    const auto ranks = [](const uint8_t (&name)[kWidth], uint8_t (&rank)[kWidth]) {
        for (int i = 0; i < kWidth; ++i) {
            rank[i] = 0;
            for (int j = 0; j < kWidth; ++j) rank[i] += name[j] < name[i];
        }
    };
    uint8_t rowRank[kWidth], colRank[kWidth];
    ranks(rowName, rowRank);
    ranks(colName, colRank);
    std::string key(1, static_cast<char>(std::min(board.swapsSinceHundred, 3))), turned = key;
    for (int s = 1; s <= kSquares; ++s) {
        if (!board.Present(s)) continue;
        const int r = rowRank[board.cellOf[s] / kWidth], c = colRank[board.cellOf[s] % kWidth];
        key += {static_cast<char>(s), static_cast<char>(r * kWidth + c)};
        turned += {static_cast<char>(s), static_cast<char>(c * kWidth + r)};
    }
    return std::min(key, turned);
}

}  // namespace solver::detail
