/*
 * Implements the codec's tagged value: numbers sit in the value itself, while strings, collections
 * and wrapped platform values are counted heap objects behind one pointer. The kind says which
 * member is live and which type the pointer has, so the factories set both together and release
 * uses the kind to destroy the right object. Conversion to platform values walks the tree
 * recursively, and descriptions and comparisons with wrapped values are built on it.
 */
#include "connect/HXJCValue.h"

#include "connect/HXJCArray.h"
#include "connect/HXJCDictionary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace lirvo {

namespace {

// A string object: its text never changes. One heap block: the count, the
// length and the bytes right behind them, with a zero byte after the last. A
// text of 4 GiB or more has its length in the eight bytes after the header
// instead (kLongText in the header's length).
class HXJCStringObject final : public HXJCCounted {
public:
    // Allocates everything at once: "abc" takes 8 bytes of header, 3 of text and 1 for the zero
    // byte, 12 in all. The text is copied, so the caller's view need not outlive the call.
    static HXJCStringObject* make(std::string_view text) {
        const bool isLong = text.size() >= kLongText;
        const std::size_t lengthBytes = isLong ? sizeof(std::uint64_t) : 0;
        void* memory = ::operator new(sizeof(HXJCStringObject) + lengthBytes + text.size() + 1);
        auto* made =
            new (memory) HXJCStringObject(isLong ? kLongText : static_cast<std::uint32_t>(text.size()));
        if (isLong) {
            const std::uint64_t length = text.size();
            // Copied as bytes, as text() reads it back, because no 64-bit object was created in
            // this raw storage.
            std::memcpy(reinterpret_cast<char*>(made + 1), &length, sizeof length);
        }
        char* bytes = reinterpret_cast<char*>(made + 1) + lengthBytes;
        // An empty view may have a null data pointer, which must not be passed to memcpy even for
        // zero bytes.
        if (!text.empty())
            std::memcpy(bytes, text.data(), text.size());
        bytes[text.size()] = '\0';
        return made;
    }
    // Undoes make: the object was placed in raw storage larger than its type, so the destructor
    // and the release of the memory are separate steps.
    static void free(HXJCStringObject* string) {
        string->~HXJCStringObject();
        ::operator delete(string);
    }

    // The view points into this object and is good only while a reference to it is held.
    std::string_view text() const {
        const char* behind = reinterpret_cast<const char*>(this + 1);
        if (m_size != kLongText) [[likely]]
            return {behind, m_size};
        std::uint64_t length;
        std::memcpy(&length, behind, sizeof length);
        return {behind + sizeof length, static_cast<std::size_t>(length)};
    }

private:
    static constexpr std::uint32_t kLongText = UINT32_MAX;

    explicit HXJCStringObject(std::uint32_t size)
        : m_size(size) {}
    ~HXJCStringObject() = default;

