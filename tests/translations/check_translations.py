#!/usr/bin/env python3
"""Checks the Qt Linguist files of the updater: each is current with the source texts (lupdate
run on a copy changes nothing) and every entry has a finished translation that keeps the
source's place holders.

usage: check_translations.py LUPDATE LIST_FILE OPTIONS TS_FILE...
  LIST_FILE  lupdate's list of sources and -I include paths, one a line
  OPTIONS    lupdate's options, separated by commas
"""

import difflib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

PLACE_HOLDER = re.compile(r"%(?:n|L?\d)")


def place_holders(text):
    return sorted(set(PLACE_HOLDER.findall(text or "")))


def stale(lupdate, list_file, options, ts_files):
    """Problems found by running lupdate on copies of the files."""
    problems = []
    with tempfile.TemporaryDirectory() as tmp:
        copies = []
        for ts in ts_files:
            copy = os.path.join(tmp, os.path.basename(ts))
            shutil.copyfile(ts, copy)
            copies.append(copy)
        cmd = [lupdate] + options + ["@" + list_file, "-ts"] + copies
        run = subprocess.run(cmd, capture_output=True, text=True)
        if run.returncode != 0:
            return ["lupdate failed:\n" + run.stdout + run.stderr]
        for ts, copy in zip(ts_files, copies):
            with open(ts, encoding="utf-8") as f:
                before = f.read().splitlines(keepends=True)
            with open(copy, encoding="utf-8") as f:
                after = f.read().splitlines(keepends=True)
            if before != after:
                diff = "".join(difflib.unified_diff(before, after, ts, "after lupdate", n=1))
                problems.append(f"{ts} is out of date with the sources; run the update_translations "
                                f"target and translate the new entries:\n{diff}")
    return problems


def unfinished(ts):
    """Entries of one file without a finished translation, or whose place holders differ."""
    problems = []
    root = ET.parse(ts).getroot()
    language = os.path.basename(ts)[len("kx40t_"):-len(".ts")]
    if root.get("language") != language:
        problems.append(f"{ts}: language is {root.get('language')!r}, the file name says {language!r}")
    for context in root.iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            source = message.findtext("source") or ""
            translation = message.find("translation")
            where = f"{ts}: [{name}] {source!r}"
            if translation is None:
                problems.append(f"{where}: no translation")
                continue
            kind = translation.get("type")
            if kind:
                problems.append(f"{where}: translation is {kind}")
                continue
            forms = [f.text or "" for f in translation.iter("numerusform")] or [translation.text or ""]
            for form in forms:
                if source and not form.strip():
                    problems.append(f"{where}: empty translation")
                elif place_holders(form) != place_holders(source):
                    problems.append(f"{where}: place holders {place_holders(form)} "
                                    f"instead of {place_holders(source)}")
    return problems


def main(argv):
    if len(argv) < 5:
        print(__doc__, file=sys.stderr)
        return 2
    lupdate, list_file, options, ts_files = argv[1], argv[2], [o for o in argv[3].split(",") if o], argv[4:]
    problems = stale(lupdate, list_file, options, ts_files)
    for ts in ts_files:
        problems += unfinished(ts)
    for p in problems:
        print(p)
    print(f"{len(ts_files)} translation files, {len(problems)} problem(s)")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
