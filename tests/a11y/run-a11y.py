#!/usr/bin/env python3
"""What a screen reader sees of the real game, through AT-SPI (pyatspi).

Usage: run-a11y.py <path to tavmirquenda>

Runs itself under its own D-Bus session (dbus-run-session), starts Xvfb and
openbox, and the game with Qt's accessibility on. Checks: MainWindow a frame
named by its caption; the board a table "棋盘" of 10 x 10 whose cells are the
squares named "01" .. "100"; the steps box "步骤" with the start-up focus;
Tab puts the focus on the square 01; Space selects it, with an event; a move
played with the keys announces its result in the frame's name and the
removal to the board, and leaves the locked "100" disabled; F1's rules box is
an alert with a blank name whose description is the text. Prints a trimmed
dump of the tree. Exit code 0 when every check passes, 1 when one fails, 77
when a needed tool is missing.
"""
import os
import shutil
import subprocess
import sys
import time

SKIP = 77
HERE = os.path.dirname(os.path.abspath(__file__))
TITLE = "TavmirQuenda 2.0 - 数字角力游戏"
RULES_START = "以纵横的方式"
MARKER = "TQ_A11Y_SESSION"

# The end-to-end harness, for its X helpers.
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
import e2e  # noqa: E402
CheckFailed, log = e2e.CheckFailed, e2e.log


def reexec_in_session():
    """Runs this script again inside a private D-Bus session bus."""
    if os.environ.get(MARKER):
        return None
    missing = [t for t in ("dbus-run-session", "Xvfb", "openbox", "xdotool", "xwininfo", "xprop")
               if not shutil.which(t)]
    if missing:
        log("SKIP: the accessibility check needs %s (install them with scripts/setup)" % ", ".join(missing))
        return SKIP
    env = dict(os.environ, **{MARKER: "1"})
    for name in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS"):
        env.pop(name, None)
    # The system's Python: pyatspi comes as a Debian package.
    python = "/usr/bin/python3" if os.access("/usr/bin/python3", os.X_OK) else sys.executable
    return subprocess.call(["dbus-run-session", "--", python] + sys.argv, env=env)


# ---------------------------------------------------------------- AT-SPI

def pump(seconds):
    """Lets AT-SPI deliver events for a while."""
    from gi.repository import GLib
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        time.sleep(0.02)


def states(obj):
    import pyatspi
    return {pyatspi.stateToString(s) for s in obj.getState().getStates()}


def find_app(pid):
    import pyatspi
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        try:
            if app and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


def children(obj):
    return [obj[i] for i in range(obj.childCount)]


def find(obj, role, name=None, depth=6):
    if obj.getRoleName() == role and (name is None or obj.name == name):
        return obj
    if depth == 0:
        return None
    for child in children(obj):
        found = find(child, role, name, depth - 1)
        if found:
            return found
    return None


def dump(obj, depth=0, limit=4, lines=None):
    lines = [] if lines is None else lines
    extra = ""
    if obj.description:
        extra = " description=%r" % (obj.description[:40] + ("…" if len(obj.description) > 40 else ""))
    name = obj.name if len(obj.name) <= 40 else obj.name[:40] + "…"
    lines.append("%s%s %r [%s]%s" % ("  " * depth, obj.getRoleName(), name,
                                     ", ".join(sorted(states(obj))), extra))
    kids = children(obj)
    for child in kids[:limit]:
        dump(child, depth + 1, limit, lines)
    if len(kids) > limit:
        lines.append("%s… %d children in all" % ("  " * (depth + 1), len(kids)))
    return lines


class Events:
    def __init__(self, kinds):
        import pyatspi
        self.seen = []
        for kind in kinds:
            pyatspi.Registry.registerEventListener(self.on, kind)

    def on(self, event):
        try:
            name, role = event.source.name, event.source.getRoleName()
        except Exception:
            name, role = None, None
        self.seen.append((event.type, role, name, event.detail1))

    def wait(self, predicate, timeout, what):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            pump(0.1)
            hits = [e for e in self.seen if predicate(e)]
            if hits:
                return hits
        raise CheckFailed("expected %s within %d s; events seen: %s" % (what, timeout, self.seen[-15:]))


