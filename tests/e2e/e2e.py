"""The end-to-end harness: the real game in a private X server, driven with xdotool.

Imported by the suites (run-e2e.py: one start under openbox and trayer with
the checks that do not depend on the window manager; run-e2e-wm.py: the
window-manager matrix over desktops.py and weston.py, its checks in
wm_checks.py), by tests/exit and tests/package, and by check modules of their
own. All state of a run (DISPLAY, TMP, WORKDIR) lives in this module: assign
e2e.DISPLAY, never a copy. Screenshots (e2e-*.png) and the game's output
(e2e-game-*.log) are kept in WORKDIR, the current directory unless a suite
says otherwise.

A new check: a function taking the Game (a module of its own, say
e2e_hint.py, that does `from e2e import click, key, find_main, ...`), raising
CheckFailed with what it expected and what it saw; add it to the steps of
run-e2e.py, which runs each with run_check. A check that depends on the window
manager goes to wm_checks.py (taking the Game and the Run) and CHECKS in
run-e2e-wm.py instead.
"""
import ctypes
import os
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib

SKIP = 77
TOOLS = ["Xvfb", "xdotool", "openbox", "trayer", "xclip", "import", "xwininfo", "xprop"]
SCREEN_W, SCREEN_H = 1280, 1024

TITLE = "TavmirQuenda 2.0 - 数字角力游戏"
REFUSED = "两者不能对调。对调的范围是纵横方格（详细请右键查询规则）"
CLIENT_W, CLIENT_H = 564, 500
# The move list of the replay checks: long enough (about 2 s a line) that
# pause, continue and stop all land while lines remain.
MOVE_LIST = "1,91\r\n91,11\r\n91,12\r\n91,13\r\n91,14\r\n91,15\r\n91,16\r\n91,17\r\n"
# DemoControlWindow's buttons: client-area centres.
PAUSE_BUTTON = (112 + 48, 8 + 12)
STOP_BUTTON = (8 + 48, 8 + 12)
EXIT_BUTTON = (216 + 56, 8 + 12)
STEPS_BOX = (530, 250)

WORKDIR = os.getcwd()
TMP = None
DISPLAY = None
PROCS = []          # every process started, for the clean-up
SHOTS = []


class CheckFailed(Exception):
    pass


def log(text=""):
    print(text, flush=True)


# ---------------------------------------------------------------- processes

def _die_with_parent():
    # Children end with this script even when it is killed outright.
    try:
        ctypes.CDLL("libc.so.6", use_errno=True).prctl(1, signal.SIGTERM)   # PR_SET_PDEATHSIG
    except OSError:
        pass


def spawn(args, env=None, **kw):
    kw.setdefault("stdout", subprocess.DEVNULL)
    kw.setdefault("stderr", subprocess.DEVNULL)
    p = subprocess.Popen(args, env=env or x_env(), preexec_fn=_die_with_parent, **kw)
    PROCS.append(p)
    return p


def stop(p, grace=3.0):
    if p.poll() is None:
        p.terminate()
        try:
            p.wait(grace)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()


def stop_all():
    """Stops every process started so far, the X server last."""
    global DISPLAY
    for p in reversed(PROCS):
        try:
            stop(p)
        except Exception:
            pass
    PROCS.clear()
    DISPLAY = None


def cleanup():
    stop_all()
    if TMP:
        shutil.rmtree(TMP, ignore_errors=True)


def x_env():
    env = dict(os.environ)
    if DISPLAY:
        env["DISPLAY"] = DISPLAY
    return env


def run(args, timeout=10):
    """Runs a tool against our display; returns (exit code, stdout)."""
    try:
        r = subprocess.run(args, env=x_env(), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                           timeout=timeout)
    except subprocess.TimeoutExpired:
        return 124, ""
    return r.returncode, r.stdout.decode("utf-8", "replace")


def wait_for(predicate, timeout, interval=0.1):
    """Polls predicate until it returns something true; returns that or None."""
    end = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= end:
            return None
        time.sleep(interval)


# ---------------------------------------------------------------- X queries

