#include "board/Hint.h"

#include "board/Effects.h"
#include "board/GameState.h"
#include "board/Settlement.h"
#include "ui/Runtime.h"

namespace {

const QString kLostStart = QStringLiteral("这局已无法获胜：");
const QString kLostQuestion = QStringLiteral("要终止清算吗？");
constexpr qint64 kBlinkPhaseMs = 300;

// The two squares of a hint while they blink; a newer blink, or a discard,
// moves the generation on and the older blink stops writing.
SquareRef hintFirst, hintSecond;
quint64 blinkGeneration = 0;

SquareRef SquareOf(int number) {
    const ControlList found = FindSquaresByNumber(number, number);
    return found.count() ? found.at(0) : SquareRef();
}

// Each marked square back in its own look: selected only while it is the
// pending first square.
void RestoreLooks() {
    for (const SquareRef square : {hintFirst, hintSecond})
        if (ControlExists(square)) SetSquareSelected(square, game.firstSelected == 1 && square == game.firstSquare);
    hintFirst = hintSecond = SquareRef();
}

void StopBlink() {
    ++blinkGeneration;
    RestoreLooks();
}

// Both squares blink twice in the selected look, then return.
void BlinkHint(SquareRef first, SquareRef second) {
    StopBlink();
    const quint64 generation = ++blinkGeneration;
    hintFirst = first;
    hintSecond = second;
    for (const bool selected : {true, false, true}) {
        SetSquareSelected(first, selected);
        SetSquareSelected(second, selected);
        Pause(kBlinkPhaseMs);
        if (generation != blinkGeneration || IsEnding()) return;
    }
    RestoreLooks();
}

// A lost board stays lost for the rest of its game: the squares only go. A
// new board holds squares the lost one had lost.
bool SameGameGoneOn(const solver::Board& lost) {
    const solver::Board now = BoardPosition();
    for (int n = 1; n <= solver::kSquares; ++n)
        if (now.Present(n) && !lost.Present(n)) return false;
    return now.removedCount < solver::kSquares;
}

}  // namespace

void ShowHint() {
    if (game.demoActive != 0 || game.demoState != 0) return;   // the item is disabled then
    // The squares of the move under way are still on their way.
    if (game.busy != 0) {
        ShowMessage(kMoveUnderWayHint, msg::kExclamation | msg::kOk);
        return;
    }
    AnalyseBoard(ShowVerdict);
}

void ShowVerdict(const Verdict& verdict) {
    const ControlRef window = MainWindow();
    if (IsEnding() || !ControlExists(window)) return;
    switch (verdict.completion.status) {
    case solver::Completion::Won: {
        if (verdict.completion.moves.empty()) return;
        const auto [a, b] = verdict.completion.moves.front();
        const SquareRef first = SquareOf(a), second = SquareOf(b);
        if (!ControlExists(first) || !ControlExists(second)) return;
        SetCaption(window, QStringLiteral("提示：对调 %1 和 %2（再走 %3 步可以获胜）")
                               .arg(Caption(first), Caption(second))
                               .arg(verdict.completion.moves.size()));
        BlinkHint(first, second);
        return;
    }
    case solver::Completion::Lost:
        AnswerLoss(verdict);
        return;
    case solver::Completion::Undecided:
        SetCaption(window, kUndecidedCaption);
        return;
    }
}

bool AnswerLoss(const Verdict& verdict) {
    // In tavmir-solve's words, so the game and the terminal explain a loss alike.
    const QString reason = QString::fromStdString(solver::LossReasonChinese(verdict.position, verdict.completion));
    const QString text = kLostStart + reason +
                         QStringLiteral("\r\n\r\n") + kLostQuestion;
    if (ShowMessage(text, msg::kExclamation | msg::kYesNo) != msg::kResultYes) return false;
    // Everything ran while the box waited: settle only the game it spoke of.
    if (IsEnding() || !ControlExists(MainWindow()) || game.busy != 0 || game.demoActive != 0 ||
        !SameGameGoneOn(verdict.position))
        return false;
    SettleGame();
    return true;
}

void DiscardAnalysis() {
    CancelAnalysis();
    StopBlink();
}
