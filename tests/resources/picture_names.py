#!/usr/bin/env python3
"""Every bundle picture the client names is in resources/images.json.

Reads the C++ sources under src/ for picture file names in string literals
("login_300_47.png") and names handed straight to imageNamed ("nav_bar_bg"),
expands the names built with a number ("detail_tab_160_94_%d.png") to the
numbers the code uses, and lists every name the manifest lacks. A new format
must be added to FORMATS with its numbers; a literal that names no bundle
picture goes into NOT_PICTURES with the reason.
"""
import json
import os
import re
import sys

# Names built with a number, and the numbers the code builds them with.
FORMATS = {
    "detail_tab_160_94_%d.png": range(0, 4),  # the order detail's four-button bar
    "detail_tab_214_94_%d.png": range(0, 3),  # its three-button bar
    "5MengZhaoPhoto%d.png": range(4, 6),  # the hints 4 and 5 on the tall screen
    "MengZhaoPhoto%d.png": range(4, 6),  # and on the short one
    "num%d.png": range(0, 10),  # the badge's digits
}

# Literals of picture file names that are no bundle picture.
NOT_PICTURES = {
    "Icon.png": "the app icon, a file of the bundle read by the share kits",
    "Icon@2x.png": "the app icon, a file of the bundle read by the share kits",
    "icon.png": "an icon file name the share kits look for",
    "icon@2x.png": "an icon file name the share kits look for",
    "public.png": "the pasteboard type of a PNG picture",
}

LITERAL = re.compile(r'"((?:[^"\\]|\\.)*?\.(?:png|jpg|gif))"')
NAMED = re.compile(r'imageNamed\(\s*"((?:[^"\\]|\\.)*)"\s*\)')


def main(root):
    with open(os.path.join(root, "resources", "images.json"), encoding="utf-8") as manifest:
        bundle = set(json.load(manifest))
    wanted = {}
    for folder, _, files in os.walk(os.path.join(root, "src")):
        for file in sorted(files):
            if not file.endswith((".cpp", ".h")):
                continue
            path = os.path.join(folder, file)
            with open(path, encoding="utf-8") as source:
                for number, line in enumerate(source, 1):
                    where = "%s:%d" % (os.path.relpath(path, root), number)
                    for match in LITERAL.finditer(line):
                        wanted.setdefault(match.group(1), where)
                    for match in NAMED.finditer(line):
                        name = match.group(1)
                        if "." not in name.rsplit("/", 1)[-1]:
                            wanted.setdefault(name + ".png", where)
    missing = []
    checked = 0
    for name, where in sorted(wanted.items()):
        # Pieces of names put together in code ("_normal.png"), addresses and paths.
        if name.startswith(("_", ".")) or "/" in name or name in NOT_PICTURES:
            continue
        if "%" in name:
            if name not in FORMATS:
                missing.append("%s (%s): a name built with a number; add its numbers to FORMATS" % (name, where))
                continue
            names = [name % n for n in FORMATS[name]]
        else:
            names = [name]
        for each in names:
            checked += 1
            if each not in bundle:
                missing.append("%s (%s)" % (each, where))
    for line in missing:
        print("not in resources/images.json: " + line)
    print("%d picture names checked, %d missing" % (checked, len(missing)))
    return 1 if missing or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")))
