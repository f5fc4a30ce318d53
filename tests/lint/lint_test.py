#!/usr/bin/env python3
"""scripts/lint finds each of its rules in the samples, where each line that
breaks one says which in a trailing comment, and nothing else: not the
allowed line, nor the look-alikes that are not the rule (a pair 20 apart on
another condition, a lambda that computes its argument or casts)."""

import os
import re
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
lint = os.path.join(here, "..", "..", "scripts", "lint")
samples = os.path.join(here, "samples")

expected = set()
for folder, _, names in os.walk(samples):
    for name in names:
        path = os.path.join(folder, name)
        with open(path, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                marked = re.search(r"// ([a-z-]+)$", line.rstrip())
                if marked and not line.lstrip().startswith("//"):
                    expected.add((os.path.relpath(path, samples), number, marked.group(1)))

run = subprocess.run([sys.executable, lint, samples], capture_output=True, text=True)
found = set()
for line in run.stdout.splitlines():
    match = re.match(r"([^:]+):(\d+): ([a-z-]+): .+ \(use: .+\)$", line)
    if not match:
        print("unreadable line: " + line)
        sys.exit(1)
    found.add((match.group(1), int(match.group(2)), match.group(3)))

rules = subprocess.run([sys.executable, lint, "--rules"], capture_output=True, text=True).stdout
named = set(re.findall(r"^([a-z-]+): ", rules, re.M))

failures = []
if run.returncode != 1:
    failures.append("exit status %d, expected 1" % run.returncode)
for hit in sorted(expected - found):
    failures.append("not found: %s:%d %s" % hit)
for hit in sorted(found - expected):
    failures.append("found but not a sample: %s:%d %s" % hit)
for rule in sorted(named - {hit[2] for hit in expected}):
    failures.append("no sample for rule " + rule)
if failures:
    print("\n".join(failures))
    print(run.stdout)
    sys.exit(1)
print("%d samples found, one or more for each of %d rules" % (len(found), len(named)))
