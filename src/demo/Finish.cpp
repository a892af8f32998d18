#include "demo/Finish.h"

#include "board/Effects.h"
#include "board/GameState.h"
#include "board/Hint.h"
#include "demo/Demo.h"
#include "ui/Runtime.h"

namespace {

// The player's pending first square would pair with the first line's first
// click and put every line out of step: it is let go, as a right-click on it
// does, without the cue.
void DropSelection() {
    if (game.firstSelected == 0) return;
    SetSquareSelected(game.firstSquare, false);
    game.firstSelected = 0;
    game.firstSquare = SquareRef();
}

void PlayVerdict(const Verdict& verdict) {
    if (IsEnding() || !ControlExists(MainWindow())) return;
    if (verdict.completion.status != solver::Completion::Won) return ShowVerdict(verdict);
    if (DemonstrationRefused()) return;
    // Delivered later than asked: only on the board it was found for.
    if (!SamePosition(BoardPosition(), verdict.position)) return;
    DropSelection();
    RunDemonstrationOn(QString::fromStdString(solver::FormatMoveList(verdict.completion.moves)), false);
}

}  // namespace

void DemonstrateWinFromHere() {
    if (DemonstrationRefused()) return;
    AnalyseBoard(PlayVerdict);
}
