#!/usr/bin/env python3
"""Every way out of the real game ends cleanly.

Usage: run-exit.py <path to tavmirquenda>

Without a display the game says so in one line and ends with 1. After a cue
has played (the audio device is open), losing the display ends it with Qt's
exit code 1, and SIGTERM, SIGINT and SIGHUP end it with 128 + the signal's
number, also while the first start's rules box waits; in every case without
a sanitizer report and with the settings file as it was. Uses the end-to-end suite's helpers. Exit code 0 when every check
passes, 1 when one fails, 77 when a needed tool is missing.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
import e2e  # noqa: E402  (the end-to-end harness; its functions read and write its globals)
CheckFailed, log = e2e.CheckFailed, e2e.log

TOOLS = ["Xvfb", "openbox", "xdotool", "xwininfo", "xprop"]
SETTINGS = "[General]\n%U7B2C%U4E00%U6B21%U542F%U52A8=假\n"   # first start done: no rules box


def settings_folder():
    config = tempfile.mkdtemp(prefix="config-", dir=e2e.TMP)
    os.makedirs(os.path.join(config, "Tavmir软件"))
    with open(settings_file(config), "w", encoding="utf-8") as f:
        f.write(SETTINGS)
    return config


def settings_file(config):
    return os.path.join(config, "Tavmir软件", "TavmirQuenda.conf")


def start_x():
    """Xvfb (a display we may take away) with openbox; no tray is needed here."""
    xvfb = e2e.start_xvfb()
    env = dict(e2e.x_env(), XDG_CONFIG_HOME=os.path.join(e2e.TMP, "openbox"))
    e2e.spawn(["openbox"], env=env)
    e2e.wait_for(lambda: "window id" in e2e.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"])[1], 20)
    return xvfb


def check_no_display(exe):
    """Without a display (none set, or a dead X server): one line on stderr, exit code 1."""
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    env["ASAN_OPTIONS"] = "detect_leaks=0"
    unused = next(n for n in range(200, 300) if not os.path.exists("/tmp/.X11-unix/X%d" % n))
    for what, extra in (("DISPLAY unset", {}), ("dead X server", {"DISPLAY": ":%d" % unused})):
        r = subprocess.run([exe], env=dict(env, **extra), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           timeout=60)
        lines = r.stderr.decode("utf-8", "replace").splitlines()
        log("    %s: exit code %d, stderr %r" % (what, r.returncode, lines))
        if r.returncode != 1 or len(lines) != 1 or "no display available" not in lines[0]:
            raise CheckFailed("%s: expected exit code 1 and one line saying no display is available" % what)


def played_a_cue(exe, tag):
    """The game with its window mapped and a square clicked (its cue opens the audio device)."""
    config = settings_folder()
    game = e2e.Game(exe, config, tag)
    e2e.find_main(game)
    e2e.click(*game.square_centre(1))
    e2e.click(*game.square_centre(1), button=3)   # cancels the selection again, a second cue
    time.sleep(1.0)
    game.alive()
    return game, config


def ended_cleanly(game, config, expected, what):
    rc = game.wait_exit(30)
    if rc is None:
        raise CheckFailed("%s: the game is still running 30 s later" % what)
    reports = game.sanitizer_reports()
    if rc != expected or reports:
        raise CheckFailed("%s: expected exit code %d and no sanitizer report; got %d\n%s"
                          % (what, expected, rc, game.log_tail()))
    with open(settings_file(config), encoding="utf-8") as f:
        if f.read() != SETTINGS:
            raise CheckFailed("%s: the settings file changed" % what)
    log("    %s: exit code %d, no sanitizer report, settings intact" % (what, rc))


def check_signal_in_rules_box(exe):
    """A first start: SIGTERM while the rules box waits, before the event loop runs."""
    game = e2e.Game(exe, tempfile.mkdtemp(prefix="config-", dir=e2e.TMP), "rules-box")
    if not e2e.wait_for(lambda: game.alive() or game.windows(), 40):
        raise CheckFailed("the rules box did not map within 40 s")
    os.kill(game.pid, signal.SIGTERM)
    rc = game.wait_exit(30)
    if rc != 128 + signal.SIGTERM or game.sanitizer_reports():
        raise CheckFailed("SIGTERM in the rules box: expected exit code 143 and no sanitizer report; got %s\n%s"
                          % (rc, game.log_tail()))
    log("    SIGTERM in the rules box: exit code %d, no sanitizer report" % rc)


def check_display_lost(exe, xvfb):
    game, config = played_a_cue(exe, "display-lost")
    e2e.stop(xvfb)
    ended_cleanly(game, config, 1, "display lost")


def check_signals(exe):
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        game, config = played_a_cue(exe, sig.name.lower())
        os.kill(game.pid, sig)
        ended_cleanly(game, config, 128 + sig, sig.name)


def main():
    if len(sys.argv) != 2:
        log("usage: %s <tavmirquenda executable>" % sys.argv[0])
        return 2
    exe = os.path.abspath(sys.argv[1])
    e2e.TMP = tempfile.mkdtemp(prefix="tq-exit-")
    results = []
    try:
        e2e.run_check(results, "no display", check_no_display, exe)
        missing = [t for t in TOOLS if not shutil.which(t)]
        if missing:
            log("SKIP: the display checks need %s (install them with scripts/setup)" % ", ".join(missing))
            return e2e.SKIP if all(ok for _, ok in results) else 1
        xvfb = start_x()
        e2e.run_check(results, "signals after a cue", check_signals, exe)
        e2e.run_check(results, "signal while the first start's rules box waits", check_signal_in_rules_box, exe)
        e2e.run_check(results, "display lost after a cue", check_display_lost, exe, xvfb)
    except CheckFailed as e:
        log("FAIL: %s" % e)
        results.append(("setup", False))
    finally:
        e2e.cleanup()
    return 0 if results and all(ok for _, ok in results) else 1


if __name__ == "__main__":
    sys.exit(main())
