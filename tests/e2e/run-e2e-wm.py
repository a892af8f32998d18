#!/usr/bin/env python3
"""The window-manager matrix: the checks that depend on the window manager, under each desktop.

Usage: run-e2e-wm.py <path to tavmirquenda> [--only=CHECK,...] [desktop ...]

One game start per desktop (openbox, xfwm4, metacity, mutter, kwin, i3, icewm,
fluxbox; see desktops.py), many checks per start; then weston with XWayland:
the game picks X11 by itself and plays a move. A desktop that cannot start
fails loudly. Prints the figures measured under each desktop as a table and
writes them to e2e-wm-figures.json. Exit code 0 when every check passes, 1
when one fails, 77 when a needed tool is missing.
"""
import json
import os
import re
import shutil
import signal
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktops  # noqa: E402
import e2e  # noqa: E402
import weston  # noqa: E402
import wm_checks as wm  # noqa: E402
from e2e import CheckFailed, log, run_check  # noqa: E402

SETTINGS = "[General]\n%U7B2C%U4E00%U6B21%U542F%U52A8=假\n"   # first start done: no rules box

CHECKS = [
    ("main (MainWindow maps centred, client 564x500, no maximise or resize)", wm.check_main_window),
    ("popup (right-click: the menu at the pointer, above MainWindow)", wm.check_popup_menu),
    ("box-above (the rules box stays above MainWindow after a click on the board)",
     wm.check_box_above_after_board_click),
    ("tray-cycles (5 hide/show cycles from the tray: no drift)", wm.check_tray_cycles),
    ("tray-menu (right-click on the tray icon: the game's menu and its enabled states act)", wm.check_tray_menu),
    ("control (control window: centred below MainWindow, caption, close and move only)", wm.check_control_window),
    ("control-close (a close request is refused)", wm.check_control_close_refused),
    ("control-above (above MainWindow after a click on MainWindow)", wm.check_control_above_main),
    ("control-move (dragged by its caption, it stays where dropped)", wm.check_control_moves),
    ("control-stop (stop while paused ends the replay)", wm.check_control_stop),
    ("question-above (a replay question stays above the control window and MainWindow)",
     wm.check_question_above_control),
    ("resize (resize and maximise requests leave 564x500)", wm.check_resize_requests),
    ("esc (Esc ends the program with 0)", wm.check_escape_ends),
]


def settings_folder():
    config = tempfile.mkdtemp(prefix="config-", dir=e2e.TMP)
    os.makedirs(os.path.join(config, "Tavmir软件"))
    with open(os.path.join(config, "Tavmir软件", "TavmirQuenda.conf"), "w", encoding="utf-8") as f:
        f.write(SETTINGS)
    return config


def run_desktop(exe, desk, results, figures, only):
    log("=== %s" % desk.name)
    run_ = wm.Run(desk)
    figures[desk.name] = run_.figures
    own = []
    try:
        try:
            desktops.start(desk)
        except CheckFailed as e:
            log("    FAIL: %s" % e)
            results.append(("%s: start" % desk.name, False))
            return
        game = e2e.Game(exe, settings_folder(), desk.name, desktops.game_env(desk))
        checks = [(label, fn) for label, fn in CHECKS
                  if not only or label.split()[0] in only or fn is wm.check_main_window]
        for i, (label, fn) in enumerate(checks):
            ok = run_check(own, "%s: %s" % (desk.name, label), fn, game, run_)
            if not ok and (game.proc.poll() is not None or game.main is None):
                if game.proc.poll() is not None:
                    log("    the game ended with exit code %s\n%s" % (game.proc.returncode, game.log_tail()))
                for later, _ in checks[i + 1:]:
                    own.append(("%s: %s (not reached)" % (desk.name, later.split()[0]), False))
                break
        game.end()
    finally:
        results.extend(own)
        e2e.stop_all()


def main():
    if len(sys.argv) < 2:
        log("usage: %s <tavmirquenda executable> [desktop ...]" % sys.argv[0])
        return 2
    exe = os.path.abspath(sys.argv[1])
    only = set()   # for trying one check: MainWindow's check always runs, it finds the window
    for arg in [a for a in sys.argv[2:] if a.startswith("--only=")]:
        only |= set(arg[len("--only="):].split(","))
    names = [a for a in sys.argv[2:] if not a.startswith("--")] or list(desktops.DESKTOPS) + ["weston"]
    unknown = [n for n in names if n != "weston" and n not in desktops.DESKTOPS]
    if unknown:
        log("unknown desktops %s; known: %s weston" % (unknown, " ".join(desktops.DESKTOPS)))
        return 2
    # Without the X tools nothing can run (skipped, as the other suites); a missing window
    # manager fails its desktop.
    missing = sorted(t for t in e2e.TOOLS if not shutil.which(t))
    if missing:
        log("SKIP: the window-manager matrix needs %s (install them with scripts/setup)" % ", ".join(missing))
        return e2e.SKIP

    began = time.monotonic()
    e2e.TMP = tempfile.mkdtemp(prefix="tq-e2e-wm-")
    # Screenshots, the game's output and the figures go to wm/ beside the single-start suite's.
    e2e.WORKDIR = os.path.join(os.getcwd(), "wm")
    os.makedirs(e2e.WORKDIR, exist_ok=True)
    for stale in os.listdir(e2e.WORKDIR):
        if re.fullmatch(r"e2e-.*\.(png|log|json)", stale):
            os.remove(os.path.join(e2e.WORKDIR, stale))
    results, figures = [], {}
    try:
        for name in names:
            if name == "weston":
                figures["weston"] = {}
                weston.run_weston(exe, settings_folder(), results, figures["weston"])
            else:
                run_desktop(exe, desktops.DESKTOPS[name], results, figures, only)
    finally:
        e2e.cleanup()

    with open(os.path.join(e2e.WORKDIR, "e2e-wm-figures.json"), "w", encoding="utf-8") as f:
        json.dump(figures, f, ensure_ascii=False, indent=1, default=str)
    log("=== figures")
    for desk, values in figures.items():
        log("  %s" % desk)
        for name, value in values.items():
            log("    %-75s %s" % (name, value))
    if wm.POLICY_NOTES:
        log("=== window-manager policy (not the game's to change)")
        for note in wm.POLICY_NOTES:
            log("  POLICY  %s" % note)
    log("=== summary (%.0f s)" % (time.monotonic() - began))
    for label, ok in results:
        log("  %s  %s" % ("PASS" if ok else "FAIL", label))
    passed = sum(1 for _, ok in results if ok)
    log("%d passed, %d failed" % (passed, len(results) - passed))
    return 0 if results and all(ok for _, ok in results) else 1


def _on_signal(signum, frame):
    raise SystemExit(128 + signum)


if __name__ == "__main__":
    for s in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(s, _on_signal)
    sys.exit(main())
