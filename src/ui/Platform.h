// The windowing platform the game starts on, and what happens without one.
#pragma once

#include <QApplication>
#include <memory>

struct DisplayEnvironment {
    bool platformChosen = false;   // QT_QPA_PLATFORM set, or -platform given
    bool x11 = false;              // DISPLAY set
    bool wayland = false;          // WAYLAND_DISPLAY set
};

enum class PlatformChoice {
    QtDefault,   // leave it to Qt (an explicit choice, or Wayland alone)
    X11,         // XWayland too: only there can the windows place themselves
    NoDisplay,
};

PlatformChoice ChoosePlatform(const DisplayEnvironment& env);

// The application object on the chosen platform. When no display can be
// opened, says so in one line on stderr and ends the process with exit code 1
// instead. argc and argv must outlive the application.
std::unique_ptr<QApplication> OpenApplication(int& argc, char** argv);