    std::uint32_t m_size;
};
// The bytes are found at this + 1, so the header size fixes the layout. Eight bytes also leave the
// long length that follows aligned.
static_assert(sizeof(HXJCStringObject) == 8, "the count and the length");

// A wrapped platform value.
struct HXJCPlatformObject final : HXJCCounted {
    explicit HXJCPlatformObject(core::Value made)
        : value(std::move(made)) {}
    core::Value value;
};

// Conversion stops here: a mutable collection may hold itself.
constexpr std::size_t kMaxConversionDepth = 1024;

// Two numbers by value, across signed, unsigned, double and boolean.
bool sameNumber(const HXJCValue& a, const HXJCValue& b) {
    using Kind = HXJCValue::Kind;
    auto exact = [](const HXJCValue& v) -> long double {
        switch (v.kind()) {
        case Kind::Signed:
            return static_cast<long double>(v.asSigned());
        case Kind::Unsigned:
            return static_cast<long double>(v.asUnsigned());
        default:
            return static_cast<long double>(v.asDouble());
        }
    };
    // One double is enough to compare as floating point, so 1 equals 1.0, and a NaN equals
    // nothing, itself included.
    if (a.kind() == Kind::Double || b.kind() == Kind::Double)
        return exact(a) == exact(b);
    // Signs are compared first because the two integer kinds can share a bit pattern: Signed -1
    // and Unsigned 18446744073709551615 must differ. An Unsigned is never negative, so asSigned is
    // not asked about it. Once the signs agree, both fit the type used for the final comparison.
    const bool aNegative = a.kind() != Kind::Unsigned && a.asSigned() < 0;
    const bool bNegative = b.kind() != Kind::Unsigned && b.asSigned() < 0;
    if (aNegative != bNegative)
        return false;
    return aNegative ? a.asSigned() == b.asSigned() : a.asUnsigned() == b.asUnsigned();
}

// Builds a new platform tree, depth first. The depth counts the collections around the value:
// those at 0 to 1023 are filled, and one at 1024 comes out empty, which ends the walk of a
// collection that holds itself.
core::Value convert(const HXJCValue& value, std::size_t depth) {
    using Kind = HXJCValue::Kind;
    switch (value.kind()) {
    case Kind::Nil:
    case Kind::Null:
        return core::Value();
    case Kind::Bool:
        return core::Value(value.asBool());
    case Kind::Signed:
        return core::Value(static_cast<long long>(value.asSigned()));
    case Kind::Unsigned:
        // The platform integer is signed, so 9223372036854775807 stays an integer, while
        // 9223372036854775808 becomes a decimal made from its digits and loses no precision.
        if (value.asUnsigned() <= static_cast<std::uint64_t>(INT64_MAX))
            return core::Value(static_cast<long long>(value.asUnsigned()));
        return core::Value::decimal(std::to_string(value.asUnsigned()));
    case Kind::Double:
        return core::Value(value.asDouble());
    case Kind::String:
        return core::Value(std::string(value.asString()));
    case Kind::Value:
        return value.platformValue();
    case Kind::Array: {
        core::Value array = core::Value::array();
        if (depth >= kMaxConversionDepth)
            return array;
        array.reserve(value.array()->count());
        for (const HXJCValue& item : value.array()->objects())
            array.append(convert(item, depth + 1));
        return array;
    }
    case Kind::Dictionary: {
        std::vector<core::DictionaryStorage::Entry> entries;
        if (depth < kMaxConversionDepth) {
            std::vector<HXJCValue> keys;
            std::vector<HXJCValue> objects;
            value.dictionary()->getObjects(&objects, &keys);
            entries.reserve(keys.size());
            // Platform keys are strings, so any other key is replaced by its description; the
            // number 5 becomes "5".
            for (std::size_t i = 0; i < keys.size(); ++i)
                entries.emplace_back(keys[i].isString() ? std::string(keys[i].asString())
                                                        : keys[i].description(),
                                     convert(objects[i], depth + 1));
        }
        return core::Value::dictionary(std::move(entries));
    }
    }
    return core::Value();
}

} // namespace

// Wraps without unpacking: a platform number or null still has kind Value, so isNumber is false
// for it and the numeric getters give zero.
HXJCValue::HXJCValue(core::Value value)
    : m_kind(Kind::Value) {
    m_object = new HXJCPlatformObject(std::move(value));
}

// Takes over the reference the caller holds, without counting another. The caller must not release
// it as well.
HXJCValue HXJCValue::adopt(HXJCArray* array) {
    HXJCValue made;
    made.m_kind = Kind::Array;
    made.m_object = array;
    return made;
}

HXJCValue HXJCValue::adopt(HXJCDictionary* dictionary) {
    HXJCValue made;
    made.m_kind = Kind::Dictionary;
    made.m_object = dictionary;
    return made;
}

// For a caller that keeps its own reference: the value adds one and drops it independently.
HXJCValue HXJCValue::retained(HXJCArray* array) {
    HXJCValue made = adopt(array);
    made.retain();
    return made;
}

HXJCValue HXJCValue::retained(HXJCDictionary* dictionary) {
    HXJCValue made = adopt(dictionary);
    made.retain();
    return made;
}

// Call only for String, Array, Dictionary and Value, the kinds that have an object; for the others
// m_object is not a pointer to one.
void HXJCValue::release() {
    if (!m_object->release())
        return;
    // The object is deleted through its exact type, chosen by kind, so a new kind with an object
    // needs its own case here; otherwise it would be destroyed as a platform object.
    switch (m_kind) {
    case Kind::String:
        HXJCStringObject::free(static_cast<HXJCStringObject*>(m_object));
        break;
    case Kind::Array:
        delete static_cast<HXJCArray*>(m_object);
        break;
    case Kind::Dictionary:
        delete static_cast<HXJCDictionary*>(m_object);
        break;
    default:
        delete static_cast<HXJCPlatformObject*>(m_object);
        break;
    }
}

