/*
 * Renders JSON trees as text that a test can compare. show() takes the codec's own HXJCValue and
 * keeps signed, unsigned and double numbers apart, while canonical() takes a core::Value and
 * writes a notation in which string contents are hex. pythonCanonical() runs python3 over the same
 * input texts and returns its lines in input order, so line i answers canonical() of text i. Both
 * renderers recurse through containers and sort the finished pairs, which hides the dictionary's
 * own order.
 */
#pragma once

// Shared by the second JSON codec's tests: a short, kind-revealing text of a
// decoded tree, and python's json module as the independent reader.
#include "connect/HXJCArray.h"
#include "connect/HXJCDictionary.h"
#include "connect/HXJCValue.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace hxjctest {

// Numbers show their kind: 5 signed, u5 unsigned, d5 double. Keys sorted.
inline std::string show(const lirvo::HXJCValue& value) {
    using Kind = lirvo::HXJCValue::Kind;
    // Room enough: 'd', a sign, 17 digits, a point and an exponent such as e-308 take 25
    // characters.
    char number[40];
    switch (value.kind()) {
    case Kind::Nil:
        return "nil";
    case Kind::Null:
        return "null";
    case Kind::Bool:
        return value.asBool() ? "true" : "false";
    case Kind::Signed:
        return std::to_string(value.asSigned());
    case Kind::Unsigned:
        return "u" + std::to_string(value.asUnsigned());
    case Kind::Double:
        // 17 significant digits tell any two doubles apart. 2000.0 prints as d2000, so the letter
        // alone separates it from the integer 2000.
        std::snprintf(number, sizeof number, "d%.17g", value.asDouble());
        return number;
    case Kind::String:
        // The text goes in unescaped, so expected strings hold the raw decoded bytes.
        return "\"" + std::string(value.asString()) + "\"";
    case Kind::Value:
        return "value:" + value.platformValue().description();
    case Kind::Array: {
        std::string text = "[";
        for (const lirvo::HXJCValue& item : value.array()->objects())
            text += (text.size() > 1 ? "," : "") + show(item);
        return text + "]";
    }
    case Kind::Dictionary: {
        std::vector<lirvo::HXJCValue> keys;
        std::vector<lirvo::HXJCValue> objects;
        // Fills two parallel vectors, objects first and keys second in the call; index i joins a
        // key to its object.
        value.dictionary()->getObjects(&objects, &keys);
        std::vector<std::string> pairs;
        for (std::size_t i = 0; i < keys.size(); ++i)
            pairs.push_back(show(keys[i]) + ":" + show(objects[i]));
        std::sort(pairs.begin(), pairs.end());
        std::string text = "{";
        for (const std::string& pair : pairs)
            text += (text.size() > 1 ? "," : "") + pair;
        return text + "}";
    }
    }
    return "?";
}

// A canonical text both python and we can make of a JSON tree: i:<integer>,
// d:<%.17g>, s:<UTF-8 hex>, true, false, null, [..], {key=value,...} with the
// keys in byte order of their hex.
inline std::string hex(const std::string& text) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    // unsigned char matters: a negative char would index before the table. The byte 0xE4 gives
    // "e4".
    for (unsigned char c : text) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

inline std::string canonical(const core::Value& value) {
    char number[40];
    switch (value.type()) {
    case core::Value::Type::Null:
        return "null";
    case core::Value::Type::Bool:
        return value.asBool() ? "true" : "false";
    case core::Value::Type::Integer:
        return "i:" + std::to_string(value.asInteger());
    case core::Value::Type::Decimal:
        return "i:" + value.asString(); // the codec's unsigned numbers past the signed range
    case core::Value::Type::Double:
        // The same %.17g as in the script below, so equal doubles give equal text.
        std::snprintf(number, sizeof number, "d:%.17g", value.asDouble());
        return number;
    case core::Value::Type::String:
        return "s:" + hex(value.asString());
    case core::Value::Type::Array: {
        std::string text = "[";
        for (std::size_t i = 0; i < value.size(); ++i)
            text += (i ? "," : "") + canonical(value.at(i));
        return text + "]";
    }
    case core::Value::Type::Dictionary: {
        std::vector<std::string> pairs;
        for (const auto& [key, member] : value.entries())
            pairs.push_back(hex(key) + "=" + canonical(member));
        // Sorts whole pairs, '=' included, exactly as the script does. Key "a" (61=) therefore
        // follows "a0" (6130=), since '=' sorts after '3'.
        std::sort(pairs.begin(), pairs.end());
        std::string text = "{";
        for (std::size_t i = 0; i < pairs.size(); ++i)
            text += (i ? "," : "") + pairs[i];
        return text + "}";
    }
    default:
        return "?";
    }
}

// What python's json.loads makes of each text, in the same canonical form
// (one line per text).
inline std::vector<std::string> pythonCanonical(const std::vector<std::string>& texts) {
    support::TempDir folder;
    // Binary mode keeps "\r\n" as given, and the temporary stream closes with the statement, so
    // the bytes are written before python starts.
    for (std::size_t i = 0; i < texts.size(); ++i)
        std::ofstream(folder.file(std::to_string(i) + ".json"), std::ios::binary) << texts[i];
    // True and False are tested before int because python's bool is a subclass of int and would
    // print as i:1.
    const std::string script = R"PY(
import json, sys
def canon(o):
    if o is None: return "null"
    if o is True: return "true"
    if o is False: return "false"
    if isinstance(o, int): return "i:%d" % o
    if isinstance(o, float): return "d:%.17g" % o
    if isinstance(o, str): return "s:" + o.encode("utf-8").hex()
    if isinstance(o, list): return "[" + ",".join(canon(x) for x in o) + "]"
    return "{" + ",".join(sorted(k.encode("utf-8").hex() + "=" + canon(v) for k, v in o.items())) + "}"
folder, count = sys.argv[1], int(sys.argv[2])
for i in range(count):
    with open("%s/%d.json" % (folder, i), "rb") as f:
        print(canon(json.loads(f.read().decode("utf-8"))))
)PY";
    std::ofstream(folder.file("canon.py")) << script;
    int status = -1;
    std::string output = support::runCommand("python3 '" + folder.file("canon.py") + "' '" + folder.path() +
                                                 "' " + std::to_string(texts.size()) + " 2>&1",
                                             &status);
    std::vector<std::string> lines;
    std::size_t start = 0;
    // A final newline adds no empty line: "a\nb\n" gives two entries.
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        if (end == std::string::npos)
            end = output.size();
        lines.push_back(output.substr(start, end - start));
        start = end + 1;
    }
    // The whole output, with stderr merged in, goes to the front, where a caller can print it as
    // the reason.
    if (status != 0)
        lines.insert(lines.begin(), "python failed: " + output);
    return lines;
}

} // namespace hxjctest
