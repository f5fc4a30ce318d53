#pragma once

#include "core/Value.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace lirvo {

class HXJCArray;
class HXJCDictionary;

// One object of the Kite connect layer's second JSON codec: nil (no object),
// the null object, the two booleans, a signed or unsigned 64-bit number, a
// double, a string, one of the codec's collections, or a platform value
// (core::Value) such as a copy of a mutable collection or a tree handed to
// the encoder.
//
// Strings and collections are shared: copying an HXJCValue hands on the same
// object, and isSameObject tells identical objects apart from equal ones.
// Strings never change once made.
class HXJCValue final {
public:
    enum class Kind { Nil, Null, Bool, Signed, Unsigned, Double, String, Array, Dictionary, Value };

    HXJCValue() = default; // nil
    // A platform value; core::Value null stands for the null object.
    HXJCValue(core::Value value);
    HXJCValue(std::shared_ptr<HXJCArray> array);
    HXJCValue(std::shared_ptr<HXJCDictionary> dictionary);

    static HXJCValue null();
    static HXJCValue boolean(bool value);
    static HXJCValue signedInteger(std::int64_t value);
    static HXJCValue unsignedInteger(std::uint64_t value);
    static HXJCValue real(double value);
    static HXJCValue string(std::string text);
    static HXJCValue string(std::shared_ptr<const std::string> text);

    Kind kind() const { return m_kind; }
    bool isNil() const { return m_kind == Kind::Nil; }
    bool isString() const;
    bool isNumber() const;

    bool asBool() const;
    std::int64_t asSigned() const;
    std::uint64_t asUnsigned() const;
    double asDouble() const;
    // The text of a string (also of a platform string value); empty otherwise.
    const std::string& asString() const;
    // The string's storage (its identity); null for other kinds.
    const void* stringStorage() const { return m_kind == Kind::String ? m_object.get() : nullptr; }
    // The collection (owned by this value and its copies); null for other kinds.
    HXJCArray* array() const;
    HXJCDictionary* dictionary() const;
    // The wrapped platform value; null for other kinds.
    const core::Value& platformValue() const;

    // The platform's class name of the object, as messages name it.
    std::string className() const;
    // The "%@" text.
    std::string description() const;
    // The same object: one string or collection storage (scalars are never
    // the same object, they have no identity).
    bool isSameObject(const HXJCValue& other) const;
    // isEqual: strings by text, numbers by value across kinds, collections
    // member by member.
    bool operator==(const HXJCValue& other) const;
    bool operator!=(const HXJCValue& other) const { return !(*this == other); }

    // As a platform value: dictionaries in slot order, an unsigned number
    // above the signed range as a decimal with its exact text, the null
    // object as null (a present member inside a dictionary).
    core::Value toValue() const;

private:
    Kind m_kind{Kind::Nil};
    union {
        std::uint64_t m_unsigned = 0;
        std::int64_t m_signed;
        double m_double;
        bool m_bool;
    };
    // The string (a const std::string), the collection, or the wrapped
    // core::Value, by kind: one pointer keeps a value small (32 bytes), which
    // the collections' blocks and tables are made of.
    std::shared_ptr<void> m_object;
};

static_assert(sizeof(HXJCValue) == 32, "a kind, one scalar word and one shared pointer");

} // namespace lirvo
