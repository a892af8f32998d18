/*
 * Picks the windowing platform from the environment, then builds the QApplication with a temporary
 * message handler installed. Messages logged meanwhile are held in a list local to OpenApplication
 * and replayed through the former handler once the application exists. A fatal one ends the
 * process with the startFailure text instead, so that text must be ready before the handler goes
 * in.
 */
#include "ui/Platform.h"

#include <QFileInfo>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

struct HeldMessage {
    QtMsgType type;
    // A copy, because the context's pointer need not outlive the handler call.
    QByteArray category;
    QString text;
};

QtMessageHandler previousHandler = nullptr;
std::vector<HeldMessage>* held = nullptr;
QByteArray program = "tavmirquenda";
QByteArray startFailure;

// A variable set to an empty string counts as not set.
bool IsSet(const char* name) { return !qEnvironmentVariableIsEmpty(name); }

DisplayEnvironment ReadEnvironment(int argc, char** argv) {
    DisplayEnvironment env;
    env.platformChosen = IsSet("QT_QPA_PLATFORM");
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            env.platformChosen = true;
    env.x11 = IsSet("DISPLAY");
    env.wayland = IsSet("WAYLAND_DISPLAY");
    return env;
}

[[noreturn]] void NoDisplay(const QByteArray& why) {
    std::fprintf(stderr, "%s: no display available: %s\n", program.constData(), why.constData());
    std::fflush(stderr);
    // Skips static destructors and atexit handlers, so the stream is flushed by hand first.
    _exit(1);
}

// While the platform starts: Qt's complaints are held back, and its fatal
// error (no platform could start) becomes our one line.
void DuringStart(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) NoDisplay(startFailure);
    held->push_back({type, QByteArray(context.category), text});
}

}  // namespace

PlatformChoice ChoosePlatform(const DisplayEnvironment& env) {
    if (env.platformChosen) return PlatformChoice::QtDefault;
    // Tested before Wayland, so a session with both displays set runs on X11.
    if (env.x11) return PlatformChoice::X11;
    if (env.wayland) return PlatformChoice::QtDefault;
    return PlatformChoice::NoDisplay;
}

std::unique_ptr<QApplication> OpenApplication(int& argc, char** argv) {
    if (argc > 0) program = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName().toLocal8Bit();
    const PlatformChoice choice = ChoosePlatform(ReadEnvironment(argc, argv));
    if (choice == PlatformChoice::NoDisplay)
        NoDisplay("DISPLAY is not set (start the game from a desktop session)");
    if (choice == PlatformChoice::X11) {
        startFailure = "cannot open the X display \"" + qgetenv("DISPLAY") + '"';
        // For this process only: programs it starts choose for themselves.
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
        startFailure = "the windowing platform" + (platform.isEmpty() ? QByteArray() : " \"" + platform + '"') +
                      " could not start";
    }
    std::vector<HeldMessage> messages;
    held = &messages;
    previousHandler = qInstallMessageHandler(&DuringStart);
    auto app = std::make_unique<QApplication>(argc, argv);
    // Restored before held becomes null, since DuringStart writes through that pointer.
    qInstallMessageHandler(previousHandler);
    held = nullptr;
    // X11 is chosen only when this variable was empty, so no user's value is lost here.
    if (choice == PlatformChoice::X11) qunsetenv("QT_QPA_PLATFORM");
    for (const HeldMessage& m : messages)
        previousHandler(m.type, QMessageLogContext(nullptr, 0, nullptr, m.category.constData()), m.text);
    return app;
}