# ---------------------------------------------------------------- checks

def start(exe):
    e2e.TMP = e2e.tempfile.mkdtemp(prefix="tq-a11y-")
    e2e.start_xvfb(1280, 1024)
    env = dict(e2e.x_env(), XDG_CONFIG_HOME=os.path.join(e2e.TMP, "openbox"))
    e2e.spawn(["openbox"], env=env)
    e2e.wait_for(lambda: "window id" in e2e.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"])[1], 20)

    config = os.path.join(e2e.TMP, "config")
    os.makedirs(os.path.join(config, "Tavmir软件"))
    with open(os.path.join(config, "Tavmir软件", "TavmirQuenda.conf"), "w", encoding="utf-8") as f:
        f.write("[General]\n%U7B2C%U4E00%U6B21%U542F%U52A8=假\n")   # no rules box at start
    runtime = os.path.join(e2e.TMP, "runtime")
    os.makedirs(runtime, mode=0o700)
    env = dict(e2e.x_env(), QT_QPA_PLATFORM="xcb", XDG_CONFIG_HOME=config, XDG_RUNTIME_DIR=runtime,
               SDL_AUDIODRIVER="dummy", ASAN_OPTIONS="detect_leaks=0", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    log_path = os.path.join(os.getcwd(), "a11y-game.log")
    game = e2e.spawn([exe], env=env, stdout=open(log_path, "wb"), stderr=subprocess.STDOUT)
    log("game started (pid %d) on %s; its output in %s" % (game.pid, e2e.DISPLAY, log_path))
    return game


def check(game):
    os.environ["DISPLAY"] = e2e.DISPLAY
    app = None
    end = time.monotonic() + 40
    while not app and time.monotonic() < end:
        if game.poll() is not None:
            raise CheckFailed("the game ended with exit code %s before it showed" % game.returncode)
        app = find_app(game.pid)
        frame = find(app, "frame", TITLE, 1) if app else None
        app = app if frame else None
        time.sleep(0.2)
    if not app:
        raise CheckFailed("the game's application never appeared on the accessibility bus with a frame %r" % TITLE)
    frame = find(app, "frame", TITLE, 1)
    log("application %r, frame %r" % (app.name, frame.name))

    board = find(frame, "table", "棋盘", 2)
    steps = find(frame, "text", "步骤", 2)
    if not board or not steps:
        raise CheckFailed("expected a table named 棋盘 and a text named 步骤 in the frame; the frame holds %s"
                          % [(c.getRoleName(), c.name) for c in children(frame)])
    cells = children(board)
    names = [c.name for c in cells]
    want = ["%02d" % n for n in range(1, 101)]
    if names != want or any(c.getRoleName() != "table cell" for c in cells):
        raise CheckFailed("expected the board's children to be the cells 01 .. 100 in order; got %s"
                          % [(c.getRoleName(), c.name) for c in cells][:12])
    table = board.queryTable()
    if (table.nRows, table.nColumns) != (10, 10) or table.getAccessibleAt(9, 9).name != "100" \
            or table.getAccessibleAt(0, 0).name != "01":
        raise CheckFailed("expected a 10 x 10 table with 01 at 0,0 and 100 at 9,9; got %d x %d"
                          % (table.nRows, table.nColumns))
    if "focused" not in states(steps):
        raise CheckFailed("expected the steps box focused at start-up; its states %s" % sorted(states(steps)))
    if "press" not in [cells[0].queryAction().getName(i).lower() for i in range(cells[0].queryAction().nActions)]:
        raise CheckFailed("expected a press action on the square 01")
    log("frame, table 10 x 10 with the cells 01 .. 100, steps box 步骤 focused")

    events = Events(["focus:", "object:state-changed:focused", "object:state-changed:selected",
                     "object:state-changed:enabled", "object:property-change:accessible-name",
                     "object:children-changed"])
    main = int(e2e.run(["xdotool", "search", "--name", TITLE])[1].split()[0])
    e2e.activate(main)
    e2e.key("Tab")
    events.wait(lambda e: e[0] == "focus:" and e[2] == "01", 5, "the focus on the square 01 after Tab")
    if "focused" not in states(cells[0]):
        raise CheckFailed("after Tab expected 01 focused; its states %s" % sorted(states(cells[0])))
    e2e.key("space")
    events.wait(lambda e: e[0] == "object:state-changed:selected" and e[2] == "01" and e[3] == 1, 5,
                "a selected-state event for 01 after Space")
    if "selected" not in states(cells[0]):
        raise CheckFailed("after Space expected 01 selected; its states %s" % sorted(states(cells[0])))
    e2e.key("BackSpace")
    events.wait(lambda e: e[0] == "object:state-changed:selected" and e[2] == "01" and e[3] == 0, 5,
                "an unselected event for 01 after Backspace")
    log("Tab focuses 01; Space selects it and Backspace cancels, each announced")

    # 100 with 90 (one column): removes 90, locks "100".
    for name in ["Right"] * 9 + ["Down"] * 9 + ["space", "Up", "space"]:
        e2e.key(name)
    events.wait(lambda e: e[0] == "object:property-change:accessible-name" and e[1] == "frame"
                and (e[2] or "").startswith("100 + 90"), 8, "the frame's name showing the move's result")
    events.wait(lambda e: e[0] == "object:children-changed:remove" and e[2] == "棋盘", 8,
                "a children-changed:remove event on the board (90 removed)")
    events.wait(lambda e: e[0] == "object:state-changed:enabled" and e[2] == "100" and e[3] == 0, 8,
                "the locked 100 announced as not enabled")
    pump(0.5)
    hundred = [c for c in children(board) if c.name == "100"]
    if len(children(board)) != 99 or not hundred or "enabled" in states(hundred[0]) \
            or "90" in [c.name for c in children(board)]:
        raise CheckFailed("after 100,90 expected 99 cells without 90 and 100 not enabled; got %d cells, 100's "
                          "states %s" % (len(children(board)), sorted(states(hundred[0])) if hundred else None))
    log("100,90 from the keys: the result in the frame's name, 90's removal, 100 disabled")

    e2e.key("F1")
    alert = None
    end = time.monotonic() + 5
    while not alert and time.monotonic() < end:
        pump(0.2)
        alert = find(app, "alert", None, 1)
    if not alert or alert.name.strip() or not alert.description.startswith(RULES_START):
        raise CheckFailed("after F1 expected the rules box: an alert with a blank name and the rules as its "
                          "description; got %s" % ((alert.getRoleName(), alert.name, alert.description[:20])
                                                   if alert else None))
    log("F1: the rules box, an alert with a blank title and the text as its description")
    log("trimmed dump:")
    for line in dump(app, limit=3):
        log("  " + line)
    for cell in children(board):
        if cell.name == "100" or "focused" in states(cell):
            log("  the cell %r [%s]" % (cell.name, ", ".join(sorted(states(cell)))))
    e2e.key("Return")


def main():
    if len(sys.argv) != 2:
        log("usage: %s <tavmirquenda executable>" % sys.argv[0])
        return 2
    code = reexec_in_session()
    if code is not None:
        return code
    try:
        import pyatspi  # noqa: F401
    except ImportError:
        log("SKIP: python3-pyatspi is missing (install it with scripts/setup)")
        return SKIP
    exe = os.path.abspath(sys.argv[1])
    try:
        game = start(exe)
        check(game)
        log("PASS")
        return 0
    except CheckFailed as e:
        log("FAIL: %s" % e)
        return 1
    finally:
        e2e.cleanup()


if __name__ == "__main__":
    sys.exit(main())
