"""The desktops of the end-to-end tests: a window manager, its tray and its quirks.

Each Desktop says how to start it in a fresh Xvfb (with its own D-Bus session
and configuration folders) and where the game's tray icon is. start() fails
loudly (CheckFailed) when the window manager or its tray does not come up.
"""
import os
import re
import shutil
import subprocess
import time

import e2e
from e2e import CheckFailed, log, run, spawn, wait_for

# A tiling window manager: only a bar with a tray, dialogs and fixed-size windows float.
I3_CONFIG = """\
# i3 config file (v4)
font pango:DejaVu Sans 10
default_border normal
default_floating_border normal
focus_follows_mouse no
for_window [window_type="dialog"] floating enable
for_window [window_type="utility"] floating enable
bar {
    status_command true
    position top
}
"""

# One panel along the top with the tray only (the status tray hosts both
# StatusNotifierItems and XEmbed icons).
XFCE_PANEL = """\
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="32"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
"""

KWINRC = """\
[org.kde.kdecoration2]
library=org.kde.breeze
theme=Breeze

[Compositing]
Enabled=false
"""


class Desktop:
    """name; wm: the window manager's command; tray: "trayer" (an XEmbed panel beside the window manager),
    "xembed" (the window manager's own XEmbed tray), "sni" (a StatusNotifierItem host over D-Bus) or None;
    quirks: what the checks must know of it."""

    def __init__(self, name, wm, tray, quirks="", files=None, tray_cmd=None, buttons=None, wm_env=None,
                 main_buttons_policy=None):
        self.name, self.wm, self.tray, self.quirks = name, wm, tray, quirks
        # (count, why): buttons the window manager draws on MainWindow whatever its hints say
        self.main_buttons_policy = main_buttons_policy
        self.wm_env = wm_env or {}    # variables for the window manager's own process
        # Where the caption's buttons can be counted from a screenshot (separate glyphs on a plain
        # caption): how many MainWindow and the control window must show.
        self.buttons = buttons
        self.files = files or {}      # configuration files to write, relative to the desktop's HOME
        self.tray_cmd = tray_cmd      # the tray's own process, when it is not the window manager's
        self.env = None               # the desktop's environment once started
        self.bus = None               # the D-Bus session's address
        self.panel_before = None      # the tray host's pixels before the game started (StatusNotifierItems)

    def __repr__(self):
        return self.name


TRAYER = ["trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "32"]

DESKTOPS = {d.name: d for d in [
    Desktop("openbox", ["openbox"], "trayer", tray_cmd=TRAYER, buttons=(2, 1),
            quirks="draws the buttons its theme lists unless the window's hints rule them out",
            main_buttons_policy=(3, "openbox draws a title-bar button whenever a button between it and the "
                                    "label is present: with Debian's titleLayout NLIMC the (disabled) maximise "
                                    "button stands beside the minimise button, which no hint can remove without "
                                    "removing minimise too")),
    Desktop("xfwm4", ["xfwm4", "--compositor=off"], "sni", tray_cmd=["xfce4-panel", "--disable-wm-check"],
            files={".config/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml": XFCE_PANEL},
            quirks="xfce4-panel hosts the icon as a StatusNotifierItem over the session bus"),
    Desktop("metacity", ["metacity", "--replace"], "trayer", tray_cmd=TRAYER),
    Desktop("mutter", ["mutter", "--x11", "--replace"], None,
            quirks="no tray: GNOME shows none without an extension; the game must do without"),
    Desktop("kwin", ["kwin_x11", "--replace"], "trayer", tray_cmd=TRAYER, files={".config/kwinrc": KWINRC},
            wm_env={"QT_QPA_PLATFORM": "xcb"}, quirks="Breeze decoration, compositing off (no GL in Xvfb)"),
    Desktop("i3", ["i3", "-c", "{home}/.config/i3/config"], "xembed", files={".config/i3/config": I3_CONFIG},
            quirks="tiling: ignores keep-above; the tray is i3bar's"),
    Desktop("icewm", ["icewm"], "xembed", quirks="the tray is in icewm's task bar"),
    Desktop("fluxbox", ["fluxbox"], "xembed", quirks="the tray is in fluxbox's toolbar"),
]}


def tools(desk):
    """The programs a desktop needs."""
    return {desk.wm[0]} | ({desk.tray_cmd[0]} if desk.tray_cmd else set())


def _wm_running():
    return "window id" in run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"])[1]


def _tray_selection_owned():
    return _selection_owner("_NET_SYSTEM_TRAY_S0") != 0


def _selection_owner(name):
    with e2e._Xlib() as x:
        lib = e2e._Xlib.lib
        lib.XGetSelectionOwner.restype = e2e.ctypes.c_ulong
        lib.XGetSelectionOwner.argtypes = [e2e.ctypes.c_void_p, e2e.ctypes.c_ulong]
        return lib.XGetSelectionOwner(x.dpy, x.atom(name))


def _watcher_registered(desk):
    rc, out = _bus_call(desk, "NameHasOwner", "string:org.kde.StatusNotifierWatcher")
    return rc == 0 and "boolean true" in out


def _bus_call(desk, method, *args):
    env = dict(desk.env)
    try:
        r = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                            "/org/freedesktop/DBus", "org.freedesktop.DBus." + method] + list(args),
                           env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=5)
    except subprocess.TimeoutExpired:
        return 124, ""
    return r.returncode, r.stdout.decode("utf-8", "replace")


