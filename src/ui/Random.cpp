/*
 * Keeps a 32-bit linear congruential state that wraps on overflow; RandomInt steps it once per
 * call and Reseed replaces it.
 */
#include "ui/Random.h"

#include "ui/Clock.h"

#include <utility>

namespace {
quint32 generatorState = 1;
quint32 reseedCounter = 0;
}  // namespace

void Reseed() {
    const quint32 count = quint32(UptimeMs());
    generatorState = count + reseedCounter;
    reseedCounter += ((count + reseedCounter) % 256u) + 100u;
}

void Reseed(quint32 seed) { generatorState = seed; }

int RandomInt(int lo, int hi) {
    // Negative bounds become 0, so (-5, 3) draws from 0..3.
    lo = qMax(lo, 0);
    hi = qMax(hi, 0);
    if (lo > hi) std::swap(lo, hi);
    generatorState = generatorState * 214013u + 2531011u;
    const qint64 value = (generatorState >> 16) & 0x7FFF;
    const qint64 span = qint64(hi) - lo + 1;   // up to 2^31, beyond int
    return int(lo + value % span);
}
