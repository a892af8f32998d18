"""Weston with XWayland: the game, started in a Wayland session, picks X11 by itself and plays a move.

Weston runs on its x11 backend inside Xvfb (its headless backend's XWayland
crashes on injected input): the game's windows live on XWayland's display,
the pointer and keys go to weston's window on the Xvfb display.
"""
import os
import re
import shutil
import subprocess
import time

import e2e
from e2e import TITLE, CheckFailed, log, run, run_check, spawn, wait_for

TOOLS = ["weston", "Xwayland"]


class _On:
    """Points the harness's X tools at another display for the length of a with-block."""

    def __init__(self, display):
        self.display = display

    def __enter__(self):
        self.saved, e2e.DISPLAY = e2e.DISPLAY, self.display

    def __exit__(self, *exc):
        e2e.DISPLAY = self.saved


class Session:
    def __init__(self):
        self.outer = None     # the Xvfb display weston's window is on
        self.xwayland = None  # XWayland's display
        self.socket = None    # the Wayland socket's path
        self.origin = (0, 0)  # weston's window on the Xvfb display


def start():
    missing = [t for t in TOOLS if not shutil.which(t)]
    if missing:
        raise CheckFailed("weston: %s not installed (scripts/setup installs them)" % ", ".join(missing))
    s = Session()
    # Room around weston's window: the pointer has to enter it before weston follows it.
    e2e.start_xvfb(e2e.SCREEN_W + 64, e2e.SCREEN_H + 64)
    s.outer = e2e.DISPLAY
    runtime = os.path.join(e2e.TMP, "weston-runtime")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    name = "tq-e2e-%d" % os.getpid()
    s.socket = os.path.join(runtime, name)
    env = dict(e2e.x_env(), XDG_RUNTIME_DIR=runtime)
    env.pop("WAYLAND_DISPLAY", None)
    with e2e.desktop_log("weston") as out:
        proc = spawn(["weston", "--backend=x11-backend.so", "--xwayland", "--use-pixman", "--idle-time=0",
                      "--width=%d" % e2e.SCREEN_W, "--height=%d" % e2e.SCREEN_H, "--socket=" + name],
                     env=env, stdout=out, stderr=subprocess.STDOUT)
    def listening():
        text = e2e.desktop_log_text("weston")
        m = re.search(r"xserver listening on display (:\d+)", text)
        return m.group(1) if m else proc.poll() is not None
    found = wait_for(listening, 30, 0.2)
    if not isinstance(found, str) or proc.poll() is not None:
        raise CheckFailed("weston with XWayland did not come up (exit code %s)\n%s"
                          % (proc.poll(), e2e.desktop_log_text("weston")))
    s.xwayland = found
    # weston's output is the one window on the Xvfb display (no window manager there).
    rc, out = run(["xdotool", "search", "--onlyvisible", "--name", "."])
    for wid in (int(v) for v in out.split()) if rc == 0 else ():
        g = e2e.win_geometry(wid)
        if g and (g[2], g[3]) == (e2e.SCREEN_W, e2e.SCREEN_H):
            s.origin = (g[0], g[1])
    log("weston on %s: Wayland socket %s, XWayland %s, output at %s" % (s.outer, s.socket, s.xwayland, s.origin))
    return s


def _main_window(game, s):
    with _On(s.xwayland):
        game.alive()
        rc, out = run(["xdotool", "search", "--onlyvisible", "--pid", str(game.pid)])
        for wid in (int(v) for v in out.split()) if rc == 0 else ():
            if e2e.win_name(wid) == TITLE:
                return wid
    return None


