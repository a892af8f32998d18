/*
 * Talks to the X server over the connection Qt already holds: it writes window properties, sends
 * requests to the root window and reads back what the window manager announces there. The
 * functions that take a widget need both that connection and the widget's native window id, and
 * return false before sending anything when either is missing. Atoms used for writing and the
 * answers about the window manager are kept in function statics, so a window manager that takes
 * over later is not noticed.
 */
#include "ui/X11Frame.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace x11 {
namespace {

// The connection stays Qt's own, so callers must never disconnect it. Null means there is no
// application object yet or its platform is not xcb.
xcb_connection_t* Connection() {
    if (!qApp || QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* native = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return native ? native->connection() : nullptr;
}

// Blocks for a round trip to the server. The 0 asks the server to create an unknown name, so
// XCB_ATOM_NONE comes back only when the request itself fails.
xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The handle is tested first because winId() would otherwise create a native window as a side
// effect. Child widgets and windows not yet created give 0.
xcb_window_t NativeWindow(QWidget* window) {
    return window && window->isWindow() && window->windowHandle() && window->windowHandle()->handle()
               ? xcb_window_t(window->winId())
               : xcb_window_t(0);
}

}  // namespace

bool Available() { return Connection() != nullptr; }

bool SetMotifHints(QWidget* window, unsigned functions, unsigned decorations) {
    xcb_connection_t* c = Connection();
    const xcb_window_t id = NativeWindow(window);
    if (!c || !id) return false;
    // Initialised below the guard, so a call without a connection cannot fix a useless atom for
    // the rest of the run.
    static const xcb_atom_t hintsAtom = Atom(c, "_MOTIF_WM_HINTS");
    constexpr uint32_t kFunctionsAndDecorations = 1 | 2;
    // The first word marks the functions and decorations words as valid; the two zeros after them
    // are therefore ignored. A window offering kMove and kClose passes 4 + 32 = 36 as functions.
    const uint32_t hints[5] = {kFunctionsAndDecorations, functions, decorations, 0, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, hintsAtom, hintsAtom, 32, 5, hints);
    xcb_flush(c);
    return true;
}

bool RequestKeepAbove(QWidget* window, bool on) {
    xcb_connection_t* c = Connection();
    const xcb_window_t id = NativeWindow(window);
    if (!c || !id) return false;
    static const xcb_atom_t state = Atom(c, "_NET_WM_STATE");
    static const xcb_atom_t above = Atom(c, "_NET_WM_STATE_ABOVE");
    static const xcb_atom_t staysOnTop = Atom(c, "_NET_WM_STATE_STAYS_ON_TOP");   // older KDE
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = id;
    event.type = state;
    event.data.data32[0] = on ? 1 : 0;   // add or remove
    event.data.data32[1] = above;
    event.data.data32[2] = staysOnTop;
    event.data.data32[3] = 1;            // from an application
    // The message goes to the root window, where the window manager listens, and names the target
    // in event.window. True means the request was sent, not that it was honoured.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c);
    return true;
}

bool WindowManagerKeepsAbove() {
    // -1 means not asked yet. The answer given without a connection is not stored, so a later call
    // can still ask.
    static int known = -1;
    if (known >= 0) return known;
    xcb_connection_t* c = Connection();
    if (!c) return true;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t supported = Atom(c, "_NET_SUPPORTED");
    const xcb_atom_t above = Atom(c, "_NET_WM_STATE_ABOVE");
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr);
    known = 0;
    if (reply) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t));
        for (int i = 0; i < count; ++i) known = known || atoms[i] == above;
        std::free(reply);
    }
    return known;
}

QString WindowManagerName() {
    // The first call settles the name, even an empty one, so it must come after the QApplication
    // exists.
    static const QString name = [] {
        xcb_connection_t* c = Connection();
        if (!c) return QString();
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        auto read = [c](xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
            xcb_get_property_reply_t* reply =
                xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 256), nullptr);
            QByteArray value;
            // A property that is absent or of another type leaves the value empty, which the size
            // test on the check window then catches.
            if (reply && reply->type == type)
                value = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                                   xcb_get_property_value_length(reply));
            std::free(reply);
            return value;
        };
        const QByteArray check = read(root, Atom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
        if (check.size() < int(sizeof(xcb_window_t))) return QString();
        xcb_window_t wm;
        std::memcpy(&wm, check.constData(), sizeof wm);
        return QString::fromUtf8(read(wm, Atom(c, "_NET_WM_NAME"), Atom(c, "UTF8_STRING")));
    }();
    return name;
}

}  // namespace x11