def win_geometry(wid):
    """(x, y, width, height, viewable) of a window's client area, or None when it is gone."""
    rc, out = run(["xwininfo", "-id", str(wid)])
    if rc != 0:
        return None
    def field(name):
        m = re.search(r"^\s*" + re.escape(name) + r":\s*(-?\d+)", out, re.M)
        return int(m.group(1)) if m else 0
    m = re.search(r"Map State:\s*(\w+)", out)
    return (field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
            field("Height"), bool(m and m.group(1) == "IsViewable"))


def is_mapped(wid):
    g = win_geometry(wid)
    return bool(g and g[4])


def win_props(wid):
    rc, out = run(["xprop", "-id", str(wid), "_NET_WM_PID", "_NET_FRAME_EXTENTS", "_NET_WM_STATE",
                   "_NET_WM_WINDOW_TYPE"])
    return out if rc == 0 else ""


def win_pid(wid):
    m = re.search(r"_NET_WM_PID\(CARDINAL\) = (\d+)", win_props(wid))
    return int(m.group(1)) if m else None


def frame_extents(wid):
    """(left, right, top, bottom) that the window manager's frame adds.

    From _NET_FRAME_EXTENTS; a window manager that does not set it (i3) is
    measured: its frame is the child of the root that holds the window.
    """
    m = re.search(r"_NET_FRAME_EXTENTS\(CARDINAL\) = (\d+), (\d+), (\d+), (\d+)", win_props(wid))
    if m:
        return tuple(int(v) for v in m.groups())
    if "_NET_FRAME_EXTENTS" in root_atoms("_NET_SUPPORTED"):
        return None   # not set yet (or a window without a frame: frame_rect takes none)
    with _Xlib() as x:
        top = x.top_level(wid)
    g, f = win_geometry(wid), win_geometry(top) if top else None
    if not g or not f:
        return None
    return g[0] - f[0], f[0] + f[2] - g[0] - g[2], g[1] - f[1], f[1] + f[3] - g[1] - g[3]


def win_name(wid):
    rc, out = run(["xdotool", "getwindowname", str(wid)])
    return out.rstrip("\n") if rc == 0 else None


def managed_windows(pid):
    """The top-level windows of a process that the window manager manages (mapped ones)."""
    rc, out = run(["xprop", "-root", "_NET_CLIENT_LIST"])
    ids = [int(v, 16) for v in re.findall(r"0x[0-9a-fA-F]+", out)] if rc == 0 else []
    result = []
    for wid in ids:
        if win_pid(wid) != pid:
            continue
        g = win_geometry(wid)
        if g and g[4]:
            result.append(wid)
    return result


# Characters that draw nothing: a title of these (and spaces) reads as blank to the player.
INVISIBLE = "\u115f\u1160\u3164\uffa0\u200b\u200c\u200d\u200e\u200f\u2060\ufeff"


def blank(title):
    return not (title or "").strip().strip(INVISIBLE).strip()


def frame_rect(wid):
    """(left, top, right, bottom) of a window's frame on the screen, or None."""
    g, ext = win_geometry(wid), frame_extents(wid)
    if not g:
        return None
    ext = ext or (0, 0, 0, 0)   # a window without a frame: the window manager sets no extents
    return g[0] - ext[0], g[1] - ext[2], g[0] + g[2] + ext[1], g[1] + g[3] + ext[3]


def describe(wid):
    g = win_geometry(wid)
    if not g:
        return "0x%x (gone)" % wid
    return "0x%x %r client %dx%d at %d,%d %s" % (wid, win_name(wid), g[2], g[3], g[0], g[1],
                                                "mapped" if g[4] else "unmapped")


def stacking():
    """The managed windows, bottom to top, as the window manager stacks them."""
    rc, out = run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"])
    return [int(v, 16) for v in re.findall(r"0x[0-9a-fA-F]+", out)] if rc == 0 else []


def pointer():
    rc, out = run(["xdotool", "getmouselocation", "--shell"])
    m = re.search(r"X=(-?\d+)\s+Y=(-?\d+)", out)
    return (int(m.group(1)), int(m.group(2))) if m else None