def check_starts_on_x11(game, s, figures):
    """Started in a Wayland session without QT_QPA_PLATFORM, the game loads the X11 platform plugin."""
    wid = wait_for(lambda: _main_window(game, s), 40, 0.3)
    if not wid:
        raise CheckFailed("expected MainWindow (title %r) on XWayland's display %s within 40 s\n%s"
                          % (TITLE, s.xwayland, game.log_tail()))
    game.main = wid
    with open("/proc/%d/maps" % game.pid) as f:
        plugins = sorted({os.path.basename(l.split()[-1]) for l in f if "/platforms/" in l})
    figures["platform plugins loaded"] = plugins
    log("    platform plugins loaded: %s" % plugins)
    if not any("qxcb" in p for p in plugins):
        raise CheckFailed("expected the X11 platform plugin (libqxcb) loaded; got %s" % plugins)
    with _On(s.xwayland):
        g = e2e.win_geometry(wid)
    figures["MainWindow client on XWayland"] = g[:4] if g else None
    time.sleep(1.0)
    e2e.screenshot("wm-weston-main", "MainWindow in weston through XWayland")


def check_plays_a_move(game, s, figures):
    """01 then 91: the title shows the sum, as on any X server."""
    def outer_point(n):
        with _On(s.xwayland):
            x, y = game.square_centre(n)
        return s.origin[0] + x, s.origin[1] + y
    seen = []
    def sum_title():
        game.alive()
        with _On(s.xwayland):
            t = game.title()
        if not seen or seen[-1] != t:
            seen.append(t)
        return t == "01 + 91 = 92"
    _enter(s)
    e2e.click(*outer_point(1))
    time.sleep(0.3)
    e2e.click(*outer_point(91))
    if not wait_for(sum_title, 8, 0.05):
        e2e.screenshot("wm-weston-move", "weston: after clicking 01 and 91")
        raise CheckFailed("after clicking 01 then 91 in weston's window expected the title %r; titles seen %s"
                          % ("01 + 91 = 92", seen))
    e2e.screenshot("wm-weston-move", "weston: the move 01 + 91 resolving")
    if not wait_for(lambda: (_title(game, s) == TITLE), 8, 0.2):
        raise CheckFailed("expected the title back after the move; it is %r" % _title(game, s))


def _enter(s):
    """Moves the pointer out of weston's window and back in, so that weston takes it."""
    run(["xdotool", "mousemove", "--sync", str(e2e.SCREEN_W + 32), str(e2e.SCREEN_H + 32)], timeout=5)
    time.sleep(0.2)
    run(["xdotool", "mousemove", "--sync", str(s.origin[0] + e2e.SCREEN_W // 2), str(s.origin[1] + 100)], timeout=5)
    time.sleep(0.2)


def _title(game, s):
    with _On(s.xwayland):
        return game.title()


def check_escape(game, s, figures):
    """Esc ends the program with 0."""
    with _On(s.xwayland):
        x, y = game.client(*e2e.STEPS_BOX)
    _enter(s)
    e2e.click(s.origin[0] + x, s.origin[1] + y)   # the steps box: the keyboard focus in MainWindow
    time.sleep(0.3)
    e2e.key("Escape")
    e2e.wait_exit_code(game, 15, "Esc in MainWindow under weston")


def run_weston(exe, config, results, figures):
    log("=== weston + XWayland")
    own = []
    try:
        try:
            s = start()
        except CheckFailed as e:
            log("    FAIL: %s" % e)
            results.append(("weston: start", False))
            return
        with _On(s.xwayland):
            game = e2e.Game(exe, config, "weston", {"QT_QPA_PLATFORM": None, "WAYLAND_DISPLAY": s.socket,
                                                    "XDG_SESSION_TYPE": "wayland"})
        steps = [("weston: x11 (the game picks X11 by itself)", check_starts_on_x11),
                 ("weston: move (01 then 91 plays)", check_plays_a_move),
                 ("weston: esc (Esc ends the program with 0)", check_escape)]
        for i, (label, fn) in enumerate(steps):
            if not run_check(own, label, fn, game, s, figures) and (game.proc.poll() is not None or not game.main):
                own.extend((later.split()[0] + " (not reached)", False) for later, _ in steps[i + 1:])
                break
        game.end()
    finally:
        results.extend(own)
        e2e.stop_all()
