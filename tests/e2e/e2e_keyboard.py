"""End-to-end checks of playing from the keyboard, on the running game of the
end-to-end suite (run-e2e.py calls them with its Game).

A new game, then: Tab from the steps box to the board shows the focus mark on
01; Space, nine Downs and Space play 01,91 and remove 92; a refused pair; a
selection cancelled with Backspace; Shift+F10 opens the menu, Esc closes only
the menu. The focus goes back to the steps box at the end.
"""
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))


sys.path.insert(0, HERE)
import e2e as h  # noqa: E402  (the harness beside this file)


CheckFailed, log = h.CheckFailed, h.log


def mark_pixels(shot, game, cell):
    """Near-black pixels on the focus mark's ring (4 to 6 px inside the cell)."""
    x0, y0 = game.client(50 * (cell % 10), 50 * (cell // 10))
    black = 0
    for i in range(6, 44):
        for x, y in ((i, 4), (i, 5), (4, i), (5, i), (i, 44), (44, i)):
            r, g, b = shot.pixel(x0 + x, y0 + y)
            if r < 60 and g < 60 and b < 60:
                black += 1
    return black


def cell_of(n):
    return n - 1


def expect_mark(game, cell, what):
    last = {}

    def marked():
        shot = h.grab()
        last["shot"], last["here"] = shot, mark_pixels(shot, game, cell)
        last["others"] = {c: mark_pixels(shot, game, c) for c in range(100) if c != cell and c % 7 == cell % 7}
        return last["here"] > 40 and all(v == 0 for v in last["others"].values())
    if not h.wait_for(marked, 4, 0.2):
        raise CheckFailed("%s: expected the focus mark (a black and white dashed ring) on cell %d only; black ring "
                          "pixels there %s, elsewhere %s" % (what, cell, last.get("here"),
                                                              {c: v for c, v in last.get("others", {}).items() if v}))
    return last["shot"]


def press(*names, pause=0.25):
    for name in names:
        h.key(name)
        time.sleep(pause)


def popups(game):
    """Visible windows of the game that the window manager does not manage (popup menus)."""
    rc, out = h.run(["xdotool", "search", "--onlyvisible", "--pid", str(game.pid)])
    managed = set(game.windows())
    found = set()
    for wid in (int(v) for v in out.split()) if rc == 0 else ():
        g = h.win_geometry(wid)
        if wid not in managed and g and g[4] and g[2] > 60 and g[3] > 100:
            found.add(wid)
    return found


def check_keyboard_play(game):
    """9: Tab to the board; arrows and Space play 01,91; a refused pair; Backspace cancels;
    Shift+F10 opens the menu and Esc closes only the menu."""
    h.start_new_game(game)
    h.click(*game.client(*h.STEPS_BOX))
    time.sleep(0.3)
    press("Tab")
    shot = expect_mark(game, cell_of(1), "after Tab from the steps box")
    h.save(shot, "9-cursor-on-01", "Tab: the board has the focus, the cursor's mark on 01 (yellow and white)")

    press("space")
    shot = expect_mark(game, cell_of(1), "after Space on 01")
    if h.cell_stats(shot, game, 1)["blue"] < 100:
        raise CheckFailed("after Space on 01 expected it in the selected look (blue); colours %s"
                          % h.cell_stats(shot, game, 1))
    h.save(shot, "9-cursor-on-selected", "Space: 01 selected (blue), the mark still on it")
    press(*["Down"] * 9)
    shot = expect_mark(game, cell_of(91), "after nine Downs")
    h.save(shot, "9-cursor-on-91", "nine Downs: the mark on 91, 01 still selected")
    press("space", pause=0)
    if not h.wait_for(lambda: game.title() == "01 + 91 = 92", 6, 0.05):
        raise CheckFailed("after Space on 91 expected the title %r within 6 s; it is %r" % ("01 + 91 = 92", game.title()))
    if not h.wait_for(lambda: game.title() == h.TITLE and h.is_empty(h.cell_stats(h.grab(), game, 92)), 8, 0.2):
        raise CheckFailed("after 01,91 from the keyboard expected square 92's cell empty and the title back")
    expect_mark(game, cell_of(91), "after the move (01 now stands in the cursor's cell)")
    log("    01,91 played with the keys: 92 removed")

    # A refused pair: 01 (now bottom left) and 12.
    press("space", *["Up"] * 8, "Right", "space", pause=0.2)
    if not h.wait_for(lambda: game.title() == h.REFUSED, 4, 0.05):
        raise CheckFailed("after Space on 01 and on 12 expected the refusal %r in the title; it is %r"
                          % (h.REFUSED, game.title()))
    log("    01 and 12 refused")

    # Backspace cancels the selection.
    press("space")
    if h.cell_stats(h.grab(), game, 12)["blue"] < 100:
        raise CheckFailed("after Space on 12 expected it selected (blue)")
    press("BackSpace")
    if not h.wait_for(lambda: h.cell_stats(h.grab(), game, 12)["blue"] == 0, 3, 0.2):
        raise CheckFailed("after Backspace expected 12 back in the normal look (no blue); colours %s"
                          % h.cell_stats(h.grab(), game, 12))
    log("    Backspace cancelled the selection of 12")

    # Shift+F10: the menu at the cursor's square; Esc closes the menu, not the game.
    before = popups(game)
    press("shift+F10", pause=0.6)
    menu = h.wait_for(lambda: popups(game) - before, 4, 0.2)
    if not menu:
        raise CheckFailed("after Shift+F10 on the board expected the popup menu")
    g = h.win_geometry(next(iter(menu)))
    sx, sy = game.client(50 * 1 + 25, 50 * 1 + 25)
    log("    Shift+F10: menu at %d,%d (the cursor's square 12 centred at %d,%d)" % (g[0], g[1], sx, sy))
    if abs(g[0] - sx) > 40 or abs(g[1] - sy) > 40:
        raise CheckFailed("expected the menu at the cursor's square (near %d,%d); it is at %d,%d" % (sx, sy, g[0], g[1]))
    h.screenshot("9-menu", "Shift+F10: the menu at the cursor's square")
    press("Escape", pause=0.6)
    if not h.wait_for(lambda: not (popups(game) - before), 3, 0.2):
        raise CheckFailed("after Esc expected the menu closed")
    time.sleep(0.5)
    game.alive()
    if not h.is_mapped(game.main):
        raise CheckFailed("Esc in the menu closed more than the menu: MainWindow is gone")
    log("    Esc closed the menu only; the game runs on")
    press("Tab")   # back to the steps box, as the later checks expect
