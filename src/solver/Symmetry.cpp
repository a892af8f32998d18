// Positions that differ only by an order of rows, of columns, or rows for
// columns play alike: a swap or a removal needs only that two squares share
// a line. Squares all differ, so a row is named by the least square in it;
// rows and columns ranked by those names give one key for all such
// positions, read both ways round (rows for columns) and the lesser kept.
#include "solver/SearchKit.h"

#include <algorithm>
#include <cstring>

namespace solver::detail {

namespace {

// The key read both ways round (rows for columns); `size` bytes each.
struct Readings {
    char key[2 * kSquares + 1], turned[2 * kSquares + 1];
    std::size_t size = 1;
    const char* Least() const { return std::memcmp(key, turned, size) <= 0 ? key : turned; }
};

Readings Read(const Board& board) {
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
    Readings out;
    out.key[0] = out.turned[0] = static_cast<char>(std::min(board.swapsSinceHundred, 3));
    for (int s = 1; s <= kSquares; ++s) {
        if (!board.Present(s)) continue;
        const int r = rowRank[board.cellOf[s] / kWidth], c = colRank[board.cellOf[s] % kWidth];
        out.key[out.size] = out.turned[out.size] = static_cast<char>(s);
        out.key[out.size + 1] = static_cast<char>(r * kWidth + c);
        out.turned[out.size + 1] = static_cast<char>(c * kWidth + r);
        out.size += 2;
    }
    return out;
}

}  // namespace

std::string CanonicalKey(const Board& board) {
    const Readings r = Read(board);
    return std::string(r.Least(), r.size);
}

uint64_t CanonicalHash(const Board& board) {
    // No key needed: a line is named by its least square, and a sum over the
    // squares, each mixed with the names of its row and column, does not
    // depend on the order of rows or of columns; read both ways round.
    uint8_t rowName[kWidth], colName[kWidth];
    std::fill(rowName, rowName + kWidth, uint8_t(255));
    std::fill(colName, colName + kWidth, uint8_t(255));
    for (int cell = 0; cell < kSquares; ++cell) {
        if (const uint8_t s = board.squareAt[cell]) {
            rowName[cell / kWidth] = std::min(rowName[cell / kWidth], s);
            colName[cell % kWidth] = std::min(colName[cell % kWidth], s);
        }
    }
    const auto mix = [](uint64_t z) { return Rng{z}.Next(); };
    uint64_t key = 0, turned = 0;
    for (int cell = 0; cell < kSquares; ++cell) {
        if (const uint64_t s = board.squareAt[cell]) {
            const uint64_t row = rowName[cell / kWidth], col = colName[cell % kWidth];
            key += mix(s | row << 8 | col << 16);
            turned += mix(s | col << 8 | row << 16);
        }
    }
    return mix(std::min(key, turned) + static_cast<uint64_t>(std::min(board.swapsSinceHundred, 3)));
}

}  // namespace solver::detail
