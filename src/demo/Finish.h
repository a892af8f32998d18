// "从当前局面演示获胜": the demonstration plays a win from the board as it
// stands.
#pragma once

// The menu command: analyses the board, then replays the completion found
// on it (no new game first; the report counts the player's moves too). A
// lost or undecided board is answered as the hint answers it.
void DemonstrateWinFromHere();
