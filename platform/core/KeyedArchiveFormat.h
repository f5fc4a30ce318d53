#pragma once

#include "core/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// The layout of a keyed archive, shared by the archiver and the unarchiver:
// a property list {"$version": 100000, "$archiver": "NSKeyedArchiver",
// "$top": {key: reference}, "$objects": ["$null", ...]}. Strings, numbers and
// data are entries of "$objects" as they are; containers, dates, the null
// object and objects of our own classes are dictionaries naming their class
// entry under "$class". A reference (UID) reads as {"CF$UID": n}; 0 is nil.
class KeyedArchiveFormat final {
public:
    static constexpr std::int64_t kVersion = 100000;
    static constexpr const char* kArchiverName = "NSKeyedArchiver";
    static constexpr const char* kVersionKey = "$version";
    static constexpr const char* kArchiverKey = "$archiver";
    static constexpr const char* kTopKey = "$top";
    static constexpr const char* kObjectsKey = "$objects";
    static constexpr const char* kNullEntry = "$null";
    static constexpr const char* kClassKey = "$class";
    static constexpr const char* kClassNameKey = "$classname";
    static constexpr const char* kClassesKey = "$classes";
    static constexpr const char* kUidKey = "CF$UID";
    static constexpr const char* kRootObjectName = "NSObject";

    static constexpr const char* kKeysKey = "NS.keys";
    static constexpr const char* kObjectsMemberKey = "NS.objects";
    static constexpr const char* kTimeKey = "NS.time";
    static constexpr const char* kStringKey = "NS.string";
    static constexpr const char* kDataKey = "NS.data";

    // Dates are seconds since 2001-01-01 UTC.
    static constexpr double kSecondsFrom1970To2001 = 978307200.0;

    // The value classes every unarchive accepts, and how they read.
    enum class ValueClass { None, Dictionary, Array, String, Data, Date, Null };
    static ValueClass valueClassNamed(std::string_view name);

    // The class chains the archiver writes for the value classes.
    static std::vector<std::string> dictionaryChain();
    static std::vector<std::string> arrayChain();
    static std::vector<std::string> dateChain();
    static std::vector<std::string> nullChain();

    static Value reference(std::uint64_t uid);
    // The UID of a reference; none for anything else.
    static std::optional<std::uint64_t> uidOf(const Value& value);
};

} // namespace core
