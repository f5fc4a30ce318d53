#!/usr/bin/env python3
"""scripts/lint finds each of its rules in the samples, where each line that
breaks one says which in a trailing comment (every spelling of the rule has a
line), and nothing else: not the lines an exception in the source allows, nor
the look-alikes that are not the rule (a pair 20 apart on another condition or
for a font, a lambda that computes its argument or casts, a format argument's
SQL NULL, a set that validates hexadecimal text). An exception that excuses
less than it counts, names no rule or counts 0, is found too: its line ends in
"(expect unused-exception)", "(expect unknown-exception)" or "(expect zero-exception)". A count is of
spellings: a line with two needs 2."""

import os
import re
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # nothing written into the tree
sys.path.insert(0, os.path.join(here, "..", "support"))
import marked_lines  # noqa: E402
lint = os.path.join(here, "..", "..", "scripts", "lint")
samples = os.path.join(here, "samples")

expected = set()
for folder, _, names in os.walk(samples):
    for name in names:
        path = os.path.join(folder, name)
        with open(path, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                marked = re.search(r"// ([a-z0-9-]+)$", line.rstrip())
                if marked and not line.lstrip().startswith("//"):
                    expected.add((os.path.relpath(path, samples), number, marked.group(1)))
                marked = re.search(r"\(expect ([a-z0-9-]+)\)$", line.rstrip())
                if marked:
                    expected.add((os.path.relpath(path, samples), number, marked.group(1)))

run = subprocess.run([sys.executable, lint, samples], capture_output=True, text=True)
found = set()
for line in run.stdout.splitlines():
    match = re.match(r"([^:]+):(\d+): ([a-z0-9-]+): .+ \(use: .+\)$", line)
    if not match:
        print("unreadable line: " + line)
        sys.exit(1)
    found.add((match.group(1), int(match.group(2)), match.group(3)))

rules = subprocess.run([sys.executable, lint, "--rules", samples], capture_output=True, text=True).stdout
# The system-call, asm and private-symbol rules --rules lists too are kept by scripts/system-calls:
# their plants are calls/ (system_calls_test.py).
named = set(re.findall(r"^([a-z0-9-]+): ", rules, re.M)) - {"system-call", "asm", "private-symbol"}
named |= {"unused-exception", "unknown-exception", "zero-exception"}

failures = marked_lines.judge(run, expected, found, named, planted="a sample")
if failures:
    print("\n".join(failures))
    print(run.stdout)
    sys.exit(1)
print("%d samples found, one or more for each of %d rules" % (len(found), len(named)))
