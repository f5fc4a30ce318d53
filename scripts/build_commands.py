"""How a build compiled each object, read in one place for the checks that compile its files again
(scripts/layer-includes, scripts/system-calls, scripts/unity-names): its compile_commands.json, a
unity batch's own files, and a command made over to compile one file another way.

Imported, never run: a script beside it adds this folder to its path with bytecode writing off, so
nothing is written into scripts/.
"""

import json
import os
import re
import shlex

UNITY_BATCH = re.compile(r"/Unity/unity_\d+_(?:cxx|c)\.(?:cxx|c)$")


class Command:
    """One entry of compile_commands.json: the folder it runs in, its words, its source and the
    object it writes (an absolute path, normalised; None when the words name no -o)."""

    def __init__(self, directory, words, file):
        self.directory = directory
        self.words = words
        self.file = file
        self.output = None
        if "-o" in words and words.index("-o") + 1 < len(words):
            self.output = os.path.normpath(os.path.join(directory, words[words.index("-o") + 1]))

    def entry(self):
        """As the entry read: {"directory", "arguments", "file"}."""
        return {"directory": self.directory, "arguments": self.words, "file": self.file}


def entries(build):
    """Every entry of BUILD's compile_commands.json, in its order; none when it has none."""
    path = os.path.join(build, "compile_commands.json")
    if not os.path.isfile(path):
        return []
    with open(path, encoding="utf-8") as f:
        read = json.load(f)
    found = []
    for entry in read:
        words = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
        found.append(Command(entry["directory"], words, entry["file"]))
    return found


def by_output(build):
    """{the object's absolute path: Command} of BUILD."""
    return {command.output: command for command in entries(build) if command.output}


def is_unity_batch(path):
    return UNITY_BATCH.search(path) is not None


def batch_sources(path):
    """The files a unity batch compiles, in its order (each as the batch names it)."""
    with open(path, encoding="utf-8") as f:
        return re.findall(r'^#include "([^"]+)"', f.read(), re.M)


def sources_of(command):
    """The files an object compiled: a unity batch's own files, else the one source."""
    path = os.path.join(command.directory, command.file)
    if is_unity_batch(path):
        return batch_sources(path)
    return [path]


def recompile_words(command, drop_optimisation=False, drop=()):
    """The command's words without what names its source and its outputs (-o, -MF, -MT, -MQ and
    their values, -c, -MD, -MMD, the source itself), ready for other flags and another file;
    without -O and -g flags when asked, and without any word of `drop`."""
    words = []
    skip = False
    for word in command.words:
        if skip:
            skip = False
            continue
        if word in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if word in ("-c", "-MD", "-MMD", command.file) or word in drop:
            continue
        if drop_optimisation and re.match(r"^-(O\w*|g\w*)$", word):
            continue
        words.append(word)
    return words
