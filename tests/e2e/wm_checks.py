"""Checks whose outcome depends on the window manager, run under every desktop of the matrix.

Each check takes the Game and a Run (the desktop and the figures measured
there); check_boxes_on_top also runs in the single-start suite.
"""
import re
import time

import desktops
from e2e import (CLIENT_H, CLIENT_W, PAUSE_BUTTON, STEPS_BOX, STOP_BUTTON, CheckFailed, Clipboard, blank,
                 check_main_geometry,
                 click, close_box, control_point, describe, find_main, frame_extents, frame_rect, is_mapped,
                 key, log, new_window, request_close, request_maximise, root_atoms, run, screenshot, server_stacking,
                 start_new_game, start_replay, choose_from_menu, drag, wait_exit_code, wait_for, win_atoms,
                 win_geometry, win_name)
import e2e


class Run:
    """One desktop's pass of the matrix: what the checks share and the figures they measured."""

    def __init__(self, desk):
        self.desk = desk
        self.figures = {}
        self.ctl = None
        self.shots = "wm-%s" % desk.name   # screenshot names begin with it

    def figure(self, name, value):
        self.figures[name] = value
        log("    figure %s: %s" % (name, value))

    def policy(self, text):
        """What the window manager does whatever the game asks: said loudly, and again in the summary."""
        POLICY_NOTES.append("%s: %s" % (self.desk.name, text))
        log("    WINDOW-MANAGER POLICY (not the game's to change): %s" % text)


POLICY_NOTES = []


def _actions(wid):
    """The window manager's allowed actions for a window, or None when it publishes none."""
    if "_NET_WM_ALLOWED_ACTIONS" not in root_atoms("_NET_SUPPORTED"):
        return None
    return [a.replace("_NET_WM_ACTION_", "") for a in win_atoms(wid, "_NET_WM_ALLOWED_ACTIONS")]


def shown_title(wid):
    """The title as the window manager shows it: its visible name (kwin adds " <2>" to equal titles), else the name."""
    rc, out = run(["xprop", "-id", str(wid), "_NET_WM_VISIBLE_NAME"])
    m = re.search(r'= "(.*)"', out) if rc == 0 else None
    return m.group(1) if m else win_name(wid)


def black_block(shot, rect, side=12):
    """Whether a side x side square of black pixels lies inside rect (left, top, right, bottom) of a screenshot."""
    l, t, r, b = (max(0, rect[0]), max(0, rect[1]), min(shot.width, rect[2]), min(shot.height, rect[3]))
    w, h = r - l, b - t
    if w < side or h < side:
        return False
    sums = [[0] * (w + 1) for _ in range(h + 1)]
    for y in range(h):
        row = 0
        for x in range(w):
            row += 1 if max(shot.pixel(l + x, t + y)) <= 24 else 0
            sums[y + 1][x + 1] = sums[y][x + 1] + row
    full = side * side
    return any(sums[y + side][x + side] - sums[y][x + side] - sums[y + side][x] + sums[y][x] == full
               for y in range(h - side + 1) for x in range(w - side + 1))


def caption_buttons(shot, wid, span=120):
    """How many buttons are drawn at the right end of a window's caption: runs of columns that differ
    from the caption's background (each row's commonest colour), apart from one another."""
    f, g = frame_rect(wid), win_geometry(wid)
    if not f or not g or g[1] - f[1] < 10:
        return 0
    top, bottom = f[1] + 2, g[1] - 2
    left, right = max(f[0] + 2, f[2] - span), f[2] - 2
    ink = [0] * (right - left)
    for y in range(top, bottom):
        row = [shot.pixel(x, y) for x in range(left, right)]
        background = max(set(row), key=row.count)
        for i, p in enumerate(row):
            if sum(abs(a - b) for a, b in zip(p, background)) > 60:
                ink[i] += 1
    runs, gap = 0, 99
    for count in ink:
        if count:
            if gap > 3:   # a button's own light columns are narrower than the space between buttons
                runs += 1
            gap = 0
        else:
            gap += 1
    return runs


def above(top, others, what):
    """Fails unless the window top is drawn above every one of others (the X server's stacking of frames)."""
    order = server_stacking([top] + others)
    missing = [w for w in [top] + others if w not in order]
    if missing:
        raise CheckFailed("%s: %s not found among the root's children" % (what, ", ".join(describe(w) for w in missing)))
    if not is_mapped(top):
        raise CheckFailed("%s: expected %s still shown" % (what, describe(top)))
    below = [w for w in others if order.index(w) > order.index(top)]
    if below:
        raise CheckFailed("%s: expected 0x%x above %s; bottom to top: %s"
                          % (what, top, ", ".join(describe(w) for w in below), ["0x%x" % w for w in order]))