HXJCArray* HXJCValue::array() const {
    return m_kind == Kind::Array ? static_cast<HXJCArray*>(m_object) : nullptr;
}

HXJCDictionary* HXJCValue::dictionary() const {
    return m_kind == Kind::Dictionary ? static_cast<HXJCDictionary*>(m_object) : nullptr;
}

const core::Value& HXJCValue::platformValue() const {
    // Gives other kinds something to refer to that outlives the call. For kind Value the reference
    // points into the counted object and ends with it.
    static const core::Value none;
    return m_kind == Kind::Value ? static_cast<const HXJCPlatformObject*>(m_object)->value : none;
}

HXJCValue HXJCValue::null() {
    HXJCValue made;
    made.m_kind = Kind::Null;
    return made;
}

HXJCValue HXJCValue::boolean(bool value) {
    HXJCValue made;
    made.m_kind = Kind::Bool;
    made.m_bool = value;
    return made;
}

HXJCValue HXJCValue::signedInteger(std::int64_t value) {
    HXJCValue made;
    made.m_kind = Kind::Signed;
    made.m_signed = value;
    return made;
}

HXJCValue HXJCValue::unsignedInteger(std::uint64_t value) {
    HXJCValue made;
    made.m_kind = Kind::Unsigned;
    made.m_unsigned = value;
    return made;
}

HXJCValue HXJCValue::real(double value) {
    HXJCValue made;
    made.m_kind = Kind::Double;
    made.m_double = value;
    return made;
}

// Makes a new object on each call, so two values made from equal text are equal but not the same
// object.
HXJCValue HXJCValue::string(std::string_view text) {
    HXJCValue made;
    made.m_kind = Kind::String;
    made.m_object = HXJCStringObject::make(text);
    return made;
}

bool HXJCValue::isString() const {
    return m_kind == Kind::String || (m_kind == Kind::Value && platformValue().isString());
}

bool HXJCValue::isNumber() const {
    return m_kind == Kind::Bool || m_kind == Kind::Signed || m_kind == Kind::Unsigned ||
           m_kind == Kind::Double;
}

bool HXJCValue::asBool() const {
    switch (m_kind) {
    case Kind::Bool:
        return m_bool;
    case Kind::Signed:
    case Kind::Unsigned:
        return m_unsigned != 0;
    case Kind::Double:
        return m_double != 0;
    default:
        return false;
    }
}

std::int64_t HXJCValue::asSigned() const {
    switch (m_kind) {
    case Kind::Bool:
        return m_bool ? 1 : 0;
    case Kind::Signed:
    case Kind::Unsigned:
        return m_signed;
    case Kind::Double:
        // Casting a double outside the target's range is undefined, so NaN, infinities and
        // magnitudes from 2^63 up give 0. Others are cut toward zero: -2.9 gives -2.
        return std::isfinite(m_double) && std::fabs(m_double) < 9223372036854775808.0
                   ? static_cast<std::int64_t>(m_double)
                   : 0;
    default:
        return 0;
    }
}

std::uint64_t HXJCValue::asUnsigned() const {
    switch (m_kind) {
    case Kind::Bool:
        return m_bool ? 1 : 0;
    case Kind::Signed:
    case Kind::Unsigned:
        return m_unsigned;
    case Kind::Double:
        // Negative doubles give 0, whereas a negative Signed above keeps its bits, so -1 reads as
        // 2^64 - 1.
        return std::isfinite(m_double) && m_double >= 0 && m_double < 18446744073709551616.0
                   ? static_cast<std::uint64_t>(m_double)
                   : 0;
    default:
        return 0;
    }
}

double HXJCValue::asDouble() const {
    switch (m_kind) {
    case Kind::Bool:
        return m_bool ? 1 : 0;
    case Kind::Signed:
        return static_cast<double>(m_signed);
    case Kind::Unsigned:
        return static_cast<double>(m_unsigned);
    case Kind::Double:
        return m_double;
    default:
        return 0;
    }
}

