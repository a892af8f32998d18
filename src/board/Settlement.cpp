#include "board/Settlement.h"

#include "board/Board.h"
#include "board/Duration.h"
#include "board/GameState.h"
#include "board/Hint.h"
#include "ui/Runtime.h"

QString SettlementText() {
    const int left = FindSquaresByNumber(1, 100).count();
    QString text = QStringLiteral("总共走了 ") + ToText(game.totalMoves) +
                   QStringLiteral(" 步，其中消掉方格的有 ") + ToText(game.eliminatingMoves) +
                   QStringLiteral(" 步，您总共消去了 ") + ToText(game.removedCount) +
                   QStringLiteral(" 个方格，台面还有 ") + ToText(left) + QStringLiteral(" 个方格。") +
                   QStringLiteral("\r\n\r\n");
    // The clock is 64-bit and monotonic, so the difference stays right
    // however long the machine has been up.
    const double used = game.gameStartTime ? double(UptimeMs() - game.gameStartTime) : 0.0;
    text += QStringLiteral("所用时间：") + FormatDuration(used) + QStringLiteral(" 平均单耗 ");
    // With nothing removed there is no average to give.
    text += game.removedCount != 0 ? FormatDuration(used / game.removedCount)
                                   : QStringLiteral("无（未消去方格）");
    if (game.removedCount == 100)
        text += QStringLiteral("\r\n\r\n您已消去全部方格，获得了最终的胜利！！！");
    return text;
}

void SettleGame() {
    DiscardAnalysis();
    ShowMessage(SettlementText(), msg::kExclamation | msg::kOk);
    NewGame();
}
