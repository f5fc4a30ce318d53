#!/usr/bin/env python3
"""scripts/system-calls judges planted libraries and a program as each planted file (calls/) says:
the planted sources are compiled into liblirvo_*.a archives and a program's objects laid out as a
build lays them out (some libraries a unity batch, the program a unity batch of its one file, each
with its compile command), and the check must name exactly the files that make a banned call (a
function found by name at run time among them), each with the function and the helper, and leave
alone the home (platform/core/Posix.cpp), a stream's own read, a counted exception and a call the
standard library's own inline code makes (std::jthread's futex). The home shares its batch with a
file that writes through a pointer: the home's needs excuse the home alone. An instruction written
in a file (asm) outside platform/core is named, one with its counted exception left alone. With the
private folders configure writes (layers/folders.txt), it must name each file whose object needs a
symbol of a private folder it may not link, or defines one itself (a source added to the target,
$<TARGET_OBJECTS:...>, an OBJECT library, a copied file in a unity batch), with the way out, and
leave alone the folder that may. A second run, reading what the first compiled, says the same."""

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
# A target without "lirvo_" is a program, and one ending in "_objects" an OBJECT library: their
# objects stay in their CMakeFiles folder, no archive. A file from another folder ("../") is a
# source added to the target, its object named as CMake names it ("__/"); a library's fifth field,
# objects of another target's it holds ($<TARGET_OBJECTS:...>).
libraries = [
    ("src/search", "lirvo_search", ["RawRead.cpp", "ShellsOut.cpp", "LooksUpWrite.cpp", "EntersTheKernel.cpp"],
     False),
    ("app", "lirvo", ["main.cpp"], True),
    ("src/foundation/delivery", "lirvo_foundation_delivery", ["RequestDelivery.cpp"], False),
    ("src/service", "lirvo_service", ["ReadsTheDelivery.cpp"], False),
    ("src/hotel", "lirvo_hotel", ["WriteLoop.cpp", "DeclaresTheDelivery.cpp", "../foundation/delivery/RequestDelivery.cpp"],
     False),
    ("src/search", "lirvo_search_delivery_objects", ["../foundation/delivery/RequestDelivery.cpp"], False),
    ("app/world", "lirvo_world", ["ForkExec.cpp"], False),
    ("src/user", "lirvo_user", ["Harmless.cpp", "SpawnsAChild.cpp", "WaitsForAThread.cpp", "CopiedDelivery.cpp"], True),
    # The home shares its unity batch with a file that writes through a pointer: the home's needs
    # excuse only the home.
    ("platform/core", "lirvo_platform_core", ["Posix.cpp", "PointsAtWrite.cpp"], True),
    ("src/shell", "lirvo_shell", ["Excused.cpp", "OverExcused.cpp", "KeepsInARegister.cpp"], False,
     ["src/foundation/delivery/CMakeFiles/lirvo_foundation_delivery.dir/RequestDelivery.cpp.o"]),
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
    ("platform/core/PointsAtWrite.cpp", "system-call", "write"),
    ("src/search/LooksUpWrite.cpp", "system-call", "dlsym"),
    ("src/search/EntersTheKernel.cpp", "asm", "6"),
    ("src/hotel/DeclaresTheDelivery.cpp (liblirvo_hotel.a, src/hotel)", "private-symbol", "needs"),
    ("src/foundation/delivery/RequestDelivery.cpp (liblirvo_hotel.a, src/hotel)", "private-symbol", "defines"),
    ("src/foundation/delivery/RequestDelivery.cpp (lirvo_search_delivery_objects, src/search)", "private-symbol",
     "defines"),
    ("src/foundation/delivery/RequestDelivery.cpp (liblirvo_shell.a, src/shell)", "private-symbol", "defines"),
    ("src/user/CopiedDelivery.cpp (liblirvo_user.a, src/user)", "private-symbol", "defines"),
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
    for folder, target, files, unity, *held in libraries:
        objects = os.path.join(build, folder, "CMakeFiles", target + ".dir")
        os.makedirs(os.path.join(objects, "Unity"))
        made = []
        if unity:
            batch = os.path.join(objects, "Unity", "unity_0_cxx.cxx")
            with open(batch, "w", encoding="utf-8") as f:
                f.write("".join('#include "%s"\n' % os.path.normpath(os.path.join(planted, folder, name))
                                for name in files))
            output = os.path.relpath(os.path.join(objects, "Unity", "unity_0_cxx.cxx.o"), build)
            command = [compiler, "-std=c++20", "-O2", "-o", output, "-c", batch]
            commands.append({"directory": build, "command": " ".join(command), "file": batch})
            subprocess.run(command, cwd=build, check=True)
            made.append(output)
        else:
            for name in files:
                output = os.path.relpath(os.path.join(objects, name.replace("../", "__/") + ".o"), build)
                os.makedirs(os.path.join(build, os.path.dirname(output)), exist_ok=True)
                source = os.path.normpath(os.path.join(planted, folder, name))
                command = [compiler, "-std=c++20", "-O2", "-o", output, "-c", source]
                commands.append({"directory": build, "command": " ".join(command), "file": source})
                subprocess.run(command, cwd=build, check=True)
                made.append(output)
        if target.startswith("lirvo_") and not target.endswith("_objects"):
            made += held[0] if held else []
            subprocess.run(["ar", "qc", os.path.join(folder, "lib%s.a" % target)] + made, cwd=build, check=True)
    with open(os.path.join(build, "compile_commands.json"), "w", encoding="utf-8") as f:
        json.dump(commands, f)
    run = subprocess.run([sys.executable, checker, build], capture_output=True, text=True)
    # A second run reads what the first compiled (kept by each object's stamp) and says the same.
    again = subprocess.run([sys.executable, checker, build], capture_output=True, text=True)

failures = []
if again.stdout != run.stdout:
    failures.append("a second run said otherwise:\n" + again.stdout)
found = set()
sentences = {
    "system-call": r"needs (\w+), a system call kept to platform/core/Posix\.cpp \(use: (?:core::Posix::|the C library|a "
                   r"call by the function's own name).*\)",
    "unused-exception": r"its exceptions allow (\d+) .*",
    "asm": r"line (\d+) writes an instruction of its own \(asm\), .* kept to platform/core/ \(use: core::Posix .*"
           r"// lint allows asm N: reason\)",
    "private-symbol": r"(needs|defines) lirvo::RequestDelivery::requestSentWhole\(int\), (?:defined by|a symbol of) "
                      r"src/foundation/delivery, which only src/service may link \(LIRVO_PRIVATE_FOLDERS, "
                      r"cmake/LayerOrder\.cmake\): only the service layer decides on them; (?:take the call out|its code "
                      r"is there in a copy .*: take it out of the target) and use what src/service offers.*",
}
for line in run.stdout.splitlines():
    match = re.match(r"^([^:]+): ([a-z-]+): (.*)$", line)
    said = re.fullmatch(sentences.get(match.group(2), "$^"), match.group(3)) if match else None
    if not said:
        failures.append("unreadable line: " + line)
        continue
    found.add((match.group(1), match.group(2), said.group(1)))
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
print("%d planted system calls, instructions and private symbols found, each with its file and helper; the "
      "home, a stream's read, the exceptions and the folder that may link the private one left alone" % len(found))
