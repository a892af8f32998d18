#!/usr/bin/env python3
"""Builds the Debian package and checks it as a player's machine would see it.

Usage: run-package-test.py SOURCE_DIR BUILD_DIR VERSION

Runs scripts/package (reusing BUILD_DIR), lints the .deb, reads its control
fields, validates the desktop entry and the AppStream metadata, extracts it
into a temporary root, replays the built-in solution with the extracted
tavmir-check, and starts the extracted game, as its menu entry names it, in
the end-to-end suite's private X server until its window maps and Esc ends
it. Exit code 0 when all pass, 1 when one fails, 77 when a tool is missing.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
TOOLS = ["cmake", "cpack", "dpkg-deb", "dpkg-shlibdeps", "dpkg-buildflags", "file", "readelf", "lintian",
         "desktop-file-validate", "appstreamcli"]
HERE = os.path.dirname(os.path.abspath(__file__))
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)


class Failed(Exception):
    pass


def log(text=""):
    print(text, flush=True)


def run(args, **kw):
    """Runs a command; returns (exit code, stdout + stderr)."""
    r = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, **kw)
    return r.returncode, r.stdout.decode("utf-8", "replace")


def load_e2e():
    """The end-to-end harness; its functions read and write its globals."""
    sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
    import e2e
    return e2e


def build(source, build_dir, out_dir):
    started = time.monotonic()
    rc, out = run([os.path.join(source, "scripts", "package"), "--no-setup", "--build-dir", build_dir,
                   "--output", out_dir])
    if rc != 0:
        raise Failed("scripts/package ended with %d:\n%s" % (rc, out[-4000:]))
    deb = out.strip().splitlines()[-1]
    log("built %s in %.0f s" % (deb, time.monotonic() - started))
    return deb


def check_name_and_fields(deb, version):
    if os.path.basename(deb) != "tavmirquenda_%s_amd64.deb" % version:
        raise Failed("expected the package file tavmirquenda_%s_amd64.deb, got %s" % (version, os.path.basename(deb)))
    rc, control = run(["dpkg-deb", "--field", deb])
    fields = dict(re.findall(r"^([\w-]+): (.*)$", control, re.M))
    log(control.strip())
    want = {"Package": "tavmirquenda", "Version": version, "Architecture": "amd64",
            "Section": "games", "Priority": "optional"}
    for name, value in want.items():
        if fields.get(name) != value:
            raise Failed("control field %s: expected %r, got %r" % (name, value, fields.get(name)))
    depends = package_names(fields.get("Depends", ""))
    for needed in ("fonts-noto-cjk", "qt6-qpa-plugins"):
        if needed not in depends:
            raise Failed("Depends lacks %s: %s" % (needed, fields.get("Depends")))
    if "qt6-translations-l10n" not in package_names(fields.get("Recommends", "")):
        raise Failed("Recommends lacks qt6-translations-l10n: %s" % fields.get("Recommends"))
    if not re.search(r"<[^>]+@[^>]+>", fields.get("Maintainer", "")):
        raise Failed("Maintainer needs a name and an address: %r" % fields.get("Maintainer"))
    return depends


def package_names(relation):
    return {re.split(r"[\s(:]", alt.strip())[0] for part in relation.split(",") for alt in part.split("|") if alt.strip()}


def lint(deb):
    rc, out = run(["lintian", "--fail-on", "error,warning", "--display-info", "--tag-display-limit", "0", deb])
    log("lintian:\n" + ("\n".join("    " + l for l in out.strip().splitlines()) or "    (nothing to report)"))
    if rc != 0:
        raise Failed("lintian reports errors or warnings (exit code %d); fix them, or justify one in doc/lintian-overrides" % rc)


def check_library_dependencies(root, depends):
    """Every shared library that an ELF file of the package links comes from a package in Depends."""
    needed = {}
    for folder, _, files in os.walk(root):
        for name in files:
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                if os.path.islink(path) or f.read(4) != b"\x7fELF":
                    continue
            _, out = run(["readelf", "--dynamic", "--wide", path])
            needed[os.path.relpath(path, root)] = re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", out)
    sonames = sorted(set().union(*needed.values())) if needed else []
    _, out = run(["dpkg", "--search"] + ["*/" + s for s in sonames])
    owners = {}
    for line in out.splitlines():
        packages, _, path = line.partition(": ")
        if path.startswith("/") and os.path.basename(path) in sonames:
            owners.setdefault(os.path.basename(path), set()).update(p.strip().split(":")[0] for p in packages.split(","))
    shipped = {os.path.basename(b) for b in needed}
    for binary, libs in sorted(needed.items()):
        for soname in libs:
            if soname not in owners and soname not in shipped:
                raise Failed("%s links %s, which no installed Debian package provides" % (binary, soname))
            if soname in owners and not owners[soname] & depends:
                raise Failed("%s links %s (from %s), but Depends names none of those packages"
                             % (binary, soname, ", ".join(sorted(owners[soname]))))
        log("    %s: the packages of the %d libraries it links are all in Depends" % (binary, len(libs)))


def depends_closure(depends):
    """The packages that installing with --no-install-recommends brings: Depends and Pre-Depends, recursively."""
    rc, out = run(["apt-cache", "depends", "--recurse", "--installed", "--no-recommends", "--no-suggests",
                   "--no-conflicts", "--no-breaks", "--no-replaces", "--no-enhances"] + sorted(depends))
    closure = set(depends)
    for line in out.splitlines():
        m = re.match(r"^\s*\|?(?:Pre)?Depends: <?([^\s>:]+)", line) or re.match(r"^([^\s<>:]+)", line)
        if m:
            closure.add(m.group(1))
    return closure


def check_loaded_libraries(pid, root, depends):
    """Every Qt library and plugin the running game has loaded comes from a package it depends on."""
    with open("/proc/%d/maps" % pid) as f:
        paths = {line.split(None, 5)[5].strip() for line in f if len(line.split(None, 5)) == 6}
    # Qt's libraries and the plugins it loads at run time (platform, image
    # formats, platform themes): nothing links the plugins, so only this run
    # shows which package must bring them. (Other libraries loaded on the side,
    # such as the C library's NSS modules, belong to the system.)
    libs = sorted(p for p in paths if p.startswith("/") and re.search(r"\.so(\.|$)", os.path.basename(p))
                  and not p.startswith(root) and ("/qt6/plugins/" in p or os.path.basename(p).startswith("libQt6")))
    if not libs:
        raise Failed("read no shared objects from /proc/%d/maps" % pid)
    # With merged /usr, dpkg may know a library by its path without /usr.
    aliases = {}
    for path in libs:
        aliases[path] = path
        if path.startswith("/usr/lib/"):
            aliases[path[len("/usr"):]] = path
    _, out = run(["dpkg", "--search"] + sorted(aliases))
    owners = {}
    for line in out.splitlines():
        packages, _, path = line.partition(": ")
        if path in aliases:
            owners.setdefault(aliases[path], set()).update(p.strip().split(":")[0] for p in packages.split(","))
    closure = depends_closure(depends)
    plugins = [p for p in libs if "/plugins/" in p]
    for path in libs:
        if path not in owners:
            raise Failed("the game loaded %s, which no installed Debian package provides" % path)
        if not owners[path] & closure:
            raise Failed("the game loaded %s (from %s), which Depends does not bring in (%d packages checked)"
                         % (path, ", ".join(sorted(owners[path])), len(closure)))
    log("    the %d Qt libraries and plugins the running game loaded come from Depends; plugins: %s"
        % (len(libs), ", ".join(os.path.basename(p) for p in plugins) or "none"))


def check_layout(root):
    expected = ["usr/games/tavmirquenda", "usr/bin/tavmir-check", "usr/bin/tavmir-solve",
                "usr/share/man/man6/tavmirquenda.6.gz", "usr/share/man/man1/tavmir-check.1.gz",
                "usr/share/man/man1/tavmir-solve.1.gz", "usr/share/doc/tavmirquenda/copyright",
                "usr/share/doc/tavmirquenda/changelog.gz", "usr/share/icons/hicolor/scalable/apps/tavmirquenda.svg"]
    expected += ["usr/share/icons/hicolor/%dx%d/apps/tavmirquenda.png" % (s, s) for s in ICON_SIZES]
    missing = [p for p in expected if not os.path.isfile(os.path.join(root, p))]
    if missing:
        raise Failed("the package lacks %s" % ", ".join(missing))
    for size in ICON_SIZES:
        with open(os.path.join(root, "usr/share/icons/hicolor/%dx%d/apps/tavmirquenda.png" % (size, size)), "rb") as f:
            header = f.read(24)
        got = (int.from_bytes(header[16:20], "big"), int.from_bytes(header[20:24], "big"))
        if got != (size, size):
            raise Failed("the %d px icon is %dx%d" % (size, got[0], got[1]))


def check_metadata(root):
    desktops = [os.path.join(root, "usr/share/applications", n) for n in os.listdir(os.path.join(root, "usr/share/applications"))]
    metainfos = [os.path.join(root, "usr/share/metainfo", n) for n in os.listdir(os.path.join(root, "usr/share/metainfo"))]
    if len(desktops) != 1 or len(metainfos) != 1:
        raise Failed("expected one desktop entry and one metainfo file, got %s and %s" % (desktops, metainfos))
    rc, out = run(["desktop-file-validate", desktops[0]])
    if rc != 0 or out.strip():
        raise Failed("desktop-file-validate %s:\n%s" % (os.path.basename(desktops[0]), out))
    rc, out = run(["appstreamcli", "validate", "--no-net", "--no-color", metainfos[0]])
    log("appstreamcli validate:\n" + "\n".join("    " + l for l in out.strip().splitlines()))
    if rc != 0:
        raise Failed("appstreamcli validate failed (exit code %d)" % rc)
    with open(desktops[0], encoding="utf-8") as f:
        entry = f.read()
    for key in ("Name", "Name[zh_CN]", "Comment", "Comment[zh_CN]", "Keywords", "Icon"):
        if not re.search(r"^%s=." % re.escape(key), entry, re.M):
            raise Failed("the desktop entry has no %s" % key)
    if not re.search(r"^Categories=Game;LogicGame;$", entry, re.M):
        raise Failed("the desktop entry's Categories should be Game;LogicGame;")
    return re.search(r"^Exec=(\S+)", entry, re.M).group(1)


def check_tools(root, version):
    check = os.path.join(root, "usr/bin/tavmir-check")
    with open(os.path.join(HERE, "builtin-solution.txt"), "rb") as f:
        solution = f.read()
    r = subprocess.run([check, "-"], input=solution, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
    out = r.stdout.decode("utf-8", "replace")
    if r.returncode != 0 or "won" not in out:
        raise Failed("the installed tavmir-check on the built-in solution: exit code %d (expected 0)\n%s"
                     % (r.returncode, out))
    log("tavmir-check on the built-in solution:\n" + "\n".join("    " + l for l in out.strip().splitlines()))
    for tool in ("tavmir-check", "tavmir-solve"):
        rc, out = run([os.path.join(root, "usr/bin", tool), "--version"])
        if rc != 0 or out.strip() != "%s %s" % (tool, version):
            raise Failed("%s --version: expected '%s %s', got '%s' (exit code %d)" % (tool, tool, version, out.strip(), rc))


def tree(root):
    return sorted((os.path.relpath(os.path.join(d, n), root), os.path.getmtime(os.path.join(d, n)))
                  for d, _, files in os.walk(root) for n in files)


def check_game(e2e, root, exec_path, depends):
    """Starts the game named by the menu entry's Exec line under the extracted root, with fresh settings."""
    exe = os.path.join(root, exec_path.lstrip("/"))
    before = tree(root)
    e2e.TMP = tempfile.mkdtemp(prefix="tq-package-e2e-")
    try:
        try:
            e2e.start_desktop()
            config = tempfile.mkdtemp(prefix="config-", dir=e2e.TMP)
            game = e2e.Game(exe, config, "package")
            try:
                e2e.check_first_start(game)
                check_loaded_libraries(game.pid, root, depends)
                e2e.check_escape(game)
            finally:
                game.end()
        except e2e.CheckFailed as e:
            raise Failed("the installed game: %s" % e)
        settings = [os.path.join(d, n) for d, _, files in os.walk(config) for n in files]
        if not settings:
            raise Failed("the first start wrote no settings under XDG_CONFIG_HOME (%s)" % config)
        log("    settings kept in the user's folder: %s" % ", ".join(os.path.relpath(s, config) for s in settings))
    finally:
        e2e.cleanup()
    if tree(root) != before:
        raise Failed("running the game changed files under the installed tree")


def main():
    if len(sys.argv) != 4:
        log(__doc__)
        return 2
    source, build_dir, version = sys.argv[1:]
    e2e = load_e2e()
    missing = [t for t in TOOLS + e2e.TOOLS if not shutil.which(t)]
    if missing:
        log("SKIP: building and checking the package needs %s (install them with scripts/setup)" % ", ".join(missing))
        return SKIP
    work = tempfile.mkdtemp(prefix="tq-package-")
    try:
        deb = build(source, build_dir, work)
        depends = check_name_and_fields(deb, version)
        lint(deb)
        root = os.path.join(work, "root")
        rc, out = run(["dpkg-deb", "--extract", deb, root])
        if rc != 0:
            raise Failed("dpkg-deb --extract: %s" % out)
        check_layout(root)
        check_library_dependencies(root, depends)
        exec_path = check_metadata(root)
        check_tools(root, version)
        check_game(e2e, root, exec_path, depends)
    except Failed as e:
        log("FAIL: %s" % e)
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    log("PASS: the package builds, lints, installs its files where they belong and runs")
    return 0


if __name__ == "__main__":
    sys.exit(main())
