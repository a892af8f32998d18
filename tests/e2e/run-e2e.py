#!/usr/bin/env python3
"""End-to-end checks of the real game executable in a private X server.

Usage: run-e2e.py <path to tavmirquenda>

Starts Xvfb, openbox and trayer, drives the game with xdotool on the real
clock and reads the results back from the X server (window names, map states,
geometry, screenshots). Screenshots (e2e-*.png) and the game's output
(e2e-game-*.log) are kept in the current directory. Exit code 0 when every
check passes, 1 when one fails, 77 when a needed tool is missing.
"""
import ctypes
import os
import re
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


def cleanup():
    for p in reversed(PROCS):
        try:
            stop(p)
        except Exception:
            pass
    PROCS.clear()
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
    """(left, right, top, bottom) that the window manager's frame adds."""
    m = re.search(r"_NET_FRAME_EXTENTS\(CARDINAL\) = (\d+), (\d+), (\d+), (\d+)", win_props(wid))
    return tuple(int(v) for v in m.groups()) if m else None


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

def start_desktop():
    global DISPLAY
    for n in range(90, 100):
        if os.path.exists("/tmp/.X%d-lock" % n) or os.path.exists("/tmp/.X11-unix/X%d" % n):
            continue
        DISPLAY = ":%d" % n
        xvfb = spawn(["Xvfb", DISPLAY, "-screen", "0", "%dx%dx24" % (SCREEN_W, SCREEN_H), "-nolisten", "tcp",
                      # without it the server resets when its last client leaves, refusing connections meanwhile
                      "-noreset"])
        if wait_for(lambda: xvfb.poll() is not None or run(["xwininfo", "-root"], timeout=3)[0] == 0, 15):
            if xvfb.poll() is None:
                break
        stop(xvfb)
        DISPLAY = None
    if not DISPLAY:
        raise CheckFailed("no free X display among :90..:99 (or Xvfb would not start)")
    log("Xvfb on %s, %dx%d" % (DISPLAY, SCREEN_W, SCREEN_H))

    desk_env = x_env()
    desk_env["XDG_CONFIG_HOME"] = os.path.join(TMP, "desktop-config")
    desk_env["XDG_CACHE_HOME"] = os.path.join(TMP, "desktop-cache")
    with desktop_log("openbox") as out:
        openbox = spawn(["openbox"], env=desk_env, stdout=out, stderr=subprocess.STDOUT)
    if not wait_for(lambda: openbox.poll() is not None or
                    "window id" in run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"])[1], 20) \
            or openbox.poll() is not None:
        raise CheckFailed("openbox did not come up (exit code %s)\n%s" % (openbox.poll(), desktop_log_text("openbox")))
    with desktop_log("trayer") as out:
        trayer = spawn(["trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "32"],
                       env=desk_env, stdout=out, stderr=subprocess.STDOUT)
    if not wait_for(lambda: trayer.poll() is not None or trayer_panel(), 20) or trayer.poll() is not None:
        raise CheckFailed("trayer's panel window did not appear (exit code %s)\n%s"
                          % (trayer.poll(), desktop_log_text("trayer")))
    log("openbox and trayer are running")


def desktop_log(name):
    return open(os.path.join(TMP, name + ".log"), "wb")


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
    def __init__(self, exe, config, tag):
        self.tag = tag
        runtime = tempfile.mkdtemp(prefix="runtime-", dir=TMP)
        os.chmod(runtime, 0o700)
        env = x_env()
        for name in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "SESSION_MANAGER"):
            env.pop(name, None)
        env.update({
            "QT_QPA_PLATFORM": "xcb",   # the tray needs the XEmbed protocol, not D-Bus
            "XDG_CONFIG_HOME": config,
            "XDG_RUNTIME_DIR": runtime,
            "SDL_AUDIODRIVER": "dummy",
            "ASAN_OPTIONS": "detect_leaks=0",
            "NO_AT_BRIDGE": "1",
        })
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


# ---------------------------------------------------------------- checks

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
    if len(wins) != 1 or (names[box] or "").strip():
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


def check_move(game):
    """2: 01 then 91 shows the sum, removes 92, and the caption returns."""
    before = grab()
    for n in (92, 1, 91):
        if not has_tile(cell_stats(before, game, n)):
            raise CheckFailed("before the move expected a tile in the cell of square %d; colours %s"
                              % (n, cell_stats(before, game, n)))
    click(*game.square_centre(1))
    time.sleep(0.2)
    click(*game.square_centre(91))
    seen = []
    def sum_title():
        game.alive()
        t = game.title()
        if not seen or seen[-1] != t:
            seen.append(t)
        return t == "01 + 91 = 92"
    if not wait_for(sum_title, 6, 0.05):
        raise CheckFailed("after clicking 01 then 91 expected the title %r within 6 s; titles seen: %s"
                          % ("01 + 91 = 92", seen))
    screenshot("2-sum-title", "the move 01 + 91 resolving, MainWindow's title shows the sum")

    last = {}
    def resolved():
        game.alive()
        shot = grab()
        last["shot"], last["title"], last["cell"] = shot, game.title(), cell_stats(shot, game, 92)
        return last["title"] == TITLE and is_empty(last["cell"])
    if not wait_for(resolved, 8, 0.2):
        raise CheckFailed("expected square 92's cell (client %d,%d) to become empty (white window background, "
                          "no tile yellow) and the title to return to %r within 8 s; got title %r, cell colours %s"
                          % (75, 475, TITLE, last.get("title"), last.get("cell")))
    shot = last["shot"]
    for n, now in ((1, 91), (91, 1)):
        if not has_tile(cell_stats(shot, game, n)):
            raise CheckFailed("after the move expected square %d in the cell where %d started; that cell has no "
                              "tile (colours %s)" % (now, n, cell_stats(shot, game, n)))
    save(shot, "2-after-move", "after the move: 01 and 91 exchanged, square 92's cell empty, title restored")


def check_refused(game):
    """3: 02 then 13 (diagonal) is refused in the title."""
    click(*game.square_centre(2))
    time.sleep(0.2)
    click(*game.square_centre(13))
    seen = []
    def refused():
        game.alive()
        t = game.title()
        if not seen or seen[-1] != t:
            seen.append(t)
        return t == REFUSED
    if not wait_for(refused, 4, 0.05):
        raise CheckFailed("after clicking 02 then 13 expected the title %r within 4 s; titles seen: %s"
                          % (REFUSED, seen))
    # Both squares go back to the normal look: yellow, no selected blue.
    last = {}
    def normal():
        shot = grab()
        last["cells"] = {n: cell_stats(shot, game, n) for n in (2, 13)}
        last["shot"] = shot
        return all(has_tile(s) and s["blue"] == 0 for s in last["cells"].values())
    if not wait_for(normal, 3, 0.2):
        raise CheckFailed("after the refused pair expected squares 02 and 13 in the normal look (yellow, no blue); "
                          "cell colours %s" % last["cells"])
    save(last["shot"], "3-refused", "the refused pair 02, 13: the refusal in the title, both squares normal again")


def tray_icon(game):
    """Screen centre of the game's icon in trayer."""
    panel = trayer_panel()
    if not panel:
        return None
    pg = win_geometry(panel)
    if not pg:
        return None
    rc, out = run(["xdotool", "search", "--onlyvisible", "--pid", str(game.pid)])
    managed = set(game.windows())
    for wid in (int(v) for v in out.split()) if rc == 0 else ():
        g = win_geometry(wid)
        if wid in managed or not g or not g[4]:
            continue
        cx, cy = g[0] + g[2] // 2, g[1] + g[3] // 2
        if pg[0] <= cx < pg[0] + pg[2] and pg[1] <= cy < pg[1] + pg[3]:
            return cx, cy, wid, pg
    return None


def check_tray(game):
    """4: a left click on the tray icon hides MainWindow, a second shows it."""
    icon = wait_for(lambda: tray_icon(game), 10, 0.2)
    if not icon:
        panel = trayer_panel()
        raise CheckFailed("expected the game's icon embedded in trayer's panel within 10 s; panel: %s"
                          % (describe(panel) if panel else "none"))
    x, y, wid, pg = icon
    log("    tray icon 0x%x at %d,%d in trayer's panel %dx%d at %d,%d" % (wid, x, y, pg[2], pg[3], pg[0], pg[1]))
    before = win_geometry(game.main)

    def visible_windows():
        rc, out = run(["xdotool", "search", "--onlyvisible", "--pid", str(game.pid)])
        return {int(v) for v in out.split()} if rc == 0 else set()

    click(x, y)
    clicked = time.monotonic()
    hidden = wait_for(lambda: not is_mapped(game.main) and game.main not in visible_windows(), 5)
    if not hidden:
        raise CheckFailed("after a left click on the tray icon expected MainWindow unmapped within 5 s; it is %s"
                          % describe(game.main))
    log("    MainWindow unmapped %.1f s after the click" % (time.monotonic() - clicked))
    screenshot("4-tray-hidden", "MainWindow hidden by a click on the tray icon (top right)")
    time.sleep(0.7)   # beyond the double-click interval: two single clicks, not one double
    click(x, y)
    clicked = time.monotonic()
    shown = wait_for(lambda: is_mapped(game.main), 5)
    if not shown:
        raise CheckFailed("after a second left click on the tray icon expected MainWindow mapped within 5 s; "
                          "it is %s" % describe(game.main))
    after = win_geometry(game.main)
    log("    MainWindow mapped again %.1f s after the click, at %d,%d (was %d,%d)"
        % (time.monotonic() - clicked, after[0], after[1], before[0], before[1]))
    time.sleep(0.3)
    screenshot("4-tray-shown", "MainWindow shown again by a second click on the tray icon")


def check_tray_double_click(game):
    """4b: a double-click on the tray icon counts as two clicks: MainWindow ends shown."""
    icon = wait_for(lambda: tray_icon(game), 10, 0.2)
    if not icon:
        raise CheckFailed("expected the game's icon in trayer's panel within 10 s")
    if not is_mapped(game.main):
        raise CheckFailed("expected MainWindow shown before the double-click; it is %s" % describe(game.main))
    x, y = icon[0], icon[1]
    if pointer() != (x, y):
        run(["xdotool", "mousemove", "--sync", str(x), str(y)], timeout=5)
    time.sleep(0.7)   # no earlier click counts towards this double-click
    run(["xdotool", "click", "--repeat", "2", "--delay", "120", "1"], timeout=5)
    time.sleep(1.5)   # a hide and a show both have to land
    # Shown again, Qt may give MainWindow a new X window: find it by its size.
    shown = [w for w in game.windows() if win_geometry(w)[2:4] == (CLIENT_W, CLIENT_H)]
    if not shown:
        raise CheckFailed("after a double-click on the tray icon expected MainWindow shown (hide, nothing, show); "
                          "mapped windows of the game: %s" % (", ".join(describe(w) for w in game.windows()) or "none"))
    game.main = shown[0]
    log("    MainWindow shown after the double-click: %s" % describe(game.main))
    screenshot("4-tray-double-click", "after a double-click on the tray icon: MainWindow shown")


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


def check_copied_moves_replay(game):
    """7: the steps box, selected and copied with the keys, replays with Ctrl+B."""
    start_new_game(game)
    swap(game, 1, 91, 1, 91, 92)
    swap(game, 2, 12, 2, 12, 14)
    click(*game.client(*STEPS_BOX))
    time.sleep(0.3)
    key("ctrl+a")
    key("ctrl+c")
    copied = wait_for(lambda: run(["xclip", "-o", "-selection", "clipboard"], timeout=3)[1], 5)
    log("    clipboard after Ctrl+A, Ctrl+C in the steps box: %r" % copied)
    if not copied or "01,91" not in copied or "02,12" not in copied:
        raise CheckFailed("expected the clipboard to hold both lines 01,91 and 02,12; it holds %r" % copied)
    # Qt's own context menu of the steps box, in Chinese.
    click(*game.client(*STEPS_BOX), button=3)
    time.sleep(0.8)
    screenshot("7-context-menu", "the steps box's context menu (Qt's own texts)")
    key("Escape")
    time.sleep(0.3)

    start_new_game(game)
    click(*game.client(*STEPS_BOX))
    time.sleep(0.3)
    key("ctrl+b")
    ctl = new_window(game, {game.main}, 10, "the control window after Ctrl+B")
    titles = []
    def report():
        t = game.title()
        if t and (not titles or titles[-1] != t):
            titles.append(t)
        others = [w for w in game.windows() if w not in (game.main, ctl)]
        return others[0] if others else None
    box = wait_for(report, 20, 0.05)
    log("    titles seen during the replay: %s" % titles)
    if "02 + 12 = 14" not in titles or "01 + 91 = 92" not in titles:
        raise CheckFailed("expected the replay of the copied list to play both lines (titles 01 + 91 = 92 and "
                          "02 + 12 = 14); titles seen: %s" % titles)
    if not box:
        raise CheckFailed("expected the score report after the replay within 20 s")
    screenshot("7-report", "the copied list replayed: the score report of its two swaps")
    close_box(game, box)
    if not wait_for(lambda: not is_mapped(ctl), 10):
        raise CheckFailed("after the report expected the control window to go; it is %s" % describe(ctl))


def check_boxes_on_top(game):
    """8: a message box stays above MainWindow and the control window whatever is clicked."""
    def above_all(box, others):
        order = stacking()
        missing = [w for w in [box] + others if w not in order]
        if missing:
            raise CheckFailed("expected %s in _NET_CLIENT_LIST_STACKING %s"
                              % (", ".join("0x%x" % w for w in missing), ["0x%x" % w for w in order]))
        if not is_mapped(box):
            raise CheckFailed("expected the box %s still shown" % describe(box))
        below = [w for w in others if order.index(w) > order.index(box)]
        if below:
            raise CheckFailed("expected the box 0x%x above %s in the X server's stacking order; bottom to top: %s"
                              % (box, ", ".join(describe(w) for w in below), ["0x%x" % w for w in order]))

    start_new_game(game)   # 终止清算 disabled: 规则... is the third item, after 提示...
    choose_from_menu(game, 3)
    rules = new_window(game, {game.main}, 5, "the rules box after 规则...")
    click(*game.square_centre(95))     # below the box, which is centred on MainWindow
    time.sleep(1.0)
    above_all(rules, [game.main])
    screenshot("8-rules-on-top", "the rules box after a click on square 95: still in front of MainWindow")
    close_box(game, rules)
    click(*game.square_centre(95), button=3)   # cancels the selection
    time.sleep(0.5)

    Clipboard.put("5,101\r\n")
    click(*game.client(*STEPS_BOX))
    time.sleep(0.3)
    key("ctrl+b")
    ctl = new_window(game, {game.main}, 10, "the control window after Ctrl+B")
    question = new_window(game, {game.main, ctl}, 10, "the out-of-range question")
    g = win_geometry(ctl)
    click(g[0] + 5, g[1] - 8)          # the control window's caption
    time.sleep(0.5)
    click(*game.square_centre(95))
    time.sleep(1.0)
    above_all(question, [game.main, ctl])
    screenshot("8-question-on-top", "the replay's question after clicks on the control window and a square: "
                                    "still in front of both")
    close_box(game, question, "Escape")   # No: the replay ends, nothing was removed
    if not wait_for(lambda: not is_mapped(ctl), 10):
        raise CheckFailed("after answering No expected the control window to go; it is %s" % describe(ctl))
    click(*game.square_centre(95), button=3)
    time.sleep(0.5)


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


def check_replay(game):
    """5: Ctrl+B replays the clipboard; the control window pauses, continues, stops and exits."""
    ctl = start_replay(game, set())
    name, props, g = win_name(ctl), win_props(ctl), win_geometry(ctl)
    if not g:
        raise CheckFailed("the control window 0x%x vanished at once" % ctl)
    log("    control window: %s" % describe(ctl))
    problems = []
    if (name or "").strip():
        problems.append("a blank title (got %r)" % name)
    if "_NET_WM_STATE_ABOVE" not in props:
        problems.append("always on top (_NET_WM_STATE_ABOVE; got %r)"
                        % re.findall(r"_NET_WM_STATE\(ATOM\) = (.*)", props))
    if "_NET_WM_WINDOW_TYPE_UTILITY" not in props:
        problems.append("a tool window (_NET_WM_WINDOW_TYPE_UTILITY; got %r)"
                        % re.findall(r"_NET_WM_WINDOW_TYPE\(ATOM\) = (.*)", props))
    if not (g[2] < 400 and g[3] < 100):
        problems.append("a small window (got client %dx%d)" % (g[2], g[3]))

    # Placement: its frame's top edge on MainWindow's frame bottom, centred horizontally.
    place = {}
    def placed():
        m, me, c, ce = win_geometry(game.main), frame_extents(game.main), win_geometry(ctl), frame_extents(ctl)
        if not (m and me and c and ce):
            return None
        main_left, main_right = m[0] - me[0], m[0] + m[2] + me[1]
        main_bottom = m[1] + m[3] + me[3]
        ctl_left, ctl_right, ctl_top = c[0] - ce[0], c[0] + c[2] + ce[1], c[1] - ce[2]
        place.update(main=(main_left, main_right, main_bottom), ctl=(ctl_left, ctl_right, ctl_top),
                     dx=(ctl_left + ctl_right) / 2 - (main_left + main_right) / 2, dy=ctl_top - main_bottom)
        return abs(place["dy"]) <= 2 and abs(place["dx"]) <= 4
    if not wait_for(placed, 3, 0.2):
        problems.append("placed below MainWindow: its frame's top edge within 2 px of MainWindow's frame bottom "
                        "(%s) and its centre within 4 px of MainWindow's centre; got frame left..right %s..%s, "
                        "top %s (MainWindow frame left..right %s..%s); off by dx=%s dy=%s"
                        % (place.get("main", ("?",) * 3)[2], *place.get("ctl", ("?",) * 3)[:2],
                           place.get("ctl", ("?",) * 3)[2], *place.get("main", ("?",) * 3)[:2],
                           place.get("dx"), place.get("dy")))
    else:
        log("    placed: frame top %d on MainWindow's frame bottom %d, centre off by %.1f px"
            % (place["ctl"][2], place["main"][2], place["dx"]))
    screenshot("5-control-window", "replay running, the control window below MainWindow")
    if problems:
        raise CheckFailed("expected the control window to be " + "; ".join(problems))

    # Pause: after the line under way, nothing moves.
    click(*control_point(ctl, PAUSE_BUTTON))
    clicked = time.monotonic()
    state = {"snap": None, "since": None}
    def held():
        game.alive()
        if not is_mapped(ctl):
            raise CheckFailed("after pause expected the replay to wait, but the control window went away "
                              "(the replay ended)")
        snap, now = client_snapshot(game), time.monotonic()
        if snap != state["snap"]:
            state["snap"], state["since"] = snap, now
        return now - state["since"] >= 3.0
    if not wait_for(held, 12, 0.2):
        raise CheckFailed("after clicking pause expected MainWindow's title and board to stop changing "
                          "(3 s unchanged) within 12 s; they kept changing (title now %r)" % game.title())
    log("    paused: nothing changed for 3 s (steady %.1f s after the click), title %r"
        % (state["since"] - clicked, state["snap"][0]))
    paused_snap = state["snap"]
    screenshot("5-paused", "replay paused: board and title hold")

    # Continue: the replay moves again.
    click(*control_point(ctl, PAUSE_BUTTON))
    moved = wait_for(lambda: client_snapshot(game) != paused_snap, 5, 0.2)
    if not moved:
        raise CheckFailed("after clicking pause a second time (continue) expected the board or title to change "
                          "within 5 s; they held (title %r)" % game.title())
    log("    continued: the board moves again")

    # Stop: the replay ends after its line; squares were removed, so the report comes first.
    click(*control_point(ctl, STOP_BUTTON))
    def ended_or_report():
        game.alive()
        others = [w for w in game.windows() if w not in (game.main, ctl)]
        if others:
            return ("report", others[0])
        g = win_geometry(ctl)
        return ("ended", None) if not g or not g[4] else None
    outcome = wait_for(ended_or_report, 10)
    if not outcome:
        raise CheckFailed("after clicking stop expected the replay to end (control window gone, or the score "
                          "report) within 10 s; the control window is still there and no report appeared")
    if outcome[0] == "report":
        box = outcome[1]
        log("    score report: %s" % describe(box))
        g = win_geometry(ctl)
        if not g or not g[4]:
            raise CheckFailed("expected the score report while the control window is still shown; it had gone")
        screenshot("5-report", "replay stopped: the score report, control window still shown")
        activate(box)
        key("Return")
        if not wait_for(lambda: not is_mapped(box), 5):
            activate(box)
            key("Return")
    gone = wait_for(lambda: not is_mapped(ctl), 10)
    if not gone:
        raise CheckFailed("after stop (and the report) expected the control window to unmap within 10 s; it is %s"
                          % describe(ctl))
    leftover = [w for w in game.windows() if w != game.main]
    if leftover:
        raise CheckFailed("after the replay ended expected only MainWindow; also mapped: %s"
                          % ", ".join(describe(w) for w in leftover))
    # The settlement started a new game: a full board again, and the title.
    last = {}
    def fresh():
        shot = grab()
        last.update(shot=shot, title=game.title(), cell=cell_stats(shot, game, 92))
        return last["title"] == TITLE and has_tile(last["cell"])
    if not wait_for(fresh, 5, 0.3):
        raise CheckFailed("after the report expected a new game: title %r and a tile in square 92's cell; got "
                          "title %r, cell colours %s" % (TITLE, last.get("title"), last.get("cell")))
    save(last["shot"], "5-stopped", "replay stopped and settled: control window gone, a new board")

    # A second replay, left by the exit button.
    ctl2 = start_replay(game, {ctl})
    log("    second control window: %s" % describe(ctl2))
    screenshot("5-second-replay", "a second replay running, about to press 退出程序")
    click(*control_point(ctl2, EXIT_BUTTON))
    wait_exit_code(game, 15, "the control window's exit button")


# ---------------------------------------------------------------- main

def run_check(results, label, fn, *args):
    log("--- check %s" % label)
    started = time.monotonic()
    try:
        fn(*args)
    except CheckFailed as e:
        log("    FAIL: %s" % e)
        try:
            screenshot("fail-%s" % label.split()[0], "the screen when this check failed")
        except Exception:
            pass
        results.append((label, False))
        return False
    log("    PASS (%.1f s)" % (time.monotonic() - started))
    results.append((label, True))
    return True


def main():
    global TMP
    if len(sys.argv) != 2:
        log("usage: %s <tavmirquenda executable>" % sys.argv[0])
        return 2
    exe = os.path.abspath(sys.argv[1])
    missing = [t for t in TOOLS if not shutil.which(t)]
    if missing:
        log("SKIP: the end-to-end suite needs %s (install them with scripts/setup)" % ", ".join(missing))
        return SKIP
    if not os.access(exe, os.X_OK):
        log("FAIL: %s is not an executable" % exe)
        return 1

    import e2e_hint   # beside this script: the checks of 提示... on the second start
    began = time.monotonic()
    TMP = tempfile.mkdtemp(prefix="tq-e2e-")
    for stale in os.listdir(WORKDIR):
        if re.fullmatch(r"e2e-.*\.(png|log)", stale):
            os.remove(os.path.join(WORKDIR, stale))
    results = []
    try:
        start_desktop()
        config = tempfile.mkdtemp(prefix="config-", dir=TMP)

        log("=== first start, fresh settings")
        game = Game(exe, config, "first")
        if run_check(results, "1a (first start: rules box first, Return, MainWindow 564x500 centred)",
                     check_first_start, game):
            run_check(results, "6 (Esc in MainWindow ends the program with 0)", check_escape, game)
        else:
            results.append(("6 (not reached)", False))
        game.end()

        log("=== second start, same settings")
        game = Game(exe, config, "second")
        steps = [
            ("1b (second start: no rules box, MainWindow maps directly)", check_second_start),
            ("2 (01 then 91: title 01 + 91 = 92, square 92 removed, title restored)", check_move),
            ("3 (02 then 13: refused in the title)", check_refused),
            ("4 (tray icon click hides and shows MainWindow)", check_tray),
            ("4b (tray icon double-click: MainWindow ends shown)", check_tray_double_click),
            ("7 (steps box copied with Ctrl+A, Ctrl+C replays both lines with Ctrl+B)", check_copied_moves_replay),
            ("8 (message boxes stay above MainWindow and the control window)", check_boxes_on_top),
            *e2e_hint.STEPS,
            ("5 (Ctrl+B replay: control window, pause, continue, stop, report, exit with 0)", check_replay),
        ]
        for i, (label, fn) in enumerate(steps):
            if not run_check(results, label, fn, game):
                if game.proc.poll() is not None or game.main is None:
                    for later, _ in steps[i + 1:]:
                        results.append((later.split()[0] + " (not reached)", False))
                    break
        game.end()
    except CheckFailed as e:
        log("FAIL: %s" % e)
        results.append(("setup", False))
    finally:
        cleanup()

    log("=== summary (%.0f s)" % (time.monotonic() - began))
    for label, ok in results:
        log("  %s  %s" % ("PASS" if ok else "FAIL", label))
    log("screenshots:")
    for path in SHOTS:
        log("  " + path)
    return 0 if results and all(ok for _, ok in results) else 1


def _on_signal(signum, frame):
    raise SystemExit(128 + signum)


if __name__ == "__main__":
    for s in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(s, _on_signal)
    sys.exit(main())
