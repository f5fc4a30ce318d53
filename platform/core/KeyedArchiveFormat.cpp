/*
 * Maps class names to the value kinds they stand for, supplies the class chains written for those
 * kinds, and builds and recognises the one-entry dictionaries that serve as references.
 */
#include "core/KeyedArchiveFormat.h"

namespace core {

KeyedArchiveFormat::ValueClass KeyedArchiveFormat::valueClassNamed(std::string_view name) {
    if (name == "NSDictionary" || name == "NSMutableDictionary")
        return ValueClass::Dictionary;
    if (name == "NSArray" || name == "NSMutableArray")
        return ValueClass::Array;
    if (name == "NSString" || name == "NSMutableString")
        return ValueClass::String;
    if (name == "NSData" || name == "NSMutableData")
        return ValueClass::Data;
    if (name == "NSDate")
        return ValueClass::Date;
    if (name == "NSNull")
        return ValueClass::Null;
    // Names match exactly and case counts; any other name, a class of our own included, gives
    // None.
    return ValueClass::None;
}

std::vector<std::string> KeyedArchiveFormat::dictionaryChain() {
    // Most derived class first and the root last; KeyedArchiver::classEntry() takes the first as
    // the class name and stops at the root.
    return {"NSMutableDictionary", "NSDictionary", kRootObjectName};
}

std::vector<std::string> KeyedArchiveFormat::arrayChain() {
    return {"NSMutableArray", "NSArray", kRootObjectName};
}

std::vector<std::string> KeyedArchiveFormat::dateChain() {
    return {"NSDate", kRootObjectName};
}

std::vector<std::string> KeyedArchiveFormat::nullChain() {
    return {"NSNull", kRootObjectName};
}

Value KeyedArchiveFormat::reference(std::uint64_t uid) {
    return Value::dictionary({{kUidKey, Value(static_cast<long long>(uid))}});
}

std::optional<std::uint64_t> KeyedArchiveFormat::uidOf(const Value& value) {
    // Exactly one entry is required, so a dictionary that holds the UID key among others is not
    // taken for a reference.
    if (!value.isDictionary() || value.size() != 1)
        return std::nullopt;
    const auto& entry = value.entries().front();
    if (entry.first != kUidKey || !entry.second.isInteger() || entry.second.asInteger() < 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(entry.second.asInteger());
}

} // namespace core
