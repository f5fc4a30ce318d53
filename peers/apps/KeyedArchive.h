#pragma once

#include "core/Bytes.h"
#include "core/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace apps {

// The keyed archives a peer application hands the client on a pasteboard,
// and reads back from it, written and read straight on libplist's nodes (the
// client's own archiver is not used, so each side checks the other).
//
// The archive is a whole core::Value tree. An object of a class other than
// the value classes is a dictionary holding "$classes" (its class chain, the
// class first, e.g. ["HeronApiReq", "NSObject"]) beside its fields. Among an
// object's fields (and the top-level entries) numbers and booleans are
// written inline, as a coder's typed encoders write them; everything else is
// a reference, null being the nil reference. Inside dictionaries and arrays a
// null is the null object. Dates are "NSDate" objects with "NS.time".
class KeyedArchive final {
public:
    static constexpr const char* kClassesKey = "$classes";
    static constexpr std::size_t kMaxNestingDepth = 512;
    // What an archive may stand for, counted as a tree: an object referenced
    // many times counts each time (a reader that walks the result meets it
    // each time), as the client's unarchiver counts.
    static constexpr std::uint64_t kMaxDecodedValues = 1000000;
    // The bytes of text and data it may stand for, counted the same way (a
    // text referenced twice counts twice), as the client's unarchiver bounds
    // them: a few kilobytes of shared references stood for a gigabyte.
    static constexpr std::uint64_t kMaxDecodedBytes = 16 * 1024 * 1024;

    // An object of the given class chain ("NSObject" is added) and fields.
    static core::Value object(std::vector<std::string> chain, core::Value fields = core::Value::dictionary());
    static bool isObject(const core::Value& value);
    static std::string className(const core::Value& object);

    // The archive of these top-level entries; none when a member has no
    // archive form (text that is not UTF-8, nesting past 512).
    static std::optional<core::Bytes> write(const core::Value& top, std::string* reason = nullptr);
    static std::optional<core::Bytes> writeRoot(const core::Value& root, std::string* reason = nullptr);

    // The top-level entries, every reference resolved (an object referenced
    // twice is one shared value); null with a reason when the bytes are no
    // archive we can read, or stand for more than kMaxDecodedValues values
    // or kMaxDecodedBytes bytes of text and data.
    static core::Value read(const core::Bytes& data, std::string* reason = nullptr);
    static core::Value readRoot(const core::Bytes& data, std::string* reason = nullptr);
};

} // namespace apps
