/*
 * Checks the global game state and the live board against the game's rules and returns the first
 * breach as text, or an empty string when all hold. MomentFault tests what must hold even in the
 * middle of a swap; IdleFault starts with it and adds what holds only at rest. The caller supplies
 * an earlier dead-access count as the baseline.
 */
#include "support/Invariants.h"

#include "board/Effects.h"
#include "board/GameState.h"
#include "ui/Runtime.h"

namespace {

bool Alive() { return !IsEnding() && ControlExists(MainWindow()); }

// Missing squares are no fault here, since removal takes them away; only too many, bad tags and
// duplicates are.
QString BoardFault() {
    const ControlList squares = FindSquaresByNumber(1, 100);
    if (squares.count() > 100) return QStringLiteral("%1 squares").arg(squares.count());
    // Has 101 entries so that tags 1 to 100 index it directly; entry 0 stays unused.
    int seen[101] = {};
    for (const SquareRef s : squares) {
        // toInt gives 0 for text that is not a number, so the range test catches that too.
        const int n = Tag(s).toInt();
        if (n < 1 || n > 100) return QStringLiteral("a square tagged \"%1\"").arg(Tag(s));
        if (++seen[n] > 1) return QStringLiteral("square %1 stands twice").arg(n);
    }
    return {};
}

}  // namespace

QString MomentFault(int deadBaseline, bool withBoard) {
    if (DeadControlAccesses() != deadBaseline)
        return QStringLiteral("the game touched a destroyed control (%1 accesses)")
            .arg(DeadControlAccesses() - deadBaseline);
    const GameState& g = game;
    if (g.demoState < 0 || g.demoState > 2) return QStringLiteral("demoState %1").arg(g.demoState);
    if (g.demoActive < 0 || g.demoActive > 1) return QStringLiteral("demoActive %1").arg(g.demoActive);
    if (g.busy < 0 || g.busy > 1) return QStringLiteral("busy %1").arg(g.busy);
    if (g.firstSelected < 0 || g.firstSelected > 1) return QStringLiteral("firstSelected %1").arg(g.firstSelected);
    if (g.removedCount < 0 || g.removedCount > 100 || g.eliminatingMoves < 0 || g.totalMoves < 0 ||
        g.swapsSinceHundred < 0 || g.eliminatingMoves > g.totalMoves)
        return QStringLiteral("counters: removed %1, removing swaps %2, swaps %3, since \"100\" %4")
            .arg(g.removedCount).arg(g.eliminatingMoves).arg(g.totalMoves).arg(g.swapsSinceHundred);
    // One square per removing swap, except the final pair: two squares, one swap.
    const bool won = g.removedCount == 100 && g.eliminatingMoves == 99;
    // After 98 removing swaps 98 squares are gone, and the 99th takes the last two, giving 100
    // against 99. A count of 50 against 49 is a fault.
    if (g.removedCount != g.eliminatingMoves && !won)
        return QStringLiteral("removed %1 squares in %2 removing swaps").arg(g.removedCount).arg(g.eliminatingMoves);
    if (withBoard && Alive()) return BoardFault();
    return {};
}

QString IdleFault(int deadBaseline) {
    const QString moment = MomentFault(deadBaseline);
    // Once the game is ending or its window is gone, the checks below have no controls to read, so
    // only the moment's result counts.
    if (!moment.isEmpty() || !Alive()) return moment;
    const GameState& g = game;
    if (g.busy != 0) return QStringLiteral("busy is set");
    if (g.demoState != 0 || g.demoActive != 0)
        return QStringLiteral("demoState %1, demoActive %2").arg(g.demoState).arg(g.demoActive);
    if (!LoadedWindow(Design::DemoControl).isNull()) return QStringLiteral("the control window is still open");
    // With 37 squares removed, exactly 63 must remain.
    const int onBoard = FindSquaresByNumber(1, 100).count();
    if (onBoard != 100 - g.removedCount)
        return QStringLiteral("%1 squares on the board, %2 removed").arg(onBoard).arg(g.removedCount);
    // Both sides are booleans: the menu item must be disabled exactly when no start time is set.
    if ((g.gameStartTime == 0) != MenuDisabled(MenuItem::Settle))
        return QStringLiteral("gameStartTime %1 but \"终止清算\" %2")
            .arg(g.gameStartTime)
            .arg(MenuDisabled(MenuItem::Settle) ? QStringLiteral("disabled") : QStringLiteral("enabled"));
    const ControlRef steps = NamedControl(Design::Main, QStringLiteral("编辑框步骤"));
    const int lines = int(EditText(steps).count(QStringLiteral("\r\n")));
    // Extra lines are allowed, but each swap needs at least one finished line.
    if (lines < g.totalMoves) return QStringLiteral("%1 swaps but %2 lines in the steps box").arg(g.totalMoves).arg(lines);
    for (const SquareRef s : FindSquaresByNumber(1, 100)) {
        const bool selectedLook = GradientColour(s, 1) == kBlue;
        // firstSquare counts only while firstSelected is 1, so a leftover reference does no harm.
        // Exactly the pending square may look selected, and with none pending no square may.
        const bool pending = g.firstSelected == 1 && s == g.firstSquare;
        if (selectedLook != pending)
            return QStringLiteral("square %1 %2 the selected look")
                .arg(Tag(s), selectedLook ? QStringLiteral("wears") : QStringLiteral("lacks"));
    }
    const ControlList hundred = FindSquaresByNumber(100, 100);
    // A lock is accepted at counts 0 to 2 and reported from 3 on; with "100" off the board the
    // check is skipped.
    if (hundred.count() == 1 && IsDisabled(hundred.at(0)) && g.swapsSinceHundred >= 3)
        return QStringLiteral("\"100\" locked although %1 removing swaps went without it").arg(g.swapsSinceHundred);
    return {};
}