def start(desk):
    """A fresh Xvfb with the desktop's window manager and tray; fails loudly when one does not come up."""
    missing = sorted(t for t in tools(desk) | {"dbus-daemon", "dbus-send"} if not shutil.which(t))
    if missing:
        raise CheckFailed("%s: %s not installed (scripts/setup installs them)" % (desk.name, ", ".join(missing)))
    e2e.start_xvfb()
    home = os.path.join(e2e.TMP, "home-" + desk.name)
    for rel, text in desk.files.items():
        path = os.path.join(home, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)
    runtime = os.path.join(home, "runtime")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    env = e2e.x_env()
    for name in ("DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY", "SESSION_MANAGER", "QT_QPA_PLATFORM"):
        env.pop(name, None)
    env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_CACHE_HOME=os.path.join(home, ".cache"),
               XDG_DATA_HOME=os.path.join(home, ".local/share"), XDG_RUNTIME_DIR=runtime, NO_AT_BRIDGE="1")

    # A session bus of the desktop's own, as a desktop session has.
    with e2e.desktop_log("dbus-" + desk.name) as out:
        bus = spawn(["dbus-daemon", "--session", "--nofork", "--print-address=1"], env=env,
                    stdout=subprocess.PIPE, stderr=out)
    line = bus.stdout.readline().decode().strip()
    if not line:
        raise CheckFailed("%s: the D-Bus session daemon did not start\n%s"
                          % (desk.name, e2e.desktop_log_text("dbus-" + desk.name)))
    env["DBUS_SESSION_BUS_ADDRESS"] = desk.bus = line
    desk.env = env

    wm = [a.replace("{home}", home) for a in desk.wm]
    with e2e.desktop_log(desk.name) as out:
        proc = spawn(wm, env=dict(env, **desk.wm_env), stdout=out, stderr=subprocess.STDOUT)
    if not wait_for(lambda: proc.poll() is not None or _wm_running(), 30) or proc.poll() is not None:
        raise CheckFailed("%s did not come up (exit code %s)\n%s"
                          % (desk.name, proc.poll(), e2e.desktop_log_text(desk.name)))
    wm_name = run(["xprop", "-id", re.findall(r"window id # (0x[0-9a-f]+)",
                                              run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"])[1])[0],
                   "_NET_WM_NAME"])[1].strip()
    log("%s is running (%s)" % (desk.name, wm_name))

    if desk.tray_cmd:
        name = os.path.basename(desk.tray_cmd[0])
        with e2e.desktop_log(name) as out:
            tray = spawn(desk.tray_cmd, env=env, stdout=out, stderr=subprocess.STDOUT)
        if desk.tray == "sni":
            ready = lambda: _watcher_registered(desk) and _tray_selection_owned()
        else:
            ready = lambda: e2e.trayer_panel() if name == "trayer" else _tray_selection_owned()
        if not wait_for(lambda: tray.poll() is not None or ready(), 30, 0.3) or tray.poll() is not None:
            raise CheckFailed("%s: the tray (%s) did not come up (exit code %s)\n%s"
                              % (desk.name, name, tray.poll(), e2e.desktop_log_text(name)))
    elif desk.tray == "xembed":
        if not wait_for(_tray_selection_owned, 30, 0.3):
            raise CheckFailed("%s: its tray did not take the XEmbed tray selection within 30 s\n%s"
                              % (desk.name, e2e.desktop_log_text(desk.name)))
    if desk.tray:
        time.sleep(1.0)   # the panel settles before its pixels are remembered
        desk.panel_before = e2e.grab()
        log("%s: tray %s ready" % (desk.name, desk.tray))
    return desk


def game_env(desk):
    """What the game's environment takes from the desktop: its session bus."""
    return {"DBUS_SESSION_BUS_ADDRESS": desk.bus} if desk.bus else {}


def tray_icon(desk, game):
    """Screen centre (x, y) of the game's tray icon, or None while it is not shown."""
    if desk.tray is None:
        return None
    if desk.tray == "sni":
        return _changed_icon(desk)
    # XEmbed: the icon is a small window of the game's embedded in the tray.
    rc, out = run(["xdotool", "search", "--onlyvisible", "--pid", str(game.pid)])
    managed = set(game.windows())
    for wid in (int(v) for v in out.split()) if rc == 0 else ():
        g = e2e.win_geometry(wid)
        if wid in managed or not g or not g[4] or g[2] > 64 or g[3] > 64 or g[2] < 8:
            continue
        return g[0] + g[2] // 2, g[1] + g[3] // 2
    return None


def _changed_icon(desk):
    """The centre of what changed in the panel since the game started: the host draws the icon itself."""
    rc, out = run(["xdotool", "search", "--onlyvisible", "--class", "xfce4-panel"])
    now = e2e.grab()
    for wid in (int(v) for v in out.split()) if rc == 0 else ():
        g = e2e.win_geometry(wid)
        if not g or g[2] < 32 or g[3] > 100:
            continue
        xs, ys = [], []
        for y in range(g[1], g[1] + g[3]):
            for x in range(g[0], g[0] + g[2]):
                if now.pixel(x, y) != desk.panel_before.pixel(x, y):
                    xs.append(x)
                    ys.append(y)
        if len(xs) > 20:
            return (min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2
    return None
