#pragma once

#include "core/Value.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#if __has_include(<sys/single_threaded.h>)
#include <sys/single_threaded.h>
#define LIRVO_HXJC_KNOWS_SINGLE_THREADED 1
#endif

namespace lirvo {

class HXJCArray;
class HXJCDictionary;
class HXJSONDecoder;

// What the codec's shared objects (strings, collections, wrapped platform
// values) have in common: a count of the values that hold them. The value
// that drops the last reference frees the object.
//
// The count is atomic once the process has a second thread; before that no
// other thread can see it, and it is counted with plain reads and writes,
// as the standard library's shared pointers do.
class HXJCCounted {
protected:
    HXJCCounted() = default;
    ~HXJCCounted() = default;

private:
    friend class HXJCValue;
    friend class HXJCStorageBlock;

    static bool singleThreaded() {
#ifdef LIRVO_HXJC_KNOWS_SINGLE_THREADED
        return __libc_single_threaded != 0;
#else
        return false;
#endif
    }
    void retain() const {
        if (singleThreaded())
            m_references.store(m_references.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        else
            m_references.fetch_add(1, std::memory_order_relaxed);
    }
    // True when this was the last reference.
    bool release() const {
        if (singleThreaded()) {
            const std::uint32_t left = m_references.load(std::memory_order_relaxed) - 1;
            m_references.store(left, std::memory_order_relaxed);
            return left == 0;
        }
        return m_references.fetch_sub(1, std::memory_order_acq_rel) == 1;
    }

    mutable std::atomic<std::uint32_t> m_references{1};
};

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
    // The kinds from String on are counted objects.
    enum class Kind : std::uint8_t {
        Nil,
        Null,
        Bool,
        Signed,
        Unsigned,
        Double,
        String,
        Array,
        Dictionary,
        Value
    };

    HXJCValue() = default; // nil
    // A platform value; core::Value null stands for the null object.
    HXJCValue(core::Value value);
    HXJCValue(const HXJCValue& other) noexcept
        : m_kind(other.m_kind)
        , m_unsigned(other.m_unsigned) {
        retain();
    }
    HXJCValue(HXJCValue&& other) noexcept
        : m_kind(other.m_kind)
        , m_unsigned(other.m_unsigned) {
        other.m_kind = Kind::Nil;
        other.m_unsigned = 0;
    }
    HXJCValue& operator=(const HXJCValue& other) noexcept {
        HXJCValue copied(other);
        swap(copied);
        return *this;
    }
    HXJCValue& operator=(HXJCValue&& other) noexcept {
        HXJCValue moved(std::move(other));
        swap(moved);
        return *this;
    }
    ~HXJCValue() {
        if (isCounted())
            release();
    }

    static HXJCValue null();
    static HXJCValue boolean(bool value);
    static HXJCValue signedInteger(std::int64_t value);
    static HXJCValue unsignedInteger(std::uint64_t value);
    static HXJCValue real(double value);
    // A new string object holding a copy of the text.
    static HXJCValue string(std::string_view text);

    Kind kind() const { return m_kind; }
    bool isNil() const { return m_kind == Kind::Nil; }
    bool isString() const;
    bool isNumber() const;

    bool asBool() const;
    std::int64_t asSigned() const;
    std::uint64_t asUnsigned() const;
    double asDouble() const;
    // The text of a string (also of a platform string value); empty otherwise.
    // It lives as long as the string object (or the platform value) does, and
    // is followed by a zero byte.
    std::string_view asString() const;
    // The string's storage (its identity); null for other kinds.
    const void* stringStorage() const { return m_kind == Kind::String ? m_object : nullptr; }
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
    friend class HXJCArray;
    friend class HXJCDictionary;
    friend class HXJSONDecoder;

    // Takes over the one reference a new collection is made with.
    static HXJCValue adopt(HXJCArray* array);
    static HXJCValue adopt(HXJCDictionary* dictionary);
    // One more reference to a collection already held elsewhere.
    static HXJCValue retained(HXJCArray* array);
    static HXJCValue retained(HXJCDictionary* dictionary);

    bool isCounted() const { return m_kind >= Kind::String; }
    void retain() const {
        if (isCounted())
            m_object->retain();
    }
    // Drops this value's reference (a counted kind); the last one frees the object.
    void release();
    void swap(HXJCValue& other) noexcept {
        std::swap(m_kind, other.m_kind);
        std::swap(m_unsigned, other.m_unsigned);
    }

    Kind m_kind{Kind::Nil};
    // The scalar, or by kind the string, the collection or the wrapped
    // core::Value, each a counted object: a value is two words, which the
    // collections' blocks and tables are made of.
    union {
        std::uint64_t m_unsigned = 0;
        std::int64_t m_signed;
        double m_double;
        bool m_bool;
        HXJCCounted* m_object;
    };
};

static_assert(sizeof(HXJCValue) == 16, "a kind and one word: a scalar or a counted object");

} // namespace lirvo
