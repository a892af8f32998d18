// Soundness of the game state, checked by the randomised suites (monkey and
// fuzzers) after every step and inside the game's waits.
#pragma once

#include <QString>

// What holds at any moment, also inside a wait: counters in range and agreeing
// with each other, no access to a destroyed control since deadBaseline, and
// (withBoard) at most one board. Empty when sound, else what is wrong.
QString MomentFault(int deadBaseline, bool withBoard = true);
// What holds when no handler runs: nothing busy, no replay or control window,
// the squares on the board matching the counters, only the pending first
// square in the selected look. Includes MomentFault.
QString IdleFault(int deadBaseline);
