// Waits for the next window that the window manager frames to be mapped and
// prints the moment, in microseconds of the real-time clock (the shell's
// EPOCHREALTIME). It says "ready" once it listens, so the program measured
// can start then. Looking for the window with xdotool instead costs tens of
// milliseconds a look, run beside the very start that is being timed.
// Usage: map_time [SECONDS]   (gives up after SECONDS, default 30: exit 1)
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <poll.h>
#include <set>

int main(int argc, char** argv) {
    const double limit = argc > 1 ? std::atof(argv[1]) : 30;
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::fputs("map_time: cannot open the display\n", stderr);
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Checked, so that the server listens before "ready" goes out.
    if (std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error{
            xcb_request_check(x, xcb_change_window_attributes_checked(x, root, XCB_CW_EVENT_MASK, &mask)),
            &std::free}) {
        std::fputs("map_time: cannot watch the root window\n", stderr);
        return 2;
    }
    std::puts("ready");
    std::fflush(stdout);

    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
    std::set<xcb_window_t> frames;  // windows a client was reparented into
    while (std::chrono::steady_clock::now() < until) {
        pollfd fd{xcb_get_file_descriptor(x), POLLIN, 0};
        while (xcb_generic_event_t* raw = xcb_poll_for_event(x)) {
            std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event{raw, &std::free};
            const auto now = std::chrono::system_clock::now();
            switch (event->response_type & 0x7F) {
            case XCB_REPARENT_NOTIFY:
                frames.insert(reinterpret_cast<xcb_reparent_notify_event_t*>(raw)->parent);
                break;
            case XCB_MAP_NOTIFY:
                if (frames.count(reinterpret_cast<xcb_map_notify_event_t*>(raw)->window)) {
                    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch());
                    std::printf("%lld\n", static_cast<long long>(us.count()));
                    return 0;
                }
                break;
            }
        }
        if (xcb_connection_has_error(x)) return 2;
        poll(&fd, 1, 100);
    }
    return 1;
}
