// Square looks, the blink, the exchange and the flash. Every wait pumps
// events, so a new game or the exit can destroy the squares under way: each
// effect then ends quietly and reports false.
#pragma once

#include "ui/Control.h"

// Waits ms milliseconds in 10 ms slices, processing events between slices
// unless noPump. False at once for a negative ms. Ends early once the
// program is ending.
bool Pause(qint64 ms, bool noPump = false);

void SetSquareSelected(SquareRef square, bool selected);
// The swap cue and three half-second phases on firstSquare and currentSquare.
bool BlinkPair();
// Slides firstSquare and currentSquare into each other's places in ten frames.
bool AnimateSwap();
// Three cycles of random gradient colours under a caption text.
bool FlashPair(SquareRef first, const QString& text, SquareRef second, bool both);
quint32 RandomColour();

inline constexpr quint32 kBlue = 16711680;     // the selected look's outer colours
inline constexpr quint32 kYellow = 65535;      // the normal look's outer colours
