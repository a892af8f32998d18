/*
 * Puts the solver's reason for a lost board into one Chinese sentence. LossReasonText picks the
 * sentence by the kind of loss and fills in figures from the board, such as the squares left, or
 * the number of cases tried from the completion. A completion without a loss gives an empty
 * string.
 */
#include "board/LossReason.h"

#include <QStringList>
#include <algorithm>
#include <vector>

namespace {

QString Numbers(const std::vector<int>& squares) {
    QStringList text;
    for (const int s : squares) text << QString::number(s);
    return text.join(QStringLiteral(", "));
}

}  // namespace

// The same sentences as tavmir-solve's (its Chinese halves), so the game and
// the terminal explain a loss alike.
QString LossReasonText(const solver::Board& board, const solver::Completion& c) {
    using solver::Loss;
    const int left = board.Remaining();
    std::vector<int> squares;
    for (int s = 1; s <= solver::kSquares; ++s)
        if (board.Present(s)) squares.push_back(s);
    // Capped so that 3 - lock never goes below zero: after one swap 2 removals are still needed,
    // after five none.
    const int lock = std::min(board.swapsSinceHundred, 3);
    const QString tried = QString::number(c.tried);
    switch (c.loss) {
    case Loss::LastSquares:
        // Has to return before squares[1] is read, which a single square does not have.
        if (left < 2) return QStringLiteral("只剩一个方格（%1），凑不成最后一对。").arg(Numbers(squares));
        if (squares[0] + squares[1] != solver::kHundred)
            return QStringLiteral("只剩两个方格 %1，它们相加不等于 100。").arg(Numbers(squares));
        // Reached only when the sum is 100, which leaves the position to blame.
        return QStringLiteral("只剩两个方格 %1，但它们不在同一行或同一列，无法对调。").arg(Numbers(squares));
    case Loss::HundredGone:
        return QStringLiteral("100 已被消去：最后一对之前，必须用两个相加等于 100 的方格消去 100。");
    case Loss::NoPairTo100:
        return QStringLiteral("剩下的方格中没有两个相加等于 100（例如 1 和 99），而最后一对必须相加等于 100。");
    case Loss::HundredLocked:
        return QStringLiteral("100 已锁定，还要再消去 %1 个方格才会解锁；但剩下 %2 个方格时，消去后只剩 3 "
                              "个方格的那一步必须用 100，来得更早。")
            .arg(3 - lock)
            .arg(left);
    case Loss::Strays:
        return QStringLiteral("方格 %1 都不是另外两个方格（100 除外）之和，只能用 100 消去（最多留两个作最后一对），"
                              "而 100 最多还能用 %2 次。")
            .arg(Numbers(solver::Strays(board)))
            .arg(solver::HundredUsesLeft(left, lock));
    // This case and the two after it all quote the count of tries, but for different searches:
    // free swaps between any squares, swaps within a connected group, and the positions that play
    // can really reach.
    case Loss::NoRemovalOrder:
        return QStringLiteral("即使任意两个方格都能对调，也没有一种消去次序能赢（已试遍 %1 种方格组合）。").arg(tried);
    case Loss::Apart:
        return QStringLiteral("方格只能在自己的一组格子（由同一行或同一列连在一起的格子）里移动；即使同组的任意两个方格都能"
                              "对调，也没有一种消去次序能赢（已试遍 %1 种方格组合）。")
            .arg(tried);
    case Loss::Exhausted:
        return QStringLiteral("此后能走到的全部 %1 个局面都已试过，没有一个能赢。").arg(tried);
    case Loss::None: break;
    }
    return {};
}
