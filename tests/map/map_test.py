#!/usr/bin/env python3
"""The map (docs/architecture.md) names what is there.

- Its tree (the block under "## Layers") names every folder of the checkout to depth 2 (a folder
  under its parent's entry, as an entry of its own or in the parent's words) and every file of
  cmake/ and scripts/, the build's helpers.
- Its "Where to find" table names paths that exist and symbols that do: a path is written from the
  checkout's root, or as a file name in the folder of the row's path before it ("…Tabs.cpp" for a
  file whose name ends so); a symbol (a name of code in backticks, `Class::member` or a plain
  name) stands in one of the files its row names, or, qualified, in its class's own files.
Each miss prints a line; the exit status is 1 when there is one.
"""

import os
import re
import sys

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.abspath(os.path.join(here, "..", ".."))
with open(os.path.join(root, "docs", "architecture.md"), encoding="utf-8") as f:
    page = f.read()

failures = []

# ---- The tree ----------------------------------------------------------------------------------
layers = page.split("\n## Layers", 1)[1]
tree = layers.split("```", 2)[1]
sections = {}  # a top folder's entry: the text of its lines, up to the next top entry
current = []
for line in tree.split("\n"):
    if re.match(r"^[a-z.]", line):
        current = re.findall(r"^((?:[\w.-]+/\s*)+)", line)
        names = re.findall(r"([\w.-]+)/", current[0]) if current else []
        current = names
        for name in names:
            sections.setdefault(name, "")
    for name in current:
        sections[name] += line + "\n"


def hidden(name):
    return name.startswith(".") or name.startswith("build")


for top in sorted(os.listdir(root)):
    path = os.path.join(root, top)
    if hidden(top) or not os.path.isdir(path):
        continue
    if top not in sections:
        failures.append("the tree has no entry for %s/" % top)
        continue
    words = set(re.findall(r"[\w.-]+", sections[top]))
    for inner in sorted(os.listdir(path)):
        if hidden(inner):
            continue
        if os.path.isdir(os.path.join(path, inner)) and inner not in words:
            failures.append("the tree does not name %s/%s/ under %s/" % (top, inner, top))
    if top in ("cmake", "scripts"):
        for inner in sorted(os.listdir(path)):
            if os.path.isfile(os.path.join(path, inner)) and inner not in words:
                failures.append("the tree does not name %s/%s, a build helper" % (top, inner))

# ---- Where to find -----------------------------------------------------------------------------
table = page.split("\n## Where to find", 1)[1].split("\n## ", 1)[0]
rows = [line for line in table.split("\n") if line.startswith("| ") and not line.startswith("| behaviour")]
if not rows:
    failures.append("no rows under \"Where to find\"")
FILE = re.compile(r"^[\w./…-]+\.(?:cpp|h|txt|py|cmake|md|json|plist)$")
CODE_TREES = ("platform", "src", "peers", "app", "tests", "bench")


def resolve(name, last_dir):
    if "/" in name:
        return name if os.path.exists(os.path.join(root, name)) else None
    if last_dir is None:
        return None
    if name.startswith("…"):
        tail = name[1:]
        found = [f for f in os.listdir(os.path.join(root, last_dir)) if f.endswith(tail)]
        return os.path.join(last_dir, found[0]) if found else None
    candidate = os.path.join(last_dir, name)
    return candidate if os.path.exists(os.path.join(root, candidate)) else None


def class_files(name):
    found = []
    for tree_name in CODE_TREES:
        for dirpath, _, filenames in os.walk(os.path.join(root, tree_name)):
            for filename in filenames:
                if os.path.splitext(filename)[0] == name and filename.endswith((".h", ".cpp")):
                    found.append(os.path.join(dirpath, filename))
    return found


def holds(path, word):
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        return re.search(r"\b%s\b" % re.escape(word), f.read()) is not None


for row in rows:
    cells = [cell.strip() for cell in row.strip("|").split("|")]
    behaviour, where = cells[0], " ".join(cells[1:])
    files = []
    symbols = []
    last_dir = None
    for item in re.findall(r"`([^`]+)`", where):
        if FILE.match(item):
            path = resolve(item, last_dir)
            if path is None:
                failures.append("%s: %s is no file of the checkout" % (behaviour, item))
                continue
            files.append(path)
            last_dir = os.path.dirname(path)
        elif re.match(r"^[\w:~]+(?:\(\))?$", item):
            symbols.append(item.rstrip("()"))
        # Anything else (a command, a quoted text) is no path or name of code.
    for symbol in symbols:
        parts = symbol.split("::")
        word = parts[-1]
        places = [path for path in files if path.endswith((".h", ".cpp"))]
        if len(parts) > 1:
            places += [os.path.relpath(p, root) for p in class_files(parts[-2])]
        if not any(holds(path, word) for path in places):
            failures.append("%s: `%s` stands in none of the files the row names%s"
                            % (behaviour, symbol, " nor in its class's" if len(parts) > 1 else ""))

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("the tree names every folder to depth 2; %d rows of \"Where to find\" name what is there" % len(rows))
