#include "solver/SearchKit.h"

namespace solver {

std::vector<Move> RandomGame(uint64_t seed, int removals) {
    using namespace detail;
    Rng rng{seed};
    Board board;
    std::vector<Move> moves, choices;
    while (static_cast<int>(moves.size()) < removals) {
        choices.clear();
        for (int a = 1; a <= kSquares; ++a) {
            for (int b = a + 1; b <= kSquares; ++b) {
                if (!board.Present(a) || !board.Present(b) || !board.InLine(a, b)) continue;
                if (b == kHundred && !board.HundredFree()) continue;
                const int r = SumResult(a, b);
                if (board.Present(r) || (board.Remaining() == 2 && r == kHundred)) choices.push_back({a, b});
            }
        }
        if (choices.empty()) break;
        Move m = choices[rng.Below(static_cast<uint32_t>(choices.size()))];
        if (rng.Below(2)) std::swap(m.first, m.second);
        board.Apply(m.first, m.second);
        moves.push_back(m);
    }
    return moves;
}

}  // namespace solver
