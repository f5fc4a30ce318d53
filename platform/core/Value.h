#pragma once

#include "core/Bytes.h"
#include "core/Date.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace core {

class Value;

// The storage behind an array value. Shared: copying a Value that holds an
// array hands on the same array, as the platform hands on the same object.
class ArrayStorage final {
public:
    std::vector<Value> items;
};

// The storage behind a dictionary value: string keys in insertion order, so
// that wire output built from it is deterministic.
class DictionaryStorage final {
public:
    using Entry = std::pair<std::string, Value>;

    // Defined out of line: Value is still incomplete here.
    std::size_t size() const;
    bool contains(std::string_view key) const;
    // Null when the key is absent.
    const Value& get(std::string_view key) const;
    // Replaces the value in place (keeping its position) or appends the key.
    void set(std::string key, Value value);
    bool remove(std::string_view key);
    void clear();
    void reserve(std::size_t capacity);
    const std::vector<Entry>& entries() const { return m_entries; }
    std::vector<std::string> keys() const;

private:
    // Most dictionaries (a parsed JSON object, a screen's arguments) hold a
    // handful of keys and are searched in order; a hash index is built only
    // once one grows past this size, and kept from then on.
    static constexpr std::size_t kIndexedSize = 32; // entries

    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view> {}(key); }
    };

    static constexpr std::size_t kAbsent = static_cast<std::size_t>(-1);
    std::size_t find(std::string_view key) const; // position in m_entries, or kAbsent

    std::vector<Entry> m_entries;
    // key -> position in m_entries; empty until the dictionary outgrows kIndexedSize
    std::unordered_map<std::string, std::size_t, KeyHash, std::equal_to<>> m_index;
};

// Dynamic data: JSON, property lists, user defaults and the dictionaries
// screens hand each other. A missing value is null.
class Value final {
public:
    enum class Type { Null, Bool, Integer, Double, Decimal, String, Data, Date, Array, Dictionary };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : m_type(Type::Bool), m_scalar(b) {}
    Value(int i) : m_type(Type::Integer), m_scalar(static_cast<std::int64_t>(i)) {}
    Value(long i) : m_type(Type::Integer), m_scalar(static_cast<std::int64_t>(i)) {}
    Value(long long i) : m_type(Type::Integer), m_scalar(static_cast<std::int64_t>(i)) {}
    Value(unsigned i) : m_type(Type::Integer), m_scalar(static_cast<std::int64_t>(i)) {}
    Value(double d) : m_type(Type::Double), m_scalar(d) {}
    Value(const char* s);
    Value(std::string s);
    Value(std::string_view s) : Value(std::string(s)) {}
    Value(Bytes data);
    Value(core::Date date) : m_type(Type::Date), m_scalar(date.timeIntervalSince1970()) {}

    // A number kept as its exact decimal text (JSON numbers that do not fit an int64).
    static Value decimal(std::string text);
    static Value array(std::vector<Value> items = {});
    static Value array(std::initializer_list<Value> items) { return array(std::vector<Value>(items)); }
    static Value dictionary();
    static Value dictionary(std::initializer_list<std::pair<std::string, Value>> entries);

    Type type() const { return m_type; }
    const char* typeName() const;
    bool isNull() const { return m_type == Type::Null; }
    bool isBool() const { return m_type == Type::Bool; }
    bool isInteger() const { return m_type == Type::Integer; }
    bool isDouble() const { return m_type == Type::Double; }
    bool isDecimal() const { return m_type == Type::Decimal; }
    bool isNumber() const { return isBool() || isInteger() || isDouble() || isDecimal(); }
    bool isString() const { return m_type == Type::String; }
    bool isData() const { return m_type == Type::Data; }
    bool isDate() const { return m_type == Type::Date; }
    bool isArray() const { return m_type == Type::Array; }
    bool isDictionary() const { return m_type == Type::Dictionary; }

    // Exact accessors: the stored value of that kind, or a neutral one
    // (false, 0, empty) for another kind.
    bool asBool() const;
    std::int64_t asInteger() const;
    double asDouble() const;
    // The text of a string value or a decimal; empty for anything else.
    const std::string& asString() const;
    const Bytes& asData() const;
    core::Date asDate() const;

    // The platform's prefix readers: numbers convert, strings give their
    // leading number (leading white space skipped, otherwise 0).
    int intValue() const;
    std::int64_t integerValue() const;
    long long longLongValue() const { return integerValue(); }
    float floatValue() const;
    double doubleValue() const;
    bool boolValue() const;

    // The "%@" text: strings as they are, numbers as their description,
    // booleans "1"/"0", null "(null)", containers in the old plist style.
    std::string description() const;
    // The string value itself, or the description of anything else (what a
    // caller gets when it treats a value as text).
    std::string stringValue() const;

    // ---- arrays (no-ops and nulls on other kinds) ----
    std::size_t size() const; // items of an array or entries of a dictionary; 0 otherwise
    bool empty() const { return size() == 0; }
    const Value& at(std::size_t index) const; // null when out of range
    void append(Value item);
    void insert(std::size_t index, Value item);
    void removeAt(std::size_t index);
    void setAt(std::size_t index, Value item);
    std::vector<Value>& items();             // an array's items (empty static list otherwise)
    const std::vector<Value>& items() const; // idem

    // ---- dictionaries (no-ops and nulls on other kinds) ----
    bool contains(std::string_view key) const;
    const Value& operator[](std::string_view key) const; // null when absent or not a dictionary
    const Value& get(std::string_view key) const { return (*this)[key]; }
    // Sets a key; a null value removes it, as a dictionary cannot hold nil.
    void set(std::string key, Value value);
    // Sets a key and keeps a null value as a present entry (the null object
    // of parsed JSON, which is a member, not a missing key).
    void setEntry(std::string key, Value value);
    void remove(std::string_view key);
    std::vector<std::string> keys() const;
    const std::vector<DictionaryStorage::Entry>& entries() const;

    // Makes room for this many items or entries of an array or a dictionary.
    void reserve(std::size_t capacity);

    // Empties an array or a dictionary in place (everyone holding it sees it).
    void clear();

    // A deep copy: new arrays and dictionaries all the way down.
    Value mutableCopy() const;
    // True when two values hold the same container object.
    bool isSameObject(const Value& other) const;

    // Deep equality, as isEqual: compares numbers by value across kinds.
    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

private:
    using Scalar = std::variant<std::monostate, bool, std::int64_t, double>;

    Type m_type { Type::Null };
    Scalar m_scalar {};
    std::shared_ptr<std::string> m_string;            // String and Decimal
    std::shared_ptr<Bytes> m_data;                    // Data
    std::shared_ptr<ArrayStorage> m_array;            // Array: shared by copies
    std::shared_ptr<DictionaryStorage> m_dictionary;  // Dictionary: shared by copies
};

} // namespace core
