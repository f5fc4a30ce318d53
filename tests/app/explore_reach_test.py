#!/usr/bin/env python3
"""scripts/explore-reach tabulates two small transcripts as explore-seeds leaves them: each screen
with the walks that showed it, most first, every screen the app registers (counted here on its own
from app/world/AppScreens.cpp) listed, those no walk showed last as "never", a shown screen the app
does not register listed too, and the walks that signed in and sent a booking. A folder that is not
there is refused, saying so."""

import os
import re
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.normpath(os.path.join(here, "..", ".."))
script = os.path.join(root, "scripts", "explore-reach")

with open(os.path.join(root, "app", "world", "AppScreens.cpp"), encoding="utf-8") as f:
    registered = set(re.findall(r"(\w+ViewController)::registerScreen\(\);", f.read()))

# Two walks: the first signs in and books from the form, the second never leaves the start screen
# but shows a screen no registration names. An error file and a transcript of another name are
# not walks.
walks = {
    "seed-1.out": "# screen: RootViewController\nstep 1: tap [login]\n# screen: LoginViewController\n"
                  "alert: 登录成功\n# screen: unchanged (as in step 1)\n# screen: RootViewController\n# screen: OrderFormViewController\n"
                  "request: POST /v20/postBook.php hid=1001\n",
    "seed-2.out": "# screen: RootViewController\n# screen: (none)\n# screen: PlantedSheet\n"
                  "screen: HotelListViewController\n",
    "seed-2.err": "# screen: CityListViewController\n",
    "notes.out": "# screen: CityListViewController\n",
}

failures = []
with tempfile.TemporaryDirectory() as folder:
    for name, text in walks.items():
        with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
            f.write(text)
    run = subprocess.run([sys.executable, script, folder], capture_output=True, text=True)
    missing = subprocess.run([sys.executable, script, folder, os.path.join(folder, "not-there")],
                             capture_output=True, text=True)

if run.returncode != 0:
    failures.append(f"exit {run.returncode}: {run.stderr.strip()}")
lines = run.stdout.splitlines()
if not lines or lines[0] != "walks: 2, signed in: 1, sent a booking: 1":
    failures.append("first line: " + (lines[0] if lines else "(none)"))
rows = []
for line in lines[1:]:
    match = re.fullmatch(r"  (\S+)\s+(\d+|never)", line)
    if not match:
        failures.append("unreadable row: " + line)
        continue
    rows.append((match.group(1), 0 if match.group(2) == "never" else int(match.group(2))))
counts = dict(rows)
expected = {"RootViewController": 2, "LoginViewController": 1, "OrderFormViewController": 1, "PlantedSheet": 1}
for name, count in expected.items():
    if counts.get(name) != count:
        failures.append(f"{name}: {counts.get(name)} walks, expected {count}")
if len(registered) < 40:
    failures.append(f"app/world/AppScreens.cpp registers {len(registered)} screens here: is it the list?")
for name in sorted(registered - set(counts)):
    failures.append("registered screen not listed: " + name)
for name in ("(none)", "unchanged", "HotelListViewController", "CityListViewController"):
    if counts.get(name):
        failures.append(f"{name} counted, though no walk's step showed it")
if len(rows) != len(counts) or len(counts) != len(registered | {"PlantedSheet"}):
    failures.append(f"{len(rows)} rows for {len(registered | {'PlantedSheet'})} screens")
if [count for _, count in rows] != sorted((count for _, count in rows), reverse=True):
    failures.append("rows not most first, the screens never shown last")
if missing.returncode != 2 or "not-there: no such folder" not in missing.stderr:
    failures.append(f"a folder not there: exit {missing.returncode}, {missing.stderr.strip()!r}")

for failure in failures:
    print("FAIL:", failure)
print("explore-reach: %d rows, %s" % (len(rows), "failed" if failures else "as expected"))
sys.exit(1 if failures else 0)
