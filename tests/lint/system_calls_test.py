#!/usr/bin/env python3
"""scripts/system-calls judges planted libraries and a program as each planted file (calls/) says:
the planted sources are compiled into liblirvo_*.a archives and a program's objects laid out as a
build lays them out (one library a unity batch of two files, the program a unity batch of its one
file, each with its compile command), and the check must name exactly the files that make a banned
call, each with the function and the helper, and leave alone the home (platform/core/Posix.cpp), a
stream's own read, a counted exception and a call the standard library's own inline code makes
(std::jthread's futex). With the private folders configure writes
(layers/folders.txt), it must name the library that needs a symbol of a private folder it may not
link, and leave alone the folder that may."""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
checker = os.path.join(here, "..", "..", "scripts", "system-calls")
planted = os.path.join(here, "calls")
compiler = os.environ.get("CXX") or shutil.which("c++")

# Each library: its folder, its target, and its files; a unity library compiles its files as one.
# A target without "lirvo_" is a program: its objects stay in its CMakeFiles folder, no archive.
libraries = [
    ("src/search", "lirvo_search", ["RawRead.cpp", "ShellsOut.cpp"], False),
    ("app", "lirvo", ["main.cpp"], True),
    ("src/foundation/delivery", "lirvo_foundation_delivery", ["RequestDelivery.cpp"], False),
    ("src/service", "lirvo_service", ["ReadsTheDelivery.cpp"], False),
    ("src/hotel", "lirvo_hotel", ["WriteLoop.cpp", "DeclaresTheDelivery.cpp"], False),
    ("app/world", "lirvo_world", ["ForkExec.cpp"], False),
    ("src/user", "lirvo_user", ["Harmless.cpp", "SpawnsAChild.cpp", "WaitsForAThread.cpp"], True),
    ("platform/core", "lirvo_platform_core", ["Posix.cpp"], False),
    ("src/shell", "lirvo_shell", ["Excused.cpp", "OverExcused.cpp"], False),
]
# What the check must say: (file, rule, what the sentence names).
expected = {
    ("src/search/RawRead.cpp", "system-call", "read"),
    ("src/hotel/WriteLoop.cpp", "system-call", "write"),
    ("app/world/ForkExec.cpp", "system-call", "fork"),
    ("app/world/ForkExec.cpp", "system-call", "execv"),
    ("src/user/SpawnsAChild.cpp", "system-call", "posix_spawnp"),
    ("src/shell/OverExcused.cpp", "unused-exception", "2"),
    ("src/search/ShellsOut.cpp", "system-call", "popen"),
    ("src/search/ShellsOut.cpp", "system-call", "system"),
    ("src/search/ShellsOut.cpp", "system-call", "syscall"),
    ("app/main.cpp", "system-call", "popen"),
    ("app/main.cpp", "system-call", "system"),
    ("app/main.cpp", "system-call", "syscall"),
    ("src/hotel (liblirvo_hotel.a)", "private-symbol", "src/foundation/delivery"),
}
# The private folders as configure writes them (cmake/Lirvo.cmake, lirvo_check_layers).
private = "private src/foundation/delivery\nmay src/service\nwhy only the service layer decides on them\n"

with tempfile.TemporaryDirectory() as build:
    with open(os.path.join(build, "CMakeCache.txt"), "w", encoding="utf-8") as f:
        f.write("CMAKE_HOME_DIRECTORY:INTERNAL=%s\n" % planted)
    os.makedirs(os.path.join(build, "layers"))
    with open(os.path.join(build, "layers", "folders.txt"), "w", encoding="utf-8") as f:
        f.write(private)
    commands = []
    for folder, target, files, unity in libraries:
        objects = os.path.join(build, folder, "CMakeFiles", target + ".dir")
        os.makedirs(os.path.join(objects, "Unity"))
        made = []
        if unity:
            batch = os.path.join(objects, "Unity", "unity_0_cxx.cxx")
            with open(batch, "w", encoding="utf-8") as f:
                f.write("".join('#include "%s"\n' % os.path.join(planted, folder, name) for name in files))
            output = os.path.relpath(os.path.join(objects, "Unity", "unity_0_cxx.cxx.o"), build)
            command = [compiler, "-std=c++20", "-O2", "-o", output, "-c", batch]
            commands.append({"directory": build, "command": " ".join(command), "file": batch})
            subprocess.run(command, cwd=build, check=True)
            made.append(output)
        else:
            for name in files:
                output = os.path.relpath(os.path.join(objects, name + ".o"), build)
                subprocess.run([compiler, "-std=c++20", "-O2", "-o", output, "-c",
                                os.path.join(planted, folder, name)], cwd=build, check=True)
                made.append(output)
        if target.startswith("lirvo_"):
            subprocess.run(["ar", "qc", os.path.join(folder, "lib%s.a" % target)] + made, cwd=build, check=True)
    with open(os.path.join(build, "compile_commands.json"), "w", encoding="utf-8") as f:
        json.dump(commands, f)
    run = subprocess.run([sys.executable, checker, build], capture_output=True, text=True)

failures = []
found = set()
for line in run.stdout.splitlines():
    match = re.match(r"^([^:]+): ([a-z-]+): (?:needs (\w+), a system call kept to platform/core/Posix\.cpp \(use: "
                     r"(?:core::Posix::|the C library).*\)|its exceptions allow (\d+) .*|needs lirvo::RequestDelivery::"
                     r"requestSentWhole\(int\), defined by (\S+), which only src/service may link \(LIRVO_PRIVATE_FOLDERS, "
                     r"cmake/LayerOrder\.cmake\): only the service layer decides on them)$", line)
    if not match:
        failures.append("unreadable line: " + line)
        continue
    found.add((match.group(1), match.group(2), match.group(3) or match.group(4) or match.group(5)))
if run.returncode != 1:
    failures.append("exit status %d, expected 1" % run.returncode)
for hit in sorted(expected - found):
    failures.append("not found: %s %s %s" % hit)
for hit in sorted(found - expected):
    failures.append("found but not planted: %s %s %s" % hit)
if failures:
    print("\n".join(failures))
    print(run.stdout + run.stderr)
    sys.exit(1)
print("%d planted system calls and private symbols found, each with its file and helper; the home, a "
      "stream's read, an exception and the folder that may link the private one left alone" % len(found))
