#!/usr/bin/env python3
"""Keeps each command-line tool's manual page in step with its --help.

Usage: check_manpages.py VERSION MAN_DIR TOOL...

For every TOOL (an executable named tavmir-<name>): every option that --help
mentions must appear in MAN_DIR/tavmir-<name>.1, every option the page's
OPTIONS section describes must appear in --help, and --version must print
"tavmir-<name> VERSION". Exit code 0 when all agree, 1 otherwise.
"""
import os
import re
import subprocess
import sys

# An option: one or two dashes and a letter, not inside a word ("LF-only").
OPTION = re.compile(r"(?<![\w-])(--?[A-Za-z][\w-]*)")


def options_in(text):
    return set(OPTION.findall(text))


def roff_text(source):
    """The page's words with roff's escaped hyphens and font changes undone."""
    return re.sub(r"\\f[BIRP]", "", source).replace("\\-", "-")


def options_section(source):
    """The options each .TP item of the OPTIONS section starts with."""
    section = re.search(r"^\.SH OPTIONS\n(.*?)(?=^\.SH )", source, re.M | re.S)
    if not section:
        return set()
    heads = re.findall(r"^\.TP\n(.*)$", section.group(1), re.M)
    return set().union(*(options_in(roff_text(h)) for h in heads)) if heads else set()


def check(version, man_dir, exe):
    name = os.path.basename(exe)
    problems = []
    page_path = os.path.join(man_dir, name + ".1")
    try:
        with open(page_path, encoding="utf-8") as f:
            page = f.read()
    except OSError as e:
        return ["%s: no manual page (%s)" % (name, e)]
    run = subprocess.run([exe, "--help"], stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    if run.returncode != 0:
        return ["%s --help: exit code %d\n%s" % (name, run.returncode, run.stderr.decode(errors="replace"))]
    help_options = options_in(run.stdout.decode(errors="replace"))
    page_options = options_in(roff_text(page))
    for option in sorted(help_options - page_options):
        problems.append("%s --help mentions %s, but %s does not: describe it there" % (name, option, page_path))
    for option in sorted(options_section(page) - help_options):
        problems.append("%s describes %s under OPTIONS, but %s --help does not mention it" % (page_path, option, name))

    run = subprocess.run([exe, "--version"], stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    got = run.stdout.decode(errors="replace").strip()
    if run.returncode != 0 or got != "%s %s" % (name, version):
        problems.append("%s --version: expected '%s %s' with exit code 0, got '%s' with %d"
                        % (name, name, version, got, run.returncode))
    return problems


def main():
    if len(sys.argv) < 4:
        print(__doc__)
        return 2
    version, man_dir, tools = sys.argv[1], sys.argv[2], sys.argv[3:]
    problems = [p for exe in tools for p in check(version, man_dir, exe)]
    for p in problems:
        print("FAIL: " + p)
    if not problems:
        print("manual pages agree with --help and --version of: %s" % ", ".join(map(os.path.basename, tools)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
