// Time and event pumping. Everything that waits goes through here, so tests
// can swap in a virtual clock on which sleeping costs no real time.
#pragma once

#include <QtGlobal>

// Milliseconds of monotonic uptime, 64-bit so it never wraps.
qint64 UptimeMs();
// Blocks the thread; no events run. Negative counts as 0.
void SleepMs(qint64 ms);

// The waits sleep in slices of this length, processing events between them.
constexpr qint64 kSliceMs = 10;
// One slice of a wait that ends at deadline: kSliceMs, but never past the
// deadline, so the time handlers take between slices is not added to the wait.
// With instant waits, the virtual clock goes straight to the deadline.
void SleepSlice(qint64 deadline);
// Headless replays: nothing can arrive from outside during a wait, so once the
// pending events are processed a wait may end at once. Virtual clock only.
void UseInstantWaits(bool on);
// Runs the handlers of all waiting events, then returns. Windows that were
// destroyed are closed here, and deferred deletes really happen.
void ProcessPendingEvents();

// Tests: a clock that starts at startMs and only moves when SleepMs is called.
void UseVirtualClock(bool on, qint64 startMs = 1000);
bool UsingVirtualClock();
void AdvanceVirtualClock(qint64 ms);

// Set once the program is ending (MainWindow gone, or a quit request).
// Every waiting loop tests it and unwinds promptly.
bool IsEnding();
void SetEnding();
// Tests that load the program again in one process start afresh.
void ResetEnding();
