#!/usr/bin/env python3
"""scripts/layer-includes judges the planted tree (planted/: a few folders of each ordered layer,
with what configure would write of them in planted/folders.txt) as its marked lines say: each
line ending in "// RULE" breaks that rule and is found with it; every other include (a folder's
own header, one below it that it links, a library's, one the tree does not hold) passes. Every
rule the checker knows has a planted line."""

import os
import re
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # nothing written into the tree
sys.path.insert(0, os.path.join(here, "..", "support"))
import marked_lines  # noqa: E402
checker = os.path.join(here, "..", "..", "scripts", "layer-includes")
planted = os.path.join(here, "planted")

expected = set()
for folder, _, names in os.walk(planted):
    for name in names:
        if not name.endswith((".cpp", ".h")):
            continue
        path = os.path.join(folder, name)
        with open(path, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                marked = re.search(r"// ([a-z-]+)$", line.rstrip())
                if marked and line.lstrip().startswith("#"):
                    expected.add((os.path.relpath(path, planted), number, marked.group(1)))

run = subprocess.run([sys.executable, checker, os.path.join(planted, "folders.txt"), planted],
                     capture_output=True, text=True)
found = set()
failures = []
for line in run.stdout.splitlines():
    match = re.match(r"([^:]+):(\d+): ([a-z-]+): (.+)$", line)
    if not match:
        failures.append("unreadable line: " + line)
        continue
    found.add((match.group(1), int(match.group(2)), match.group(3)))
    # Each sentence says the rule and the way out.
    if not re.search(r"(cmake/LayerOrder\.cmake|layer roots|a layer both see)", match.group(4)):
        failures.append("a sentence without its rule or way out: " + line)

with open(checker, encoding="utf-8") as f:
    rules = set(re.findall(r'"(climbs-out|other-layer|order-above|order-beside|not-linked|private-folder|absolute-path)"', f.read()))

failures += marked_lines.judge(run, expected, found, rules)
if failures:
    print("\n".join(failures))
    print(run.stdout)
    sys.exit(1)
print("%d planted includes found, each with its rule (%d rules)" % (len(found), len(rules)))
