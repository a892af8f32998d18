#!/usr/bin/env python3
"""End-to-end checks of the real game executable in a private X server.

Usage: run-e2e.py <path to tavmirquenda>

Starts Xvfb, openbox and trayer, drives the game with xdotool on the real
clock and reads the results back from the X server (window names, map states,
geometry, screenshots). Screenshots (e2e-*.png) and the game's output
(e2e-game-*.log) are kept in the current directory. Exit code 0 when every
check passes, 1 when one fails, 77 when a needed tool is missing.

The harness is e2e.py beside this file; the checks that depend on the window
manager run again under every desktop of run-e2e-wm.py.
"""
import os
import re
import signal
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402
from e2e import *  # noqa: E402,F401,F403  (the harness's names, as before it moved)
from wm_checks import check_boxes_on_top  # noqa: E402


# ---------------------------------------------------------------- checks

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


def check_replay(game):
    """5: Ctrl+B replays the clipboard; the control window pauses, continues, stops and exits."""
    ctl = start_replay(game, set())
    name, props, g = win_name(ctl), win_props(ctl), win_geometry(ctl)
    if not g:
        raise CheckFailed("the control window 0x%x vanished at once" % ctl)
    log("    control window: %s" % describe(ctl))
    problems = []
    if not blank(name):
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

def main():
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
    e2e.TMP = tempfile.mkdtemp(prefix="tq-e2e-")
    for stale in os.listdir(WORKDIR):
        if re.fullmatch(r"e2e-.*\.(png|log)", stale):
            os.remove(os.path.join(WORKDIR, stale))
    results = []
    try:
        start_desktop()
        config = tempfile.mkdtemp(prefix="config-", dir=e2e.TMP)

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
            ("9 (keyboard: Tab, arrows and Space play, refuse, Backspace cancels, Shift+F10 menu, Esc closes it)",
             __import__("e2e_keyboard").check_keyboard_play),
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