std::string_view HXJCValue::asString() const {
    if (m_kind == Kind::String)
        return static_cast<const HXJCStringObject*>(m_object)->text();
    if (m_kind == Kind::Value)
        return platformValue().asString();
    // Strings aside, the result is empty but its data pointer is not null.
    return std::string_view("", 0);
}

std::string HXJCValue::className() const {
    switch (m_kind) {
    case Kind::Nil:
        return "(null)";
    case Kind::Null:
        return "NSNull";
    case Kind::Bool:
    case Kind::Signed:
    case Kind::Unsigned:
    case Kind::Double:
        return "NSNumber";
    case Kind::String:
        return "NSString";
    case Kind::Array:
        return HXJCArray::kClassName;
    case Kind::Dictionary:
        return HXJCDictionary::kClassName;
    case Kind::Value:
        switch (platformValue().type()) {
        case core::Value::Type::Null:
            return "NSNull";
        case core::Value::Type::Bool:
        case core::Value::Type::Integer:
        case core::Value::Type::Double:
        case core::Value::Type::Decimal:
            return "NSNumber";
        case core::Value::Type::String:
            return "NSString";
        case core::Value::Type::Data:
            return "NSData";
        case core::Value::Type::Date:
            return "NSDate";
        case core::Value::Type::Array:
            return "NSArray";
        case core::Value::Type::Dictionary:
            return "NSDictionary";
        }
    }
    return "(null)";
}

// Apart from the kinds handled here, the value is first converted to a platform value, so
// describing a collection costs a copy of its whole tree.
std::string HXJCValue::description() const {
    switch (m_kind) {
    case Kind::Nil:
        return "(null)";
    case Kind::Null:
        return "<null>";
    case Kind::Unsigned:
        return std::to_string(m_unsigned);
    default:
        return toValue().description();
    }
}

// Compares identity, not content. Numbers and nil have no object, so they are not the same even as
// themselves, and a wrapped string is never the same as a codec string.
bool HXJCValue::isSameObject(const HXJCValue& other) const {
    if (m_kind != other.m_kind)
        return false;
    switch (m_kind) {
    case Kind::String:
    case Kind::Array:
    case Kind::Dictionary:
        return m_object == other.m_object;
    case Kind::Null:
        return true; // the one null object
    case Kind::Value:
        return platformValue().isSameObject(other.platformValue());
    default:
        return false;
    }
}

bool HXJCValue::operator==(const HXJCValue& other) const {
    // With a wrapped value on either side, both are compared in platform form. The string test
    // keeps a string from equalling something that is not one, whatever the platform comparison
    // says.
    if (m_kind == Kind::Value || other.m_kind == Kind::Value)
        return toValue() == other.toValue() && isString() == other.isString();
    // Must come before the kinds are compared, since numbers of different kinds can be equal: true
    // equals Signed 1 and Double 1.0.
    if (isNumber() && other.isNumber())
        return sameNumber(*this, other);
    if (m_kind != other.m_kind)
        return false;
    switch (m_kind) {
    case Kind::Nil:
    case Kind::Null:
        return true;
    case Kind::String:
        return m_object == other.m_object || asString() == other.asString();
    case Kind::Array: {
        // Saves the walk, and lets a collection that holds itself be compared with itself without
        // endless recursion.
        if (m_object == other.m_object)
            return true;
        const auto& a = array()->objects();
        const auto& b = other.array()->objects();
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }
    case Kind::Dictionary: {
        if (m_object == other.m_object)
            return true;
        // The loop below looks up only this side's keys, so without equal counts {a: 1} would
        // equal {a: 1, b: 2}. Lookup by key makes the order of entries irrelevant.
        if (dictionary()->count() != other.dictionary()->count())
            return false;
        std::vector<HXJCValue> keys;
        std::vector<HXJCValue> objects;
        dictionary()->getObjects(&objects, &keys);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            HXJCValue theirs = other.dictionary()->objectForKey(keys[i]);
            // Nil stands for a key the other side lacks, which differs from a key whose object is
            // the null object.
            if (theirs.isNil() || !(theirs == objects[i]))
                return false;
        }
        return true;
    }
    default:
        return false;
    }
}

// The walk starts at depth 0. A wrapped platform value is returned as it is, without a walk
// through its contents.
core::Value HXJCValue::toValue() const {
    return convert(*this, 0);
}

} // namespace lirvo
