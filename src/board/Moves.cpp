/*
 * Resolves clicks on squares: the first selects, and one on another square swaps the two and
 * removes the square bearing their sum. The selection lives in game, and game.busy stays 1 from
 * the second click until EndResolution, so clicks arriving while an animation pumps events are
 * dropped. A removal updates the counts and the lock on the 100; the last two squares go through
 * ResolveFinalPair to the score report instead. An observer can be told the outcome of each pair.
 */
#include "board/Moves.h"

#include "board/Cues.h"
#include "board/Effects.h"
#include "board/GameState.h"
#include "board/Hint.h"
#include "board/Keyboard.h"
#include "board/Settlement.h"
#include "ui/Runtime.h"

namespace {

const QString kAlreadySelected = QStringLiteral("您已选定了该目标，请选定其他目标！(右键取消该目标)");
const QString kRefused = QStringLiteral("两者不能对调。对调的范围是纵横方格（详细请右键查询规则）");
const QString kResultGone = QStringLiteral("(该结果数值对应的方格已经不存在)");
const QString kFinalFlash = QStringLiteral("王者归来，横扫全军");
const QString kHundred = QStringLiteral("100");
quint64 gamesWon = 0;
std::function<void(const PairOutcome&)> pairObserver;

// Takes captions, not squares, so it still works after the squares have been destroyed.
void Report(PairOutcome::Kind kind, const QString& first, const QString& second, int removed = 0) {
    if (pairObserver) pairObserver({kind, int(ToNumber(first)), int(ToNumber(second)), removed});
}

// Back to idle after a resolution, however it ended.
void EndResolution() {
    game.firstSelected = 0;
    game.busy = 0;
    FollowBoardCursor();
}

// Equal left edges mean one column and equal tops one row; the distance and what stands between do
// not matter.
bool SameRowOrColumn(SquareRef a, SquareRef b) {
    return ControlLeft(a) == ControlLeft(b) || ControlTop(a) == ControlTop(b);
}

QString ResultText(const QString& first, const QString& second, double sum) {
    QString text = first + QStringLiteral(" + ") + second + QStringLiteral(" = ") + ToText(sum);
    // A sum above 100 also shows its wrapped value: 91 and 11 give "91 + 11 = 102(2)". The small
    // margin keeps a sum of exactly 100 from showing "(0)".
    if (sum - 100 > 0.0000001) text += QStringLiteral("(") + ToText(sum - 100) + QStringLiteral(")");
    return text;
}

// Runs only for swaps that remove a square, so one whose result is already gone does not bring the
// 100 nearer to being freed.
void ApplyHundredLock(const QString& firstCaption, const QString& currentCaption) {
    if (firstCaption == kHundred || currentCaption == kHundred) {
        game.swapsSinceHundred = 0;
        const SquareRef hundred = firstCaption == kHundred ? game.firstSquare : game.currentSquare;
        SetDisabled(hundred, true);
        game.lockedHundred = hundred;
        return;
    }
    game.swapsSinceHundred += 1;
    // The count runs on past the limit, and the locked 100 may itself have been removed as a
    // result of 100, hence the test that it exists.
    if (game.swapsSinceHundred >= kHundredLockSwaps && ControlExists(game.lockedHundred))
        SetDisabled(game.lockedHundred, false);
}

// The last two squares, summing to 100, vanish together and win.
void ResolveFinalPair(const QString& firstCaption, const QString& currentCaption) {
    if (game.demoActive == 1) PlaySoundData(CueData(Cue::Victory));
    else PlayCue(Cue::Victory);
    if (!FlashPair(game.firstSquare, kFinalFlash, game.currentSquare, true)) return EndResolution();
    Destroy(game.firstSquare);
    Destroy(game.currentSquare);
    // The board must be idle before SettleGame, which shows a message box and then starts a new
    // game.
    EndResolution();
    // Goes from 98 to 100 in one step; SettlementText adds its victory line only at exactly 100.
    game.removedCount = 100;
    game.eliminatingMoves += 1;
    gamesWon += 1;
    Report(PairOutcome::Won, firstCaption, currentCaption);
    SettleGame();
}

}  // namespace

quint64 GamesWon() { return gamesWon; }

void SetPairObserver(std::function<void(const PairOutcome&)> observer) { pairObserver = std::move(observer); }

