/*
 * Turns pointer events on the board into hover highlighting, the cancelling of a selection or the
 * popup menu. Both square handlers do nothing while game.busy is 1. A single square is highlighted
 * at a time and remembered in game.hoveredSquare, so entering another one first puts the old
 * border back.
 */
#include "board/Hover.h"

#include "board/Cues.h"
#include "board/Effects.h"
#include "board/GameState.h"
#include "ui/Runtime.h"

namespace {

constexpr int kRaised = 2;
constexpr int kNormal = 3;
void (*fileMenuOpener)() = nullptr;

void OpenFileMenu() {
    if (fileMenuOpener) fileMenuOpener();
}

}  // namespace

void SetFileMenuOpener(void (*open)()) { fileMenuOpener = open; }

void OnSquareMouseMove() {
    if (game.busy == 1) return;
    const SquareRef square = EventControl();
    if (ControlExists(game.hoveredSquare)) {
        if (square == game.hoveredSquare) return;
        SetBorderStyle(game.hoveredSquare, kNormal);
    }
    // Compared with firstSquare alone: the first square of the last pair
    // stays unannounced until another selection replaces it.
    if (square != game.firstSquare) {
        SetBorderStyle(square, kRaised);
        PlayCue(Cue::Hover);
    }
    game.hoveredSquare = square;
}

void OnSquareRightButtonUp() {
    if (game.busy == 1) return;
    const SquareRef square = EventControl();
    if (game.firstSelected == 1 && square == game.firstSquare) {
        PlayCue(Cue::Cancel);
        game.firstSelected = 0;
        // Cleared along with the flag, because OnSquareMouseMove compares with firstSquare alone
        // and would go on denying this square its highlight.
        game.firstSquare = SquareRef();
        SetSquareSelected(square, false);
        return;
    }
    OpenFileMenu();
}

void OnMainWindowRightButtonUp() { OpenFileMenu(); }