def click(x, y, button=1):
    # --sync waits for the pointer to move, so it would hang when it is already there.
    if pointer() != (int(x), int(y)):
        run(["xdotool", "mousemove", "--sync", str(int(x)), str(int(y))], timeout=5)
    run(["xdotool", "click", str(button)], timeout=5)


def key(*names):
    run(["xdotool", "key"] + list(names), timeout=5)


def activate(wid):
    run(["xdotool", "windowactivate", "--sync", str(wid)], timeout=5)


# ---------------------------------------------------------------- Xlib, for what the tools cannot do

class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


class _Xlib:
    """One connection to DISPLAY for the length of a with-block."""
    lib = None

    def __enter__(self):
        if _Xlib.lib is None:
            lib = ctypes.CDLL("libX11.so.6")
            lib.XOpenDisplay.restype = ctypes.c_void_p
            lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
            lib.XDefaultRootWindow.restype = ctypes.c_ulong
            lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
            lib.XInternAtom.restype = ctypes.c_ulong
            lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
            lib.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                       ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                       ctypes.POINTER(ctypes.c_uint)]
            lib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                       ctypes.POINTER(_XEvent)]
            lib.XFree.argtypes = [ctypes.c_void_p]
            lib.XFlush.argtypes = [ctypes.c_void_p]
            lib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
            lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
            # A window that vanishes between two calls must not end this script.
            handler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
            lib.XSetErrorHandler.argtypes = [handler.__class__]
            lib.XSetErrorHandler(handler)
            _Xlib.handler = handler
            _Xlib.lib = lib
        self.dpy = _Xlib.lib.XOpenDisplay(DISPLAY.encode())
        if not self.dpy:
            raise CheckFailed("could not open the display %s with Xlib" % DISPLAY)
        self.root = _Xlib.lib.XDefaultRootWindow(self.dpy)
        return self

    def __exit__(self, *exc):
        _Xlib.lib.XCloseDisplay(self.dpy)

    def tree(self, wid):
        """(parent, children bottom to top) of a window, or (None, []) when it is gone."""
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not _Xlib.lib.XQueryTree(self.dpy, wid, ctypes.byref(root), ctypes.byref(parent), ctypes.byref(children),
                                    ctypes.byref(count)):
            return None, []
        kids = [children[i] for i in range(count.value)]
        if children:
            _Xlib.lib.XFree(children)
        return parent.value, kids

    def top_level(self, wid):
        """The child of the root that holds a window: its frame, or itself when it has none."""
        for _ in range(20):
            parent, _kids = self.tree(wid)
            if parent is None:
                return None
            if parent == self.root:
                return wid
            wid = parent
        return None

    def message(self, wid, name, data, to_root=True):
        """Sends a client message about a window, to the window manager (the root) or to the window."""
        ev = _XEvent()
        ev.xclient.type = 33   # ClientMessage
        ev.xclient.send_event = 1
        ev.xclient.window = wid
        ev.xclient.message_type = _Xlib.lib.XInternAtom(self.dpy, name.encode(), 0)
        ev.xclient.format = 32
        for i, value in enumerate(data):
            ev.xclient.data[i] = self.atom(value) if isinstance(value, str) else value
        mask = (1 << 19) | (1 << 20) if to_root else 0   # SubstructureNotify | SubstructureRedirect
        _Xlib.lib.XSendEvent(self.dpy, self.root if to_root else wid, 0, mask, ctypes.byref(ev))
        _Xlib.lib.XSync(self.dpy, 0)

    def atom(self, name):
        return _Xlib.lib.XInternAtom(self.dpy, name.encode(), 0)


def server_stacking(wids):
    """The given windows ordered bottom to top as the X server stacks their frames (what is drawn on top)."""
    with _Xlib() as x:
        _parent, order = x.tree(x.root)
        place = {}
        for wid in wids:
            top = x.top_level(wid)
            if top in order:
                place[wid] = order.index(top)
    return sorted(place, key=place.get)


def request_close(wid):
    """Asks the window manager to close a window, as its close box does (_NET_CLOSE_WINDOW)."""
    with _Xlib() as x:
        x.message(wid, "_NET_CLOSE_WINDOW", [0, 2])


