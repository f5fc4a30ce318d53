#pragma once

#include "core/Value.h"
#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace datatest {

// Runs a python3 script (written to a file in `dir`) with the given argument
// text appended to its command line; returns standard output. *status gets the
// exit code.
inline std::string runPython(const support::TempDir& dir, const std::string& script,
                             const std::string& arguments, int* status) {
    std::string path = dir.file("script.py");
    std::ofstream(path) << script;
    return support::runCommand("python3 " + path + " " + arguments + " 2>&1", status);
}

// Strict equality: same kinds (an integer is not a real, a boolean not an
// integer), same key order, same contents all the way down.
inline ::testing::AssertionResult identical(const core::Value& a, const core::Value& b,
                                            const std::string& at = "root") {
    if (a.type() != b.type())
        return ::testing::AssertionFailure()
               << at << ": kinds differ (" << a.typeName() << " vs " << b.typeName() << ")";
    switch (a.type()) {
    case core::Value::Type::Array:
        if (a.size() != b.size())
            return ::testing::AssertionFailure() << at << ": sizes differ";
        for (std::size_t i = 0; i < a.size(); ++i) {
            auto r = identical(a.at(i), b.at(i), at + "[" + std::to_string(i) + "]");
            if (!r)
                return r;
        }
        return ::testing::AssertionSuccess();
    case core::Value::Type::Dictionary:
        if (a.keys() != b.keys())
            return ::testing::AssertionFailure() << at << ": keys or their order differ";
        for (const auto& key : a.keys()) {
            auto r = identical(a[key], b[key], at + "[\"" + key + "\"]");
            if (!r)
                return r;
        }
        return ::testing::AssertionSuccess();
    default:
        if (a == b)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << at << ": " << a.description() << " vs " << b.description();
    }
}

} // namespace datatest
