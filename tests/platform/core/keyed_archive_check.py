"""An independent reader and writer of keyed archives, on python's plistlib.

  keyed_archive_check.py check DIR   asserts what the archives in DIR hold
  keyed_archive_check.py write DIR   writes hand-built archives into DIR
"""
import math
import plistlib
import sys

NULL = object()  # the null object inside a container
DICT_CHAIN = ["NSMutableDictionary", "NSDictionary", "NSObject"]
ARRAY_CHAIN = ["NSMutableArray", "NSArray", "NSObject"]


def load(path, top_key):
    data = open(path, "rb").read()
    assert data.startswith(b"bplist00"), path + ": not a binary property list v1.0"
    archive = plistlib.loads(data)
    assert archive["$archiver"] == "NSKeyedArchiver", archive["$archiver"]
    assert archive["$version"] == 100000, archive["$version"]
    assert list(archive["$top"]) == [top_key], archive["$top"]
    objects = archive["$objects"]
    assert objects[0] == "$null"
    return archive, objects


class Reader:
    def __init__(self, objects):
        self.objects = objects
        self.chains = {}  # class name -> chain

    def cls(self, entry):
        ref = entry["$class"]
        assert isinstance(ref, plistlib.UID)
        klass = self.objects[ref.data]
        name, chain = klass["$classname"], klass["$classes"]
        assert chain[0] == name and chain[-1] == "NSObject", chain
        self.chains[name] = chain
        return name, chain

    def ref(self, uid):
        assert isinstance(uid, plistlib.UID), repr(uid)
        if uid.data == 0:
            return None
        entry = self.objects[uid.data]
        if not isinstance(entry, dict):
            assert isinstance(entry, (str, int, float, bool, bytes)), repr(entry)
            return entry
        name, chain = self.cls(entry)
        if name == "NSMutableDictionary":
            assert chain == DICT_CHAIN, chain
            keys = [self.ref(k) for k in entry["NS.keys"]]
            assert all(isinstance(k, str) for k in keys)
            return {k: self.member(v) for k, v in zip(keys, entry["NS.objects"])}
        if name == "NSMutableArray":
            assert chain == ARRAY_CHAIN, chain
            return [self.member(v) for v in entry["NS.objects"]]
        if name == "NSDate":
            assert chain == ["NSDate", "NSObject"]
            assert isinstance(entry["NS.time"], float)
            return ("date", entry["NS.time"])
        if name == "NSNull":
            assert chain == ["NSNull", "NSObject"]
            return NULL
        fields = {}
        for key, value in entry.items():
            if key == "$class":
                continue
            fields[key] = self.ref(value) if isinstance(value, plistlib.UID) else ("inline", value)
        return (name, fields)

    def member(self, uid):
        assert uid.data != 0, "a container member is never nil"
        return self.ref(uid)


def read_root(path, top_key="root"):
    archive, objects = load(path, top_key)
    reader = Reader(objects)
    return reader.ref(archive["$top"][top_key]), reader


def check_values(path):
    root, _ = read_root(path)
    assert root == {
        "name": "上海浦东 青禾酒店",
        "when": ("date", 86400.25),
        "list": [1, NULL, "二"],
        "bytes": b"\x00\x01\xfe",
        "count": 42,
        "ratio": 2.5,
        "flag": True,
        "nested": {"inner": {"deep": []}},
    }, root
    # Numbers keep their kind.
    assert type(root["count"]) is int and type(root["flag"]) is bool and type(root["ratio"]) is float


def check_record(fields, title, child):
    assert fields["count"] == ("inline", -7), fields["count"]
    assert fields["small"] == ("inline", -2147483648)
    assert fields["large"] == ("inline", 9007199254740993)
    assert fields["flag"] == ("inline", True)
    assert fields["ratio"] == ("inline", 1.5)
    assert fields["precise"] == ("inline", 0.1)
    assert fields["title"] == title, fields["title"]
    assert fields["info"] == {"stars": 5, "tags": ["wifi", "早餐"]}, fields["info"]
    assert fields["child"] == child, fields["child"]
    # python's True == 1 and 1 == 1.0: the kinds are checked apart.
    kinds = {k: type(fields[k][1]) for k in ("count", "small", "large", "flag", "ratio", "precise")}
    assert kinds == {"count": int, "small": int, "large": int, "flag": bool, "ratio": float, "precise": float}, kinds


def check_class(path, top_key="root", name="SampleRecord"):
    root, reader = read_root(path, top_key)
    assert root[0] == name, root[0]
    assert reader.chains[name] == [name, "SampleBase", "NSObject"], reader.chains
    child = root[1]["child"]
    assert child[0] == name
    check_record(child[1], "child", None)  # nil is reference 0
    check_record(root[1], "上海 外滩", child)


def check_nested(path):
    root, _ = read_root(path)
    assert root["kind"] == "outer"
    inner = plistlib.loads(root["payload"])
    assert inner["$archiver"] == "NSKeyedArchiver"
    reader = Reader(inner["$objects"])
    assert reader.ref(inner["$top"]["root"]) == {"inner": "值", "when": ("date", -0.5)}


def check(folder):
    check_values(folder + "/values.archive")
    check_class(folder + "/record.archive")
    check_nested(folder + "/nested.archive")
    check_class(folder + "/renamed.archive", top_key="object", name="LegacyRecord")
    print("checked 4 archives")


def cls(objects, chain):
    objects.append({"$classname": chain[0], "$classes": chain})
    return plistlib.UID(len(objects) - 1)


def add(objects, entry):
    objects.append(entry)
    return plistlib.UID(len(objects) - 1)


def save(path, top, objects):
    archive = {"$version": 100000, "$archiver": "NSKeyedArchiver", "$top": top, "$objects": objects}
    with open(path, "wb") as f:
        plistlib.dump(archive, f, fmt=plistlib.FMT_BINARY)


def write(folder):
    # Values in the immutable names other archivers use, a container met
    # twice, the null object, a date before 2001 and text outside the BMP.
    objects = ["$null"]
    dictionary = cls(objects, ["NSDictionary", "NSObject"])
    array = cls(objects, ["NSArray", "NSObject"])
    date = cls(objects, ["NSDate", "NSObject"])
    null = add(objects, {"$class": cls(objects, ["NSNull", "NSObject"])})
    shared = add(objects, {"NS.objects": [add(objects, "共享"), add(objects, 3)], "$class": array})
    members = {
        "shared1": shared,
        "shared2": shared,
        "none": null,
        "when": add(objects, {"NS.time": -1.5, "$class": date}),
        "emoji": add(objects, "😀 表情"),
        "real": add(objects, 0.25),
        "yes": add(objects, True),
        "bytes": add(objects, b"\x00\xff"),
    }
    keys = [add(objects, k) for k in members]
    root = add(objects, {"NS.keys": keys, "NS.objects": list(members.values()), "$class": dictionary})
    save(folder + "/python-values.archive", {"root": root}, objects)

    # An object of our own class, written by hand with every field kind.
    objects = ["$null"]
    record = add(objects, {})
    objects[record.data] = {
        "count": 11,
        "small": -3,
        "large": 1 << 40,
        "flag": True,
        "ratio": 0.5,
        "precise": 1e-3,
        "title": add(objects, "来自 python"),
        "info": plistlib.UID(0),
        "child": plistlib.UID(0),
        "$class": cls(objects, ["SampleRecord", "SampleBase", "NSObject"]),
    }
    save(folder + "/python-record.archive", {"object": record}, objects)
    print("wrote 2 archives")


if __name__ == "__main__":
    {"check": check, "write": write}[sys.argv[1]](sys.argv[2])