# ---------------------------------------------------------------- MainWindow

def check_main_window(game, run_):
    """MainWindow maps directly, client 564 x 500, its frame centred 15 px above the screen's centre; no maximise."""
    find_main(game)
    seen = check_main_geometry(game)
    run_.figure("main frame top-left", seen["frame_top_left"])
    run_.figure("main frame extents l,r,t,b", seen["extents"])
    actions = _actions(game.main)
    run_.figure("main allowed actions", actions if actions is not None else "not published")
    shot = screenshot("wm-%s-main" % run_.desk.name, "MainWindow under %s" % run_.desk.name)
    buttons = caption_buttons(shot, game.main)
    run_.figure("main caption buttons drawn", buttons)
    policy = run_.desk.main_buttons_policy
    if policy and buttons == policy[0] and buttons != run_.desk.buttons[0]:
        # Drawn all the same: then maximise must at least be refused, by the window manager and the game.
        if actions is None:
            raise CheckFailed("expected %s to publish MainWindow's allowed actions" % run_.desk.name)
        run_.policy("%d buttons drawn in MainWindow's caption, not %d (minimise and close): %s"
                    % (buttons, run_.desk.buttons[0], policy[1]))
        request_maximise(game.main)
        time.sleep(1.5)
        settled = wait_for(lambda: (win_geometry(game.main) or (0, 0, 0, 0))[2:4] == (CLIENT_W, CLIENT_H), 3, 0.2)
        g = win_geometry(game.main)
        run_.figure("main client after a maximise request", "%dx%d" % (g[2], g[3]) if g else "gone")
        if not settled:
            raise CheckFailed("expected MainWindow's client to stay %dx%d after a maximise request" % (CLIENT_W, CLIENT_H))
    elif run_.desk.buttons and buttons != run_.desk.buttons[0]:
        raise CheckFailed("expected %d buttons in MainWindow's caption (minimise and close) under %s; %d are drawn"
                          % (run_.desk.buttons[0], run_.desk.name, buttons))
    if actions is not None:
        extra = [a for a in actions if a.startswith("MAXIMIZE") or a == "RESIZE"]
        if extra:
            raise CheckFailed("expected MainWindow neither resizable nor maximisable; %s allows %s"
                              % (run_.desk.name, ", ".join(extra)))


def check_resize_requests(game, run_):
    """A resize request from another program (800 x 700, 300 x 200) or a maximise leaves the client 564 x 500."""
    sizes, wrong = {}, []
    for label, request in (("800x700", lambda: run(["xdotool", "windowsize", str(game.main), "800", "700"])),
                           ("300x200", lambda: run(["xdotool", "windowsize", str(game.main), "300", "200"])),
                           ("maximise", lambda: request_maximise(game.main))):
        request()
        time.sleep(1.5)
        game.alive()
        settled = wait_for(lambda: (win_geometry(game.main) or (0, 0, 0, 0))[2:4] == (CLIENT_W, CLIENT_H), 3, 0.2)
        g = win_geometry(game.main)
        sizes[label] = "%dx%d" % (g[2], g[3]) if g else "gone"
        if not settled:
            wrong.append(label)
    run_.figure("client after resize requests", sizes)
    screenshot("wm-%s-after-resize" % run_.desk.name, "MainWindow after the resize and maximise requests")
    if wrong:
        raise CheckFailed("expected MainWindow's client to stay (or come back to) %dx%d after each request; got %s"
                          % (CLIENT_W, CLIENT_H, ", ".join("%s -> %s" % (w, sizes[w]) for w in wrong)))


# ---------------------------------------------------------------- menus and boxes

def _visible_windows():
    rc, out = run(["xdotool", "search", "--onlyvisible", "--name", ""])
    return {int(v) for v in out.split()} if rc == 0 else set()


def cancel_selection(game, n):
    """Right-clicks square n: cancels its selection, or opens the menu (no selection), which Esc closes."""
    before = _visible_windows()
    click(*game.square_centre(n), button=3)
    time.sleep(0.7)
    if [w for w in _visible_windows() - before if (win_geometry(w) or (0, 0, 0, 0))[3] > 100]:
        key("Escape")
        time.sleep(0.3)


