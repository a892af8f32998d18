"""End-to-end checks of 提示... and 从当前局面演示获胜 in the real game.

Each check takes the running game (run-e2e.py's Game, MainWindow found) and
leaves it on a new board with only MainWindow mapped. The harness's helpers
are those of the running run-e2e.py, or of run-e2e.py loaded as a module when
these checks are driven from elsewhere.
"""
import os
import re
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
HINT_TITLE = re.compile(r"^提示：对调 (\d\d+) 和 (\d\d+)（再走 (\d+) 步可以获胜）$")
LOST_START = "这局已无法获胜：100 已被消去"
UNDECIDED = "没有找到获胜的走法，也没能证明已无法获胜"
# The engine has a 1 s budget; a sanitizer build under load can run out of it
# and answer "undecided", after which the next request searches another way.
TRIES = 3
# The built-in solution's first twenty lines: the player's moves before the
# finishing demonstration.
PLAYER_MOVES = [(1, 91)] + [(91, n) for n in range(11, 21)] + [(91, 12)] + [(91, n) for n in range(21, 29)]


sys.path.insert(0, HERE)
import e2e as E  # noqa: E402  (the harness beside this file)


def in_line(a, b):
    """Squares a and b, each on its starting cell, share a row or a column."""
    return (a - 1) % 10 == (b - 1) % 10 or (a - 1) // 10 == (b - 1) // 10


def box_text(game, box):
    """The message box's text, selected and copied as a player would: a click into it, Ctrl+A, Ctrl+C."""
    E.Clipboard.put("-")
    g = E.win_geometry(box)
    if not g:
        raise E.CheckFailed("the message box 0x%x is gone" % box)
    E.activate(box)
    E.click(g[0] + 80, g[1] + 22)     # the first line of the text, right of the icon
    time.sleep(0.3)
    E.key("ctrl+a")
    E.key("ctrl+c")
    text = E.wait_for(lambda: (lambda t: t if t and t != "-" else None)(
        E.run(["xclip", "-o", "-selection", "clipboard"], timeout=3)[1]), 3, 0.1)
    return text or ""


def open_menu(game):
    """Right-clicks square 50's cell; the popup gets a full second to open on a loaded machine."""
    E.click(*game.square_centre(50), button=3)
    time.sleep(1.0)


def choose(game, downs):
    open_menu(game)
    E.key(*(["Down"] * downs + ["Return"]))


def new_board(game):
    """新游戏, confirmed: a full board (as the harness's start_new_game, with the popup's second and one more try)."""
    for _ in range(2):
        choose(game, 1)
        box = E.wait_for(lambda: next(iter(w for w in game.windows() if w != game.main), None), 5)
        if box:
            E.close_box(game, box)
            break
    else:
        raise E.CheckFailed("expected the new-game question after 新游戏 (asked twice)")
    if not E.wait_for(lambda: all(E.has_tile(E.cell_stats(E.grab(), game, n)) for n in (14, 92, 100)), 5, 0.3):
        raise E.CheckFailed("after confirming 新游戏 expected a full board")


def nothing_happened(game):
    """Still no answer: the keys went nowhere (the popup was late), or the engine ran out of its budget."""
    return game.title() in (E.TITLE, UNDECIDED) and not [w for w in game.windows() if w != game.main]


def check_hint_new_board(game):
    """H1: 提示... on a new board marks two squares in one line and names them in the title."""
    new_board(game)            # 终止清算 disabled: 提示... is the second item
    titles = []
    def hinted():
        game.alive()
        t = game.title()
        if not titles or titles[-1] != t:
            titles.append(t)
        return HINT_TITLE.match(t or "")
    for _ in range(TRIES):
        choose(game, 2)
        asked = time.monotonic()
        m = E.wait_for(hinted, 5, 0.02)
        if m or not nothing_happened(game):
            break
        E.log("    no answer (title %r); asking again" % game.title())
    if not m:
        raise E.CheckFailed("after 提示... expected the title %r within 5 s; titles seen: %s"
                            % ("提示：对调 A 和 B（再走 N 步可以获胜）", titles))
    answered = time.monotonic() - asked
    a, b = int(m.group(1)), int(m.group(2))
    E.log("    title %r %.2f s after the command" % (m.group(0), answered))
    if not in_line(a, b):
        raise E.CheckFailed("the hint %s names %d and %d, which share neither row nor column" % (m.group(0), a, b))
    # Both marked in the selected look (blue) at once, no other square.
    seen = {}
    def marked():
        shot = E.grab()
        blue = [n for n in range(1, 101) if E.cell_stats(shot, game, n)["blue"] > 100]
        seen.update(shot=shot, blue=blue)
        return sorted(blue) == sorted((a, b))
    if not E.wait_for(marked, 2, 0.05):
        raise E.CheckFailed("expected squares %d and %d (alone) in the selected look while the hint shows; "
                            "squares seen in it: %s" % (a, b, seen.get("blue")))
    E.save(seen["shot"], "h1-hint", "提示... on a new board: %02d and %02d marked, the title names them" % (a, b))
    def back():
        shot = E.grab()
        return all(E.cell_stats(shot, game, n)["blue"] == 0 and E.has_tile(E.cell_stats(shot, game, n))
                   for n in (a, b))
    if not E.wait_for(back, 3, 0.1):
        raise E.CheckFailed("after the hint's blink expected %d and %d back in the normal look" % (a, b))