def request_maximise(wid):
    """Asks the window manager to maximise a window both ways (_NET_WM_STATE, add)."""
    with _Xlib() as x:
        x.message(wid, "_NET_WM_STATE", [1, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ", 2])


def root_atoms(name):
    """The atom names of a root window property (for example _NET_SUPPORTED)."""
    rc, out = run(["xprop", "-root", name])
    return set(re.findall(r"[A-Z_][A-Z0-9_]+", out.split("=", 1)[1])) if rc == 0 and "=" in out else set()


def win_atoms(wid, name):
    """The atom names of a window property (_NET_WM_STATE, _NET_WM_ALLOWED_ACTIONS, _NET_WM_WINDOW_TYPE)."""
    rc, out = run(["xprop", "-id", str(wid), name])
    return [a for a in re.findall(r"[A-Z_][A-Z0-9_]+", out.split("=", 1)[1])] if rc == 0 and "=" in out else []


def drag(x0, y0, x1, y1):
    """Presses the left button at one point, moves in steps to another and releases it there."""
    run(["xdotool", "mousemove", "--sync", str(int(x0)), str(int(y0))], timeout=5)
    run(["xdotool", "mousedown", "1"], timeout=5)
    time.sleep(0.2)
    # Some window managers (fluxbox) start the move at the first motion and count from there:
    # make it a 1 px one.
    run(["xdotool", "mousemove", str(int(x0) + 1), str(int(y0))], timeout=5)
    time.sleep(0.1)
    steps = 8
    for i in range(1, steps + 1):
        run(["xdotool", "mousemove", str(int(x0 + (x1 - x0) * i / steps)), str(int(y0 + (y1 - y0) * i / steps))],
            timeout=5)
        time.sleep(0.05)
    # Some window managers move the frame on a timer: come to rest, nudge, then let go.
    time.sleep(0.3)
    run(["xdotool", "mousemove", str(int(x1) + 1), str(int(y1))], timeout=5)
    time.sleep(0.1)
    run(["xdotool", "mousemove", str(int(x1)), str(int(y1))], timeout=5)
    time.sleep(0.3)
    run(["xdotool", "mouseup", "1"], timeout=5)


# ---------------------------------------------------------------- screenshots

class Shot:
    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i:i + 3])

    def region(self, x, y, w, h):
        x0, y0 = max(0, x), max(0, y)
        x1, y1 = min(self.width, x + w), min(self.height, y + h)
        return b"".join(self.rgb[(r * self.width + x0) * 3:(r * self.width + x1) * 3] for r in range(y0, y1))

    def colours(self, x, y, w, h):
        """Counts of yellow, white and blue pixels and all pixels in a rectangle."""
        data = self.region(x, y, w, h)
        yellow = white = blue = 0
        for i in range(0, len(data), 3):
            r, g, b = data[i], data[i + 1], data[i + 2]
            if r >= 200 and g >= 200 and b <= 140:
                yellow += 1
            elif r >= 245 and g >= 245 and b >= 245:
                white += 1
            elif b >= 180 and r <= 90 and g <= 90:
                blue += 1
        return {"yellow": yellow, "white": white, "blue": blue, "total": len(data) // 3}

    def png(self):
        raw = b"".join(b"\x00" + self.rgb[r * self.width * 3:(r + 1) * self.width * 3] for r in range(self.height))
        def chunk(kind, data):
            return (struct.pack(">I", len(data)) + kind + data +
                    struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def grab():
    """The whole screen as it is now."""
    try:
        data = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=x_env(),
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=20).stdout
    except subprocess.TimeoutExpired:
        raise CheckFailed("taking a screenshot with import timed out")
    fields, pos = [], 0
    while len(fields) < 4:
        while pos < len(data) and data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        start = pos
        while pos < len(data) and not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    if fields[0] != b"P6" or fields[3] != b"255":
        raise CheckFailed("import gave no 8-bit PPM screenshot")
    w, h = int(fields[1]), int(fields[2])
    return Shot(w, h, data[pos + 1:pos + 1 + w * h * 3])


def save(shot, name, what):
    path = os.path.join(WORKDIR, "e2e-%s.png" % name)
    with open(path, "wb") as f:
        f.write(shot.png())
    SHOTS.append(path)
    log("    screenshot %s: %s" % (path, what))
    return shot


def screenshot(name, what):
    return save(grab(), name, what)


# ---------------------------------------------------------------- the desktop

def start_xvfb(width=SCREEN_W, height=SCREEN_H):
    """Starts Xvfb on a free display among :90..:99 and makes it this run's DISPLAY.

    -displayfd tells when the server is ready and that it is ours: a server that
    loses a race for a number exits without writing it, so two runs that start
    at once never share a display.
    """
    global DISPLAY
    for n in range(90, 100):
        if os.path.exists("/tmp/.X%d-lock" % n) or os.path.exists("/tmp/.X11-unix/X%d" % n):
            continue
        rfd, wfd = os.pipe()
        xvfb = spawn(["Xvfb", ":%d" % n, "-displayfd", str(wfd), "-screen", "0", "%dx%dx24" % (width, height),
                      "-nolisten", "tcp",
                      # without it the server resets when its last client leaves, refusing connections meanwhile
                      "-noreset"], pass_fds=(wfd,))
        os.close(wfd)
        answer, end = b"", time.monotonic() + 20
        with os.fdopen(rfd, "rb", buffering=0) as ready:
            # EOF when the server exits without taking the display
            while b"\n" not in answer and select.select([ready], [], [], max(0, end - time.monotonic()))[0]:
                chunk = ready.read(16)
                if not chunk:
                    break
                answer += chunk
        answer = answer.strip()
        if answer == str(n).encode() and xvfb.poll() is None:
            DISPLAY = ":%d" % n
            log("Xvfb on %s, %dx%d" % (DISPLAY, width, height))
            return xvfb
        stop(xvfb)
    raise CheckFailed("no free X display among :90..:99 (or Xvfb would not start)")


def start_desktop():
    """Xvfb, openbox and trayer: the desktop of the single-start suite."""
    import desktops
    desktops.start(desktops.DESKTOPS["openbox"])


def desktop_log(name):
    return open(os.path.join(TMP, name + ".log"), "ab")


def desktop_log_text(name):
    try:
        with open(os.path.join(TMP, name + ".log"), "r", errors="replace") as f:
            return "    %s output:\n%s" % (name, "\n".join("      " + l for l in f.read().splitlines()[-20:]))
    except OSError:
        return ""


def trayer_panel():
    rc, out = run(["xdotool", "search", "--onlyvisible", "--class", "trayer"])
    for wid in (int(v) for v in out.split()) if rc == 0 else ():
        if win_name(wid) == "panel":
            return wid
    return None


# ---------------------------------------------------------------- the game

class Game:
    def __init__(self, exe, config, tag, env_changes=None):
        """Starts the game. env_changes: variables to set, or to remove where the value is None
        (a desktop's D-Bus session, or no QT_QPA_PLATFORM to let the game choose)."""
        self.tag = tag
        runtime = tempfile.mkdtemp(prefix="runtime-", dir=TMP)
        os.chmod(runtime, 0o700)
        env = x_env()
        for name in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "SESSION_MANAGER"):
            env.pop(name, None)
        env.update({
            "QT_QPA_PLATFORM": "xcb",   # without a D-Bus session the tray speaks XEmbed
            "XDG_CONFIG_HOME": config,
            "XDG_RUNTIME_DIR": runtime,
            "SDL_AUDIODRIVER": "dummy",
            "ASAN_OPTIONS": "detect_leaks=0",
            "NO_AT_BRIDGE": "1",
            # A bus that answers nothing unless a desktop gives its own: without an address
            # libdbus autolaunches one by forking, and the child of a threaded, sanitized
            # process can hang in malloc before its exec, the parent waiting on it for ever.
            "DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent/tq-no-session-bus",
        })
        for name, value in (env_changes or {}).items():
            if value is None:
                env.pop(name, None)
            else:
                env[name] = value
        self.log_path = os.path.join(WORKDIR, "e2e-game-%s.log" % tag)
        self.log_file = open(self.log_path, "wb")
        self.proc = spawn([exe], env=env, stdout=self.log_file, stderr=subprocess.STDOUT)
        self.pid = self.proc.pid
        self.main = None
        log("    started %s (pid %d), XDG_CONFIG_HOME=%s" % (exe, self.pid, config))

    def alive(self):
        if self.proc.poll() is not None:
            raise CheckFailed("the game ended unexpectedly with exit code %s\n%s" % (self.proc.returncode, self.log_tail()))

    def log_tail(self, lines=30):
        self.log_file.flush()
        try:
            with open(self.log_path, "r", errors="replace") as f:
                text = f.read().splitlines()
        except OSError:
            return ""
        return "    game output (%s):\n" % self.log_path + "\n".join("      " + l for l in text[-lines:])

    def sanitizer_reports(self):
        self.log_file.flush()
        with open(self.log_path, "r", errors="replace") as f:
            text = f.read()
        return [l for l in text.splitlines() if "AddressSanitizer" in l or "runtime error:" in l]

    def windows(self):
        return managed_windows(self.pid)

    def client(self, x, y):
        """Screen position of a point of MainWindow's client area."""
        g = win_geometry(self.main)
        if not g:
            raise CheckFailed("MainWindow (0x%x) no longer exists" % self.main)
        return g[0] + x, g[1] + y

    def square_centre(self, n):
        return self.client(50 * ((n - 1) % 10) + 25, 50 * ((n - 1) // 10) + 25)

    def title(self):
        return win_name(self.main)

    def wait_exit(self, timeout):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def end(self):
        stop(self.proc)
        self.log_file.close()


def find_main(game, timeout=40):
    """Waits for MainWindow to map; fails if another window of the game shows first."""
    def poll():
        game.alive()
        for wid in game.windows():
            if win_name(wid) != TITLE:
                raise CheckFailed("expected MainWindow (title %r) to map directly, but another window "
                                  "of the game showed first: %s" % (TITLE, describe(wid)))
            return wid
        return None
    wid = wait_for(poll, timeout)
    if not wid:
        raise CheckFailed("MainWindow (title %r) did not map within %d s" % (TITLE, timeout))
    game.main = wid
    return wid


def check_main_geometry(game):
    """Client 564 x 500; frame centred, 15 px above the centre."""
    seen = []
    def placed():
        g, ext = win_geometry(game.main), frame_extents(game.main)
        if not g or not ext:
            return None
        x, y, w, h, _ = g
        l, r, t, b = ext
        outer_w, outer_h = w + l + r, h + t + b
        want = (int((SCREEN_W - outer_w) / 2), int((SCREEN_H - outer_h - 30) / 2))
        seen[:] = [(x, y, w, h, ext, (x - l, y - t), want)]
        return (w, h) == (CLIENT_W, CLIENT_H) and (x - l, y - t) == want
    if not wait_for(placed, 5, 0.2):
        if not seen:
            raise CheckFailed("could not read MainWindow's geometry and frame extents")
        x, y, w, h, ext, frame, want = seen[0]
        raise CheckFailed(
            "MainWindow: expected client %dx%d with the frame's top-left at %d,%d "
            "(left = (%d - outer width)/2, top = (%d - outer height - 30)/2, frame extents l,r,t,b = %s); "
            "got client %dx%d at %d,%d, frame top-left %d,%d"
            % (CLIENT_W, CLIENT_H, want[0], want[1], SCREEN_W, SCREEN_H, ext, w, h, x, y, frame[0], frame[1]))
    x, y, w, h, ext, frame, want = seen[0]
    log("    MainWindow client %dx%d at %d,%d; frame extents %s; frame top-left %d,%d as computed"
        % (w, h, x, y, ext, frame[0], frame[1]))
    return {"client": (w, h), "frame_top_left": frame, "extents": ext}


def cell_stats(shot, game, n):
    """Colour counts inside the cell where square n starts, a few pixels in from its edges."""
    x, y = game.client(50 * ((n - 1) % 10) + 6, 50 * ((n - 1) // 10) + 6)
    return shot.colours(x, y, 38, 38)


def has_tile(stats):
    return stats["yellow"] > 150


def is_empty(stats):
    return stats["yellow"] == 0 and stats["white"] > 0.95 * stats["total"]


def client_snapshot(game):
    """MainWindow's caption and a checksum of its client area's pixels."""
    g = win_geometry(game.main)
    if not g:
        raise CheckFailed("MainWindow (0x%x) no longer exists" % game.main)
    shot = grab()
    return game.title(), zlib.crc32(shot.region(g[0], g[1], g[2], g[3]))


def wait_exit_code(game, timeout, what):
    rc = game.wait_exit(timeout)
    if rc is None:
        raise CheckFailed("%s: expected the program to end with exit code 0 within %d s; it is still running"
                          % (what, timeout))
    if rc != 0:
        raise CheckFailed("%s: expected exit code 0, got %d\n%s" % (what, rc, game.log_tail()))
    reports = game.sanitizer_reports()
    if reports:
        raise CheckFailed("%s: the program ended with 0 but the sanitizers reported:\n      %s\n%s"
                          % (what, "\n      ".join(reports[:10]), game.log_tail()))
    log("    the program ended with exit code 0")


# ---------------------------------------------------------------- checks shared by the suites

def check_first_start(game):
    """1a: the rules box shows before MainWindow; Return closes it; MainWindow then maps, centred."""
    def first_window():
        game.alive()
        wins = game.windows()
        return wins or None
    wins = wait_for(first_window, 40)
    if not wins:
        raise CheckFailed("expected the rules box (a window with a blank title) within 40 s; no window of "
                          "the game mapped")
    names = {wid: win_name(wid) for wid in wins}
    if any(name == TITLE for name in names.values()):
        raise CheckFailed("expected the rules box before MainWindow, but MainWindow mapped first: %s"
                          % ", ".join(describe(w) for w in wins))
    box = wins[0]
    if len(wins) != 1 or not blank(names[box]):
        raise CheckFailed("expected exactly one window with a blank title (the rules box); got %s"
                          % ", ".join(describe(w) for w in wins))
    log("    rules box: %s" % describe(box))
    screenshot("1-rules-box", "first start: the rules box, MainWindow not shown yet")

    activate(box)
    key("Return")
    def main_mapped():
        game.alive()
        for wid in game.windows():
            if wid != box and win_name(wid) == TITLE:
                return wid
        return None
    wid = wait_for(main_mapped, 5)
    if not wid:   # the key may have gone elsewhere: once more, into the box
        activate(box)
        key("Return")
        wid = wait_for(main_mapped, 15)
    if not wid:
        raise CheckFailed("after Return in the rules box expected MainWindow (title %r) to map within 20 s; "
                          "windows of the game: %s" % (TITLE, ", ".join(describe(w) for w in game.windows()) or "none"))
    g = win_geometry(box)
    if g and g[4]:
        raise CheckFailed("after Return expected the rules box to close; it is still mapped: %s" % describe(box))
    game.main = wid
    check_main_geometry(game)
    screenshot("1-main-window", "MainWindow after the rules box was closed with Return")


def check_second_start(game):
    """1b: a second start with the same settings maps MainWindow directly."""
    find_main(game)
    # The rules box would come before MainWindow; give a late one a moment anyway.
    time.sleep(1.0)
    others = [w for w in game.windows() if w != game.main]
    if others:
        raise CheckFailed("second start: expected no window besides MainWindow (no rules box); got %s"
                          % ", ".join(describe(w) for w in others))
    log("    MainWindow mapped directly: %s" % describe(game.main))
    check_main_geometry(game)
    screenshot("1-second-start", "second start with the same settings: MainWindow, no rules box")


def check_escape(game):
    """6: Esc in MainWindow ends the program with exit code 0."""
    activate(game.main)
    key("Escape")
    wait_exit_code(game, 15, "Esc in MainWindow")


# ---------------------------------------------------------------- steps that checks share

def new_window(game, known, timeout, what):
    """Waits for a window of the game that is not in known."""
    def poll():
        game.alive()
        new = [w for w in game.windows() if w not in known]
        return new[0] if new else None
    wid = wait_for(poll, timeout)
    if not wid:
        raise CheckFailed("expected %s within %d s; windows of the game: %s"
                          % (what, timeout, ", ".join(describe(w) for w in game.windows())))
    return wid


def close_box(game, box, key_name="Return"):
    for _ in range(2):   # the key may go elsewhere the first time
        activate(box)
        key(key_name)
        if wait_for(lambda: not is_mapped(box), 5):
            return
    raise CheckFailed("the message box %s did not close on %s" % (describe(box), key_name))


def choose_from_menu(game, downs):
    """Right-clicks square 50's cell (never touched by these checks) and picks the item downs steps down."""
    click(*game.square_centre(50), button=3)
    time.sleep(0.5)
    key(*(["Down"] * downs + ["Return"]))


def start_new_game(game):
    """新游戏 from the menu, confirmed: a full board with an empty steps box."""
    choose_from_menu(game, 1)
    box = new_window(game, {game.main}, 5, "the new-game question after 新游戏")
    close_box(game, box)
    if not wait_for(lambda: has_tile(cell_stats(grab(), game, 92)) and has_tile(cell_stats(grab(), game, 14)), 5, 0.3):
        raise CheckFailed("after confirming 新游戏 expected a full board (tiles in the cells of 14 and 92)")


def swap(game, a, b, cell_a, cell_b, removed):
    """Clicks the squares in cells cell_a then cell_b and waits for the sum and the removal."""
    click(*game.square_centre(cell_a))
    time.sleep(0.2)
    click(*game.square_centre(cell_b))
    want = "%02d + %02d = %d" % (a, b, removed)
    if not wait_for(lambda: game.title() == want, 6, 0.05):
        raise CheckFailed("after clicking %02d then %02d expected the title %r within 6 s; it is %r"
                          % (a, b, want, game.title()))
    if not wait_for(lambda: game.title() == TITLE and is_empty(cell_stats(grab(), game, removed)), 8, 0.2):
        raise CheckFailed("after %s expected square %d's cell empty and the title back" % (want, removed))


class Clipboard:
    """Holds a text on the CLIPBOARD selection (xclip serves it while it runs)."""
    proc = None

    @classmethod
    def put(cls, text):
        if cls.proc:
            stop(cls.proc)
        cls.proc = spawn(["xclip", "-selection", "clipboard", "-quiet"], stdin=subprocess.PIPE)
        cls.proc.stdin.write(text.encode())
        cls.proc.stdin.close()
        if not wait_for(lambda: run(["xclip", "-o", "-selection", "clipboard"], timeout=3)[1] == text, 5):
            raise CheckFailed("could not put the move list on the clipboard with xclip")


def start_replay(game, known):
    Clipboard.put(MOVE_LIST)
    click(*game.client(*STEPS_BOX))
    time.sleep(0.3)
    key("ctrl+b")
    def control():
        game.alive()
        new = [w for w in game.windows() if w != game.main and w not in known]
        return new[0] if new else None
    wid = wait_for(control, 10)
    if not wid:
        raise CheckFailed("after Ctrl+B in the steps box (clipboard %r) expected the control window within 10 s; "
                          "windows of the game: %s" % (MOVE_LIST, ", ".join(describe(w) for w in game.windows())))
    return wid


def control_point(ctl, point):
    g = win_geometry(ctl)
    if not g:
        raise CheckFailed("the control window 0x%x is gone" % ctl)
    return g[0] + point[0], g[1] + point[1]


# ---------------------------------------------------------------- running checks

def run_check(results, label, fn, *args):
    log("--- check %s" % label)
    started = time.monotonic()
    try:
        fn(*args)
    except Exception as e:   # a check's own fault fails that check, not the whole run
        if isinstance(e, CheckFailed):
            log("    FAIL: %s" % e)
        else:
            import traceback
            log("    FAIL (error in the check): %s" % "".join(traceback.format_exception(e)).rstrip())
        try:
            screenshot("fail-%s" % re.sub(r"[^\w-]+", "-", label.split(" (")[0]).strip("-"),
                       "the screen when this check failed")
        except Exception:
            pass
        results.append((label, False))
        return False
    log("    PASS (%.1f s)" % (time.monotonic() - started))
    results.append((label, True))
    return True
