/*
 * Gives waits a single time source: steady_clock, or a counter that moves only when told. SleepMs
 * adds to that counter instead of blocking, so a loop of SleepSlice and ProcessPendingEvents ends
 * at its deadline on either clock. The state is unlocked statics, to be used from one thread.
 */
#include "ui/Clock.h"

#include "ui/Registry.h"
#include "ui/TestHooks.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <thread>

namespace {
bool virtualClock = false;
bool instantWaits = false;
qint64 virtualNow = 0;
bool ending = false;
}  // namespace

qint64 UptimeMs() {
    if (virtualClock) return virtualNow;
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SleepMs(qint64 ms) {
    if (ms <= 0) return;
    if (virtualClock) virtualNow += ms;
    else std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SleepSlice(qint64 deadline) {
    const qint64 left = deadline - UptimeMs();
    // With 25 ms left, successive slices are 10, 10 and 5; past the deadline the value is negative
    // and SleepMs ignores it.
    SleepMs(virtualClock && instantWaits ? left : std::min(kSliceMs, left));
}

void UseInstantWaits(bool on) { instantWaits = on; }

static std::function<void()>& PumpHook() {
    static std::function<void()> hook;
    return hook;
}

void SetPumpHook(std::function<void()> hook) { PumpHook() = std::move(hook); }

void ProcessPendingEvents() {
    if (!QCoreApplication::instance()) return;
    // Runs before processEvents, so events the hook posts are handled in this same pass.
    if (PumpHook()) PumpHook()();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    rt::ProcessDisposals();
}

void UseVirtualClock(bool on, qint64 startMs) {
    virtualClock = on;
    virtualNow = startMs;
}

bool UsingVirtualClock() { return virtualClock; }
void AdvanceVirtualClock(qint64 ms) { virtualNow += ms; }

bool IsEnding() { return ending; }
void SetEnding() { ending = true; }
void ResetEnding() { ending = false; }
