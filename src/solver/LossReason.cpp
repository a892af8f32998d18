// The reasons a game can no longer be won, as a player reads them: the
// Chinese line first, the English one second, with the squares and counts
// that make the proof.
#include "solver/Complete.h"

#include <algorithm>

namespace solver {

namespace {

// The separator goes in only once some text exists, so 3, 40, 97 gives "3, 40, 97" and an empty
// list gives an empty string.
std::string Numbers(const std::vector<int>& squares) {
    std::string text;
    for (const int s : squares) text += (text.empty() ? "" : ", ") + std::to_string(s);
    return text;
}

}  // namespace

// Words the reason in c.loss but takes nearly all figures from the board again, so the board must
// be the very one that c answers for; another board would print numbers that do not fit the
// reason.
std::string LossReason(const Board& board, const Completion& c) {
    const int left = board.Remaining();
    std::vector<int> squares;
    for (int s = 1; s <= kSquares; ++s)
        if (board.Present(s)) squares.push_back(s);
    // Capped at 3 as in ProvenLoss, so 3 - lock cannot go negative and HundredUsesLeft gets the
    // same input as in the proof.
    const int lock = std::min(board.swapsSinceHundred, 3);
    const std::string tried = std::to_string(c.tried);
    switch (c.loss) {
    case Loss::LastSquares:
        // Must come before the sum test, which reads squares[1].
        if (left < 2)
            return "只剩一个方格（" + Numbers(squares) + "），凑不成最后一对。\nOnly one square is left (" +
                   Numbers(squares) + "): there is no final pair.";
        if (squares[0] + squares[1] != kHundred)
            return "只剩两个方格 " + Numbers(squares) + "，它们相加不等于 100。\nOnly two squares are left (" +
                   Numbers(squares) + ") and they do not add up to 100.";
        // ProvenLoss accepts two squares that add up to 100 and stand in line, so once the sum is
        // right (40 and 60, say) only the line can have failed.
        return "只剩两个方格 " + Numbers(squares) + "，但它们不在同一行或同一列，无法对调。\nOnly two squares are left (" +
               Numbers(squares) + ") and they share neither row nor column, so they cannot be swapped.";
    case Loss::HundredGone:
        return "100 已被消去：最后一对之前，必须用两个相加等于 100 的方格消去 100。\nSquare 100 is gone: a game is "
               "won only by taking 100 with two squares that add up to 100, just before those two vanish.";
    // 50 cannot help, having no second 50 to join: the pairs run from 1 + 99 to 49 + 51.
    case Loss::NoPairTo100:
        return "剩下的方格中没有两个相加等于 100（例如 1 和 99），而最后一对必须相加等于 100。\nNo two squares left add "
               "up to 100 (such as 1 and 99), and the final pair must.";
    // Example: with 5 squares left and lock 1, "100" needs 2 more removals without it, but only 5
    // - 4 = 1 comes before the one that must use it.
    case Loss::HundredLocked:
        return "100 已锁定，还要再消去 " + std::to_string(3 - lock) + " 个方格才会解锁；但剩下 " + std::to_string(left) +
               " 个方格时，消去后只剩 3 个方格的那一步必须用 100，来得更早。\nSquare 100 is locked until " +
               std::to_string(3 - lock) + " more removing swaps without it, but with " + std::to_string(left) +
               " squares left the swap that leaves three squares must use 100, and it comes sooner.";
    case Loss::Strays: {
        const std::vector<int> strays = Strays(board);
        // Example: 10 squares left and lock 3 give (7 - 1) / 4 + 1 = 2 uses, so with two squares
        // kept as the final pair, 5 strays are already too many.
        const std::string uses = std::to_string(HundredUsesLeft(left, lock));
        return "方格 " + Numbers(strays) + " 都不是另外两个方格（100 除外）之和，只能用 100 消去（最多留两个作最后一对），"
               "而 100 最多还能用 " + uses + " 次。\nSquares " + Numbers(strays) +
               " are each the sum of no two other squares (100 aside), so only 100 can take them (two may stay as the "
               "final pair), and 100 can be used at most " + uses + " more times.";
    }
    // From here on the reason rests on a search, and c.tried is the figure shown.
    case Loss::NoRemovalOrder:
        return "即使任意两个方格都能对调，也没有一种消去次序能赢（已试遍 " + tried +
               " 种方格组合）。\nEven if any two squares could be swapped, no order of removals wins (all " + tried +
               " sets of squares that can follow were tried).";
    case Loss::Apart:
        return "方格只能在自己的一组格子（由同一行或同一列连在一起的格子；100 所在的格子不算，换进那里的方格会被消去）"
               "里移动，100 用过一次后只能消去它那一侧的方格；即使同组的任意两个方格都能对调，也没有一种消去次序能赢"
               "（已试遍 " + tried + " 种方格组合）。\nSquares only ever move within their group of cells (cells joined "
               "by shared rows and columns, 100's cell aside: a square swapped into it is removed), and once used, 100 "
               "only takes squares on its own side; even if any two squares of one group could be swapped, no order of "
               "removals wins (all " + tried + " sets of squares that can follow were tried).";
    case Loss::Exhausted:
        return "此后能走到的全部 " + tried + " 个局面都已试过，没有一个能赢。\nAll " + tried +
               " positions that can still be reached were tried: none wins.";
    case Loss::None: break;
    }
    return {};
}

// Relies on the first newline being the one between the languages, so no Chinese text above may
// contain one. An empty reason stays empty, as substr then takes the whole string.
std::string LossReasonChinese(const Board& board, const Completion& c) {
    std::string text = LossReason(board, c);
    return text.substr(0, text.find('\n'));
}

// Worded apart from the long reasons, so a new Loss value needs a case in both switches.
const char* LossReason(Loss loss) {
    switch (loss) {
    case Loss::LastSquares: return "剩下的方格凑不成最后一对";
    case Loss::HundredGone: return "100 已被消去";
    case Loss::NoPairTo100: return "剩下的方格中没有两个相加等于 100";
    case Loss::HundredLocked: return "100 锁定太久，来不及在最后几步使用";
    case Loss::Strays: return "不是其他两个方格之和的方格太多，100 来不及消去它们";
    case Loss::NoRemovalOrder: return "没有一种消去次序能赢";
    case Loss::Apart: return "方格被分隔在互不相连的行列里，没有一种消去次序能赢";
    case Loss::Exhausted: return "此后能走到的全部局面都已试过，没有一个能赢";
    case Loss::None: break;
    }
    return "";
}

}  // namespace solver
