// "提示...": the next move of a win from the board as it stands, or why there
// is none.
#pragma once

#include "board/Analysis.h"

// The menu command: analyses the board and shows the verdict. Answered by a
// message while a move is under way.
void ShowHint();
// Shows a verdict as the hint does: the two squares of the next move marked
// and named in the caption; the lost box (Yes settles); the undecided text.
void ShowVerdict(const Verdict& verdict);
// The lost box for this verdict; true when Yes settled the game.
bool AnswerLoss(const Verdict& verdict);
// A click on the board, a new game, a settlement or a replay: the analysis
// under way is dropped and a hint still blinking ends, its squares back in
// their own looks.
void DiscardAnalysis();

inline const QString kUndecidedCaption = QStringLiteral("没有找到获胜的走法，也没能证明已无法获胜");
inline const QString kMoveUnderWayHint = QStringLiteral("当前这一步尚未完成，请稍候再请求提示！");