void ResolveMove() {
    if (game.busy == 1) return;
    DiscardAnalysis();   // the board is the player's again
    if (game.demoActive == 0) PlayCue(Cue::Click);
    // The clock starts with the first click, not with the new board. Zero means not started, and
    // SettlementText then reports no time used.
    if (game.gameStartTime == 0) {
        game.gameStartTime = UptimeMs();
        SetMenuDisabled(MenuItem::Settle, false);
    }
    if (game.demoActive == 0) game.currentSquare = EventControl();
    if (!ControlExists(game.currentSquare)) return;
    // A selection made before a new game names a square that is gone: the
    // click starts a new selection instead.
    if (game.firstSelected == 1 && !ControlExists(game.firstSquare)) game.firstSelected = 0;

    if (game.firstSelected == 0) {
        game.firstSquare = game.currentSquare;
        SetSquareSelected(game.firstSquare, true);
        game.firstSelected = 1;
        return;
    }
    if (game.currentSquare == game.firstSquare) {
        ShowMessage(kAlreadySelected, msg::kExclamation | msg::kOk);
        return;
    }

    game.busy = 1;
    SetSquareSelected(game.currentSquare, true);
    // A refused pair returns before the steps box and totalMoves are touched, so it leaves no
    // trace in the score.
    if (!SameRowOrColumn(game.firstSquare, game.currentSquare)) {
        PlayCue(Cue::Refused);
        SetCaption(MainWindow(), kRefused);
        SetSquareSelected(game.firstSquare, false);
        SetSquareSelected(game.currentSquare, false);
        EndResolution();
        Report(PairOutcome::Refused, Caption(game.firstSquare), Caption(game.currentSquare));
        return;
    }

    AppendText(NamedControl(Design::Main, QStringLiteral("编辑框步骤")),
               Caption(game.firstSquare) + QStringLiteral(",") + Caption(game.currentSquare) +
                   QStringLiteral("\r\n"));
    // Both waits pump events: a new game, a settlement or the exit may have
    // taken the squares; then nothing more is counted.
    if (!BlinkPair() || !AnimateSwap()) return EndResolution();
    game.totalMoves += 1;

    // Copied now, since a removal or a win may destroy these squares before the outcome is
    // reported.
    const QString firstCaption = Caption(game.firstSquare);
    const QString currentCaption = Caption(game.currentSquare);
    const double sum = ToNumber(firstCaption) + ToNumber(currentCaption);
    int result = int(sum);
    // 91 + 11 = 102 gives 2, while exactly 100 stays 100. Two squares make 200 at most, so one
    // subtraction is enough.
    if (result > 100) result -= 100;

    // Must come before the search: two last squares that sum to 100 do not include the 100 itself,
    // so the search would find nothing and report the result as gone.
    if (game.removedCount == 98 && result == 100) return ResolveFinalPair(firstCaption, currentCaption);

    const ControlList found = FindSquaresByNumber(result, result);
    const QString text = ResultText(firstCaption, currentCaption, sum);
    // The swap stands and has been counted in totalMoves, but neither eliminatingMoves nor the
    // lock moves on.
    if (found.count() == 0) {
        EndResolution();
        SetCaption(MainWindow(), text + kResultGone);
        Report(PairOutcome::Gone, firstCaption, currentCaption);
        return;
    }
    SetCaption(MainWindow(), text);
    const SquareRef target = found.at(0);
    Reseed();
    if (game.demoActive == 0) {
        // The flash is another wait during which the squares can vanish, so the pair is tested
        // again before anything is counted or locked.
        if (!FlashPair(target, text, {}, false) ||
            !ControlExists(game.firstSquare) || !ControlExists(game.currentSquare))
            return EndResolution();
        PlayCue(Cue::Removal);
    }
    game.removedCount += 1;
    ApplyHundredLock(firstCaption, currentCaption);
    // With the 100 in the pair the target is its partner: 100 + 37 = 137 gives 37.
    Destroy(target);
    game.eliminatingMoves += 1;
    // Comes after Destroy so that FollowBoardCursor already finds the cell empty and moves the
    // cursor off it.
    EndResolution();
    Report(PairOutcome::Removed, firstCaption, currentCaption, result);
}