def check_popup_menu(game, run_):
    """A right-click on the board opens the popup menu at the pointer, above MainWindow; Esc closes it."""
    before = _visible_windows()
    x, y = game.square_centre(50)
    click(x, y, button=3)
    def menu():
        game.alive()
        new = [w for w in _visible_windows() - before
               if (win_geometry(w) or (0, 0, 0, 0))[3] > 100 and (win_geometry(w) or (0, 0, 0, 0))[2] > 60]
        return new[0] if new else None
    wid = wait_for(menu, 5, 0.2)
    if not wid:
        raise CheckFailed("after a right-click on the board expected the popup menu within 5 s")
    g = win_geometry(wid)
    offset = (g[0] - x, g[1] - y)
    run_.figure("popup menu offset from the pointer", offset)
    screenshot("wm-%s-popup" % run_.desk.name, "the popup menu after a right-click on square 50")
    if abs(offset[0] - 3) > 1 or abs(offset[1] - 3) > 1:
        key("Escape")
        raise CheckFailed("expected the popup menu's top-left 3 px right of and below the pointer; it is off by %s"
                          % (offset,))
    above(wid, [game.main], "the popup menu")
    key("Escape")
    if not wait_for(lambda: not is_mapped(wid), 5):
        raise CheckFailed("Esc did not close the popup menu %s" % describe(wid))


def check_box_above_after_board_click(game, run_):
    """The rules box (规则...) stays above MainWindow after a click on the board below it."""
    choose_from_menu(game, 3)   # a fresh game: 终止清算 is disabled, 规则... is the third item, after 提示...
    rules = new_window(game, {game.main}, 5, "the rules box after 规则...")
    title = shown_title(rules)
    run_.figure("message box title as shown", repr(title))
    click(*game.square_centre(95))     # below the box, which is centred on MainWindow
    time.sleep(1.0)
    try:
        above(rules, [game.main], "the rules box after a click on square 95")
        if not blank(title):
            raise CheckFailed("expected the rules box's title blank; it is %r" % title)
    finally:
        screenshot("%s-rules-on-top" % run_.shots, "the rules box after a click on square 95")
        close_box(game, rules)
        cancel_selection(game, 95)


