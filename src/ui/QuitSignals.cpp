/*
 * Carries a termination signal over to the GUI thread through a pipe. OnSignal records the number
 * and writes a byte, the notifier wakes OnPipeReadable, and that calls the current quitHandler.
 */
#include "ui/QuitSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
int pipeEnds[2] = {-1, -1};
volatile std::sig_atomic_t pending = 0;
void (*quitHandler)(int) = nullptr;

// Async-signal-safe: a byte into the pipe, nothing else.
void OnSignal(int signal) {
    // pending is not cleared again, so a later SIGTERM exits with 128 + 15 = 143.
    if (pending) _exit(128 + signal);
    pending = signal;
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t written = write(pipeEnds[1], &byte, 1);
}

void OnPipeReadable() {
    char byte = 0;
    // Drained, or the notifier would fire again; the non-blocking end makes the last read fail
    // instead of waiting.
    while (read(pipeEnds[0], &byte, 1) == 1) {}
    const int signal = pending;
    if (signal && quitHandler) quitHandler(signal);
}

}  // namespace

void OnQuitSignals(void (*handler)(int signal)) {
    quitHandler = handler;
    if (pipeEnds[0] >= 0 || !QCoreApplication::instance()) return;
    if (pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, &OnPipeReadable);
    struct sigaction action = {};
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals) sigaction(signal, &action, nullptr);
}