def check_lost_box(game):
    """H2: after 10,90 ("100" gone) the lost box gives the reason; 是 settles: the report, then a new game."""
    new_board(game)
    E.swap(game, 10, 90, 10, 90, 100)
    for _ in range(TRIES):
        choose(game, 3)               # 终止清算 enabled now: 提示... is the third item
        box = E.wait_for(lambda: next(iter(w for w in game.windows() if w != game.main), None), 10)
        if box or not nothing_happened(game):
            break
        E.log("    no answer (title %r); asking again" % game.title())
    if not box:
        raise E.CheckFailed("expected the lost box after 提示... on a board without 100 within 10 s")
    time.sleep(0.5)
    E.screenshot("h2-lost-box", "提示... after 10,90: the lost box")
    text = box_text(game, box)
    E.log("    the box says: %r" % text)
    if LOST_START not in text or "要终止清算吗？" not in text:
        raise E.CheckFailed("expected the lost box to read %r ... %r; it reads %r"
                            % (LOST_START, "要终止清算吗？", text))
    E.close_box(game, box, "Return")  # 是
    report = E.new_window(game, {game.main, box}, 10, "the score report after 是")
    time.sleep(0.5)
    E.screenshot("h2-report", "是 in the lost box: the score report")
    text = box_text(game, report)
    if "总共走了 1 步" not in text:
        raise E.CheckFailed("expected the report of the one move; the box reads %r" % text)
    E.close_box(game, report)
    if not E.wait_for(lambda: E.has_tile(E.cell_stats(E.grab(), game, 100)), 5, 0.3):
        raise E.CheckFailed("after the report expected a new board (square 100's tile back)")


def play_as_player(game, moves):
    """Clicks each move's squares where they stand now, waiting for every move to resolve."""
    cell = {n: n - 1 for n in range(1, 101)}
    for a, b in moves:
        for n in (a, b):
            E.click(*game.client(50 * (cell[n] % 10) + 25, 50 * (cell[n] // 10) + 25))
            time.sleep(0.15)
        start = "%02d + %02d = " % (a, b)
        if not E.wait_for(lambda: (game.title() or "").startswith(start), 6, 0.05):
            raise E.CheckFailed("after clicking %02d then %02d expected a title starting %r; it is %r"
                                % (a, b, start, game.title()))
        cell[a], cell[b] = cell[b], cell[a]
        r = a + b - 100 if a + b > 100 else a + b
        if r in cell:
            gone = cell.pop(r) + 1
            # The flash puts the title back between its cycles too: only the
            # emptied cell says the move is over and the next click counts.
            if not E.wait_for(lambda: game.title() == E.TITLE and E.is_empty(E.cell_stats(E.grab(), game, gone)),
                              8, 0.1):
                raise E.CheckFailed("after %s expected square %d's cell empty and the title back; the title is %r"
                                    % (start, r, game.title()))
        time.sleep(0.1)


def check_finish_demo(game):
    """H3: after 20 player moves 从当前局面演示获胜 plays on to a win; the report counts all the moves."""
    new_board(game)
    began = time.monotonic()
    play_as_player(game, PLAYER_MOVES)
    E.log("    20 player moves in %.0f s" % (time.monotonic() - began))
    def started():
        game.alive()
        new = [w for w in game.windows() if w != game.main]
        return new[0] if new else None
    for _ in range(TRIES):
        open_menu(game)
        E.key(*(["Down"] * 9 + ["Right"]))  # 成功走法 (终止清算 enabled), its first item
        time.sleep(0.4)
        E.key("Down", "Down", "Return")     # 从当前局面演示获胜, after the designed items
        ctl = E.wait_for(started, 10)
        if ctl or not nothing_happened(game):
            break
        E.log("    no answer (title %r); asking again" % game.title())
    if not ctl:
        raise E.CheckFailed("expected the control window after 从当前局面演示获胜 within 10 s; title %r, windows of "
                            "the game: %s" % (game.title(), ", ".join(E.describe(w) for w in game.windows())))
    time.sleep(3)
    E.screenshot("h3-finishing", "从当前局面演示获胜 under way, the control window below MainWindow")
    def report():
        game.alive()
        others = [w for w in game.windows() if w not in (game.main, ctl)]
        return others[0] if others else None
    box = E.wait_for(report, 400, 0.5)
    if not box:
        raise E.CheckFailed("expected the score report of the finished game within 400 s")
    time.sleep(0.5)
    E.screenshot("h3-report", "从当前局面演示获胜 won: the score report")
    text = box_text(game, box)
    E.log("    report: %r (%.0f s after the player's moves)" % (text, time.monotonic() - began))
    m = re.search(r"总共走了 (\d+) 步，其中消掉方格的有 99 步", text)
    if not m or int(m.group(1)) < 99 or "您已消去全部方格" not in text:
        raise E.CheckFailed("expected the victory report counting 99 removing moves of the player's and the "
                            "demonstration's together; it reads %r" % text)
    E.close_box(game, box)
    if not E.wait_for(lambda: not E.is_mapped(ctl), 10):
        raise E.CheckFailed("after the report expected the control window to go")


# (label, check) pairs for run-e2e.py's list of checks on the second start.
STEPS = [
    ("H1 (提示... on a new board: two squares in one line marked, the title names them)", check_hint_new_board),
    ("H2 (提示... after 10,90: the lost box quotes the reason, 是 settles)", check_lost_box),
    ("H3 (从当前局面演示获胜 after 20 player moves wins, the report counts them all)", check_finish_demo),
]
