#!/usr/bin/env python3
"""The map (docs/architecture.md) names what is there.

- Its tree (the block under "## Layers") gives every folder of the checkout to depth 2 an entry of
  its own ("name/" where an entry starts, under its parent's; a word in another's line is no
  entry) and names every file of cmake/ and scripts/, the build's helpers.
- Its "Where to find" table names paths that exist and symbols that do: a path is written from the
  checkout's root, or as a file name in the folder of the row's path before it ("…Tabs.cpp" for a
  file whose name ends so); a symbol (a name of code in backticks, `Class::member` or a plain
  name) stands in one of the files its row names, or, qualified, in its class's own files.
Each miss prints a line; the exit status is 1 when there is one.

    map_test.py            checks the checkout's page
    map_test.py --planted  checks the tree's check: planted folders without an entry are refused
"""

import os
import re
import sys

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.abspath(os.path.join(here, "..", ".."))


def hidden(name):
    return name.startswith(".") or name.startswith("build")


# A tree line that enters a top folder ("platform/         stand-in of ...", "cmake/ scripts/ ...")
# and one that enters folders inside it, indented by two ("  core/   values ...", "  http/ json/ sql/"):
# the names before the line's words are the folders' own entries.
TOP_ENTRY = re.compile(r"^((?:[\w.-]+/(?: +|$))+)")
INNER_ENTRY = re.compile(r"^  ((?:[\w.-]+/(?: +|$))+)")


def tree_failures(checkout, text):
    """What the tree of the page `text` misses of the folders of `checkout`: every folder to depth 2
    needs its own entry under its parent's ("name/" where an entry starts, not a word of another's
    line), and every file of cmake/ and scripts/ is named in its folder's lines."""
    tree = text.split("\n## Layers", 1)[1].split("```", 2)[1]
    entries = {}  # a top folder: the names of the folders entered under it
    sections = {}  # a top folder: the text of its lines, up to the next top entry
    current = []
    for line in tree.split("\n"):
        top = TOP_ENTRY.match(line)
        inner = INNER_ENTRY.match(line)
        if top:
            current = re.findall(r"([\w.-]+)/", top.group(1))
            for name in current:
                entries.setdefault(name, set())
                sections.setdefault(name, "")
        elif inner:
            for name in current:
                entries[name].update(re.findall(r"([\w.-]+)/", inner.group(1)))
        for name in current:
            sections[name] += line + "\n"
    found = []
    for top in sorted(os.listdir(checkout)):
        path = os.path.join(checkout, top)
        if hidden(top) or not os.path.isdir(path):
            continue
        if top not in entries:
            found.append("the tree has no entry for %s/" % top)
            continue
        for inner in sorted(os.listdir(path)):
            if hidden(inner) or not os.path.isdir(os.path.join(path, inner)):
                continue
            if inner not in entries[top]:
                found.append("the tree has no entry for %s/%s/: give it a line of its own under %s/ (\"  %s/  what "
                             "it holds\")" % (top, inner, top, inner))
        if top in ("cmake", "scripts"):
            words = set(re.findall(r"[\w.-]+", sections[top]))
            for inner in sorted(os.listdir(path)):
                if os.path.isfile(os.path.join(path, inner)) and inner not in words:
                    found.append("the tree does not name %s/%s, a build helper" % (top, inner))
    return found


def planted_failures():
    """The tree's check on planted checkouts: the real page over a copy of the checkout's folders
    with one new folder beside them. A folder whose name is only a word of its parent's lines
    (src/json/, platform/tool/, app/scripts/) is refused; one given an entry passes."""
    import shutil
    import tempfile

    with open(os.path.join(root, "docs", "architecture.md"), encoding="utf-8") as f:
        text = f.read()
    cases = [("src/json", None), ("platform/tool", None), ("app/scripts", None),
             ("src/json", ("  storage/ ", "  json/           planted\n  storage/ "))]
    found = []
    for folder, entry in cases:
        with tempfile.TemporaryDirectory() as checkout:
            for top in os.listdir(root):
                if hidden(top) or not os.path.isdir(os.path.join(root, top)):
                    continue
                for inner in os.listdir(os.path.join(root, top)):
                    if os.path.isdir(os.path.join(root, top, inner)) and not hidden(inner):
                        os.makedirs(os.path.join(checkout, top, inner))
                    elif top in ("cmake", "scripts"):
                        os.makedirs(os.path.join(checkout, top), exist_ok=True)
                        shutil.copy(os.path.join(root, top, inner), os.path.join(checkout, top, inner))
            os.makedirs(os.path.join(checkout, folder))
            page = text.replace(entry[0], entry[1], 1) if entry else text
            failures = tree_failures(checkout, page)
            if entry is None:
                holds = len(failures) == 1 and failures[0].startswith("the tree has no entry for %s/:" % folder)
            else:
                holds = not failures
            if not holds:
                found.append("planted %s/%s: expected %s, the check said %s"
                             % (folder, " with an entry" if entry else "", "a pass" if entry else "its refusal alone",
                                failures or "nothing"))
    return found


if len(sys.argv) > 1 and sys.argv[1] == "--planted":
    failures = planted_failures()
    if failures:
        print("\n".join(failures))
        sys.exit(1)
    print("a folder without its own entry is refused (3 planted), one with an entry passes")
    sys.exit(0)

with open(os.path.join(root, "docs", "architecture.md"), encoding="utf-8") as f:
    page = f.read()

failures = tree_failures(root, page)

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