def check_question_above_control(game, run_):
    """A replay's question stays above MainWindow and the control window after clicks on both."""
    Clipboard.put("5,101\r\n")
    click(*game.client(*STEPS_BOX))
    time.sleep(0.3)
    key("ctrl+b")
    ctl = new_window(game, {game.main}, 10, "the control window after Ctrl+B")
    question = new_window(game, {game.main, ctl}, 10, "the out-of-range question")
    try:
        f = frame_rect(ctl)
        g = win_geometry(ctl)
        click((f[0] + f[2]) // 2, (f[1] + g[1]) // 2 if g[1] > f[1] else g[1] + 4)   # its caption
        time.sleep(0.5)
        click(*game.square_centre(95))
        time.sleep(1.0)
        above(question, [game.main, ctl], "the question after clicks on the control window and square 95")
        title = shown_title(question)
        run_.figure("question title as shown beside the control window", repr(title))
        if not blank(title):
            raise CheckFailed("expected the question's title blank while the control window is open; it is shown "
                              "as %r" % title)
    finally:
        screenshot("%s-question-on-top" % run_.shots, "the replay's question after clicks on the control "
                                                             "window and a square")
        close_box(game, question, "Escape")   # No: the replay ends, nothing was removed
        if not wait_for(lambda: not is_mapped(ctl), 10):
            raise CheckFailed("after answering No expected the control window to go; it is %s" % describe(ctl))
        cancel_selection(game, 95)


def check_boxes_on_top(game):
    """8: a message box stays above MainWindow and the control window whatever is clicked."""
    run_ = Run(desktops.DESKTOPS["openbox"])
    run_.shots = "8"
    start_new_game(game)
    check_box_above_after_board_click(game, run_)
    check_question_above_control(game, run_)


# ---------------------------------------------------------------- the tray

def _settled_frame(wid, timeout=4.0):
    """The frame's rectangle once it has stayed the same for a second (the window manager may place late)."""
    seen = {"rect": None, "since": 0.0}
    def steady():
        now, rect = time.monotonic(), frame_rect(wid)
        if rect != seen["rect"]:
            seen.update(rect=rect, since=now)
        return rect is not None and now - seen["since"] >= 1.0
    wait_for(steady, timeout, 0.2)
    return seen["rect"]


def check_tray_cycles(game, run_, cycles=5):
    """Five hide/show cycles from the tray icon leave MainWindow where it was, to the pixel."""
    desk = run_.desk
    if desk.tray is None:
        run_.figure("tray", "none: the game runs without one")
        return
    icon = wait_for(lambda: desktops.tray_icon(desk, game), 15, 0.3)
    if not icon:
        raise CheckFailed("expected the game's icon in the %s tray within 15 s" % desk.tray)
    run_.figure("tray icon at", icon)
    start = frame_rect(game.main)
    tops = []
    for i in range(cycles):
        click(*icon)
        if not wait_for(lambda: not is_mapped(game.main) and not [w for w in game.windows() if w == game.main], 5):
            raise CheckFailed("cycle %d: a left click on the tray icon did not hide MainWindow within 5 s" % (i + 1))
        time.sleep(0.7)   # beyond the double-click interval
        click(*icon)
        shown = wait_for(lambda: [w for w in game.windows()
                                  if (win_geometry(w) or (0, 0, 0, 0))[2:4] == (CLIENT_W, CLIENT_H)], 5)
        if not shown:
            raise CheckFailed("cycle %d: a second click on the tray icon did not show MainWindow within 5 s" % (i + 1))
        game.main = shown[0]
        f = _settled_frame(game.main)
        tops.append((f[0], f[1]) if f else None)
    run_.figure("frame top-left before / after each of %d hide-show cycles" % cycles, [start[:2]] + tops)
    drift = [(t[0] - start[0], t[1] - start[1]) for t in tops if t]
    if len(drift) != cycles or any(d != (0, 0) for d in drift):
        raise CheckFailed("expected MainWindow's frame to come back at %s after every cycle; drift per cycle %s"
                          % (start[:2], drift))


def _tray_menu_item(game, run_, shot, downs):
    """Right-click on the tray icon, then Down (downs times) and Return: the box that the chosen item opens."""
    icon = desktops.tray_icon(run_.desk, game)
    if not icon:
        raise CheckFailed("the tray icon is gone")
    before = _visible_windows()
    click(*icon, button=3)
    def menu():
        game.alive()
        new = [w for w in _visible_windows() - before if (win_geometry(w) or (0, 0, 0, 0))[3] > 100]
        return new[0] if new else None
    wid = wait_for(menu, 5, 0.2)
    if shot:
        screenshot("wm-%s-tray-menu" % run_.desk.name, "after a right-click on the tray icon")
    if not wid:
        key("Escape")
        raise CheckFailed("after a right-click on the tray icon expected a menu within 5 s")
    key(*(["Down"] * downs + ["Return"]))
    try:
        return new_window(game, {game.main}, 5, "a box after the menu's enabled item %d" % downs)
    except CheckFailed:
        key("Escape")
        raise


def check_tray_menu(game, run_):
    """A right-click on the tray icon opens the game's menu with its enabled states: on a fresh board
    the third enabled item is 规则... (after 新游戏 and 提示...); after a first click the second is 终止清算."""
    if run_.desk.tray is None:
        return
    start_new_game(game)
    rules = _tray_menu_item(game, run_, True, 3)
    rules_size = (win_geometry(rules) or (0, 0, 0, 0))[2:4]
    close_box(game, rules)
    click(*game.square_centre(1))   # the game's clock starts: 终止清算 is enabled
    time.sleep(0.5)
    report = _tray_menu_item(game, run_, False, 2)
    report_size = (win_geometry(report) or (0, 0, 0, 0))[2:4]
    run_.figure("tray menu boxes: rules, then report (client sizes)", (rules_size, report_size))
    close_box(game, report)
    if report_size == rules_size:
        raise CheckFailed("after a first click expected 终止清算 enabled in the tray's menu (its second item the "
                          "score report); the same box as before (%dx%d) showed" % rules_size)
    if not wait_for(lambda: game.title() == e2e.TITLE, 5):
        raise CheckFailed("after the report expected a new game (the title back); it is %r" % game.title())


# ---------------------------------------------------------------- the control window

def check_control_window(game, run_):
    """The control window: centred on MainWindow's bottom edge, a caption, close and move only, in front."""
    start_new_game(game)
    ctl = run_.ctl = start_replay(game, set())
    # Once the window manager has framed and placed it (the client moves then), pause: the
    # replay waits for the checks below.
    last = {}
    def steady():
        now, before = frame_rect(ctl), last.get("rect")
        last["rect"] = now
        return now is not None and now == before
    wait_for(steady, 3, 0.3)
    click(*control_point(ctl, PAUSE_BUTTON))
    time.sleep(0.5)
    place = {}
    def placed():
        m, c = frame_rect(game.main), frame_rect(ctl)
        if not m or not c:
            return None
        place.update(dx=(c[0] + c[2]) / 2 - (m[0] + m[2]) / 2, dy=c[1] - m[3], main=m, ctl=c)
        return abs(place["dy"]) <= 2 and abs(place["dx"]) <= 4
    ok = wait_for(placed, 3, 0.2)
    run_.figure("control window frame offset from MainWindow's bottom centre (dx, dy)",
                (place.get("dx"), place.get("dy")))
    ext = frame_extents(ctl)
    run_.figure("control window frame extents l,r,t,b", ext)
    actions = _actions(ctl)
    run_.figure("control window allowed actions", actions if actions is not None else "not published")
    run_.figure("control window type", win_atoms(ctl, "_NET_WM_WINDOW_TYPE"))
    run_.figure("control window state", win_atoms(ctl, "_NET_WM_STATE"))
    shot = screenshot("wm-%s-control" % run_.desk.name, "the control window under %s" % run_.desk.name)
    problems = []
    c, g = frame_rect(ctl), win_geometry(ctl)
    if c and g and black_block(shot, (c[0], c[1], c[2], g[1])):
        problems.append("without an icon drawn in its caption (a black square shows there)")
    buttons = caption_buttons(shot, ctl)
    run_.figure("control window caption buttons drawn", buttons)
    if run_.desk.buttons and buttons != run_.desk.buttons[1]:
        problems.append("with %d button in its caption (close); %d are drawn" % (run_.desk.buttons[1], buttons))
    if not ok:
        problems.append("placed centred on MainWindow's bottom edge (got frame %s under MainWindow's frame %s)"
                        % (place.get("ctl"), place.get("main")))
    if not ext or ext[2] < 10:
        problems.append("a caption (frame extents l,r,t,b %s)" % (ext,))
    if actions is not None:
        if "MOVE" not in actions or "CLOSE" not in actions:
            problems.append("movable and closable (allowed %s)" % actions)
        extra = [a for a in actions if a.startswith("MAXIMIZE") or a in ("MINIMIZE", "RESIZE")]
        if extra:
            problems.append("without minimise, maximise, resize (allowed %s)" % actions)
    if problems:
        raise CheckFailed("expected the control window " + "; ".join(problems))


def _need_ctl(run_):
    if not run_.ctl or not is_mapped(run_.ctl):
        raise CheckFailed("no control window to check (the check that opens it failed)")
    return run_.ctl


def check_control_close_refused(game, run_):
    """A close request from the frame (_NET_CLOSE_WINDOW) leaves the control window open."""
    ctl = _need_ctl(run_)
    request_close(ctl)
    time.sleep(1.5)
    game.alive()
    if not is_mapped(ctl):
        raise CheckFailed("after a close request expected the control window to stay; it is %s" % describe(ctl))


def check_control_above_main(game, run_):
    """After a click on MainWindow (its steps box) the control window is still drawn above it."""
    ctl = _need_ctl(run_)
    click(*game.client(*STEPS_BOX))
    time.sleep(1.0)
    above(ctl, [game.main], "the control window after a click on MainWindow")


def check_control_moves(game, run_):
    """Dragged by its caption the control window follows the pointer and stays there."""
    ctl = _need_ctl(run_)
    f, g = frame_rect(ctl), win_geometry(ctl)
    grab_at = ((f[0] + f[2]) // 2, (f[1] + g[1]) // 2)
    drag(grab_at[0], grab_at[1], grab_at[0] - 150, grab_at[1] + 60)
    time.sleep(1.0)
    after = frame_rect(ctl)
    moved = (after[0] - f[0], after[1] - f[1]) if after else None
    run_.figure("control window moved by a caption drag of (-150, +60)", moved)
    if not moved or abs(moved[0] + 150) > 3 or abs(moved[1] - 60) > 3:
        raise CheckFailed("expected the control window to move by (-150, +60) when dragged by its caption at %s; "
                          "it moved by %s" % (grab_at, moved))
    time.sleep(1.0)
    if frame_rect(ctl) != after:
        raise CheckFailed("the control window moved back after the drag: %s" % describe(ctl))


def check_control_stop(game, run_):
    """Stop while paused: the report, then the control window goes."""
    ctl = _need_ctl(run_)
    click(*control_point(ctl, STOP_BUTTON))
    box = wait_for(lambda: [w for w in game.windows() if w not in (game.main, ctl)], 10)
    if box:
        close_box(game, box[0])
    if not wait_for(lambda: not is_mapped(ctl), 10):
        raise CheckFailed("after stop expected the control window to go; it is %s" % describe(ctl))


def check_escape_ends(game, run_):
    """Esc in MainWindow ends the program with exit code 0."""
    e2e.activate(game.main)
    key("Escape")
    wait_exit_code(game, 15, "Esc in MainWindow")
