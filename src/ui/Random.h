// The game's pseudo-random generator, with the runtime's rules.
#pragma once

#include <QtGlobal>
#include <climits>

// Without a seed: from the clock plus a counter, so two reseeds in one
// millisecond still differ.
void Reseed();
void Reseed(quint32 seed);
// lo + (generator value mod (hi - lo + 1)), the generator giving 0..32767.
int RandomInt(int lo = 0, int hi = INT_MAX);
