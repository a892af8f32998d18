/*
 * Changes the look of squares and animates them, working on the pair held in game, except for the
 * functions that are given their squares. The effects wait in Pause between steps and check after
 * each wait that their squares still exist, because events handled meanwhile can destroy them. A
 * false result tells the caller that the effect was cut short.
 */
#include "board/Effects.h"

#include "board/Cues.h"
#include "board/GameState.h"
#include "ui/Runtime.h"

#include <cstdlib>

namespace {

bool BothExist(SquareRef a, SquareRef b) { return ControlExists(a) && ControlExists(b); }

// Sets one look on both squares, first then current.
void SelectPair(bool selected) {
    SetSquareSelected(game.firstSquare, selected);
    SetSquareSelected(game.currentSquare, selected);
}

}  // namespace

// True does not mean that the full time has passed: it is also returned when the program's ending
// cuts the wait short. A wait of 0 returns true without sleeping or pumping events.
bool Pause(qint64 ms, bool noPump) {
    if (ms < 0) return false;
    const qint64 start = UptimeMs();
    // The slice that starts once ms have passed is the last one.
    const qint64 deadline = start + ms + kSliceMs;
    qint64 elapsed = 0;
    while (elapsed < ms && !IsEnding()) {
        elapsed = UptimeMs() - start;
        SleepSlice(deadline);
        if (!noPump) ProcessPendingEvents();
    }
    return true;
}

void SetSquareSelected(SquareRef square, bool selected) {
    if (!ControlExists(square)) return;
    SetBorderStyle(square, selected ? 1 : 3);
    SetGradientColour(square, 1, selected ? kBlue : kYellow);
    SetGradientColour(square, 3, selected ? kBlue : kYellow);
    SetSelectedState(square, selected);
}

bool BlinkPair() {
    PlayCue(Cue::Swap);
    // The looks go normal, selected, normal, each set after its half second, so a completed blink
    // leaves both squares in the normal look.
    for (bool selected : {false, true, false}) {
        Pause(500);
        if (!BothExist(game.firstSquare, game.currentSquare)) return false;
        SelectPair(selected);
    }
    return true;
}

bool AnimateSwap() {
    // Local copies keep the slide on the two squares it began with, even if an event handled
    // during Pause changes the pair in game.
    const SquareRef first = game.firstSquare, current = game.currentSquare;
    if (!BothExist(first, current)) return false;
    game.firstOrigin = {ControlLeft(first), ControlTop(first)};
    game.currentOrigin = {ControlLeft(current), ControlTop(current)};
    game.swapDistance = {std::abs(ControlLeft(first) - ControlLeft(current)),
                         std::abs(ControlTop(first) - ControlTop(current))};
    // Whole-number division drops the remainder: a distance of 95 gives a step of 9, so ten frames
    // cover 90. The two moves after the loop make up the missing 5.
    game.swapStep = {game.swapDistance[0] / 10, game.swapDistance[1] / 10};
    // Taken once, before the loop: the squares pass each other halfway, and a fresh comparison
    // would then turn them back.
    const bool firstRight = ControlLeft(first) > ControlLeft(current);
    const bool firstBelow = ControlTop(first) > ControlTop(current);
    // Both pass over the squares between them, current above first.
    Reparent(first, MainWindow());
    Reparent(current, MainWindow());
    const bool sameColumn = ControlLeft(first) == ControlLeft(current);
    const bool sameRow = ControlTop(first) == ControlTop(current);
    const int dx = game.swapStep[0], dy = game.swapStep[1];
    for (int frame = 0; frame < 10; ++frame) {
        int left = ControlLeft(first), top = ControlTop(first);
        MoveControl(first, sameColumn ? left : firstRight ? left - dx : left + dx,
                    sameRow ? top : firstBelow ? top - dy : top + dy);
        left = ControlLeft(current);
        top = ControlTop(current);
        MoveControl(current, sameColumn ? left : firstRight ? left + dx : left - dx,
                    sameRow ? top : firstBelow ? top + dy : top - dy);
        Pause(20);
        if (!BothExist(first, current)) return false;
    }
    MoveControl(current, game.firstOrigin[0], game.firstOrigin[1]);
    MoveControl(first, game.currentOrigin[0], game.currentOrigin[1]);
    return true;
}

bool FlashPair(SquareRef first, const QString& text, SquareRef second, bool both) {
    // With both false, second is never looked at, so it may be an empty reference.
    auto alive = [&] { return ControlExists(first) && (!both || ControlExists(second)); };
    for (int cycle = 0; cycle < 3; ++cycle) {
        if (!alive()) return false;
        SetCaption(MainWindow(), text);
        for (int colour = 1; colour <= 3; ++colour) {
            SetGradientColour(first, colour, RandomColour());
            if (both) SetGradientColour(second, colour, RandomColour());
            Pause(200);
            if (!alive()) return false;
        }
        SetCaption(MainWindow(), kTitle);
    }
    return true;
}

quint32 RandomColour() {
    Reseed();
    // Separate statements fix the order of the draws; as arguments of one call they could be
    // evaluated in any order.
    const int red = RandomInt(0, 255);
    const int green = RandomInt(0, 255);
    const int blue = RandomInt(0, 255);
    return MakeColour(red, green, blue);
}
