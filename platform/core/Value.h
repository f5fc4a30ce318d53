#pragma once

#include "core/Bytes.h"
#include "core/Date.h"

#include <atomic>
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace core {

class DecimalNumber;
class DocumentArena;
class Value;
struct DocumentText;

// A dictionary's entries in a vector of their own: string keys in insertion
// order, so that wire output built from it is deterministic. What a
// dictionary made by the program holds, and what one read from JSON becomes
// once a caller changes it or asks for its entries (DictionaryStorage).
class DictionaryTable final {
public:
    using Entry = std::pair<std::string, Value>;

    // Defined out of line: Value is still incomplete here.
    DictionaryTable();
    ~DictionaryTable();
    std::size_t size() const;
    bool contains(std::string_view key) const;
    // Null when the key is absent.
    const Value& get(std::string_view key) const;
    // Replaces the value in place (keeping its position) or appends the key.
    void set(std::string key, Value value);
    // Replaces every entry with these, in their order; a repeated key keeps
    // its first position and its last value, as setting them one by one does.
    void assign(std::vector<Entry> entries);
    bool remove(std::string_view key);
    void clear();
    void reserve(std::size_t capacity);
    const std::vector<Entry>& entries() const { return m_entries; }

private:
    // Most dictionaries (a parsed JSON object, a screen's arguments) hold a
    // handful of keys and are searched in order; a hash index is built only
    // once one grows past this size.
    static constexpr std::size_t kIndexedSize = 32; // entries

    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const noexcept {
            return std::hash<std::string_view>{}(key);
        }
    };
    // key -> position in m_entries
    using Index = std::unordered_map<std::string, std::size_t, KeyHash, std::equal_to<>>;

    static constexpr std::size_t kAbsent = static_cast<std::size_t>(-1);
    // Position in m_entries, or kAbsent; `bit` is keyBit(key).
    std::size_t find(std::string_view key, std::uint64_t bit) const;
    // One of 64 bits, picked from a key's length and a few of its bytes.
    static std::uint64_t keyBit(std::string_view key);
    void buildIndex();

    std::vector<Entry> m_entries;
    // The keyBit of every key added since the dictionary was last empty: a
    // key whose bit is clear is absent without comparing any key, so filling
    // an unindexed dictionary costs no scan per key. Removal leaves bits set;
    // they only cost that scan.
    std::uint64_t m_keyBits{0};
    // Null until the dictionary outgrows kIndexedSize; kept until cleared.
    std::unique_ptr<Index> m_index;
};

// The head of the storage behind every value of the kinds held in storage
// (strings, decimals, data, arrays, dictionaries): a count of the values
// holding it (Value.cpp). The count is atomic (values cross threads) and 32
// bits wide, as a shared pointer's is: a holder is a value of its own, so
// that many holders would fill memory first.
struct SharedStorage {
    std::atomic<std::uint32_t> references{1};
};

// The storage behind an array value. Shared: copying a Value that holds an
// array hands on the same array, as the platform hands on the same object.
//
// An array made by the program keeps its items in a vector. One read from
// JSON keeps them, packed, in the document's storage (ValueArena) and makes
// the vector only when a caller asks for it (items()); from then on the
// vector is the array. Reading by size() and at() never makes it.
//
// A parsed document is often mostly small arrays (pairs of coordinates):
// the record ahead of the packed items is two words, its count sharing one
// with the number of items, and where it sits in its storage chunk is kept
// by the values holding it (Value::m_spot) rather than here.
class ArrayStorage : private SharedStorage {
public:
    std::size_t size() const;
    // The item at `index`, which must be below size().
    const Value& at(std::size_t index) const;
    // The items as a vector, made on first use for an array read from JSON;
    // `chunkOffset` is where this record sits in its storage chunk (unused
    // for an array the program made).
    std::vector<Value>& items(std::uint32_t chunkOffset) const;

private:
    friend class Value;
    friend class ValueArena;

    // The packed items: they follow this header in the document's storage.
    Value* packed() const;

    // Items packed behind this record (none for an array the program made).
    std::uint32_t m_packedSize{0};
    // The vector, once there is one: made with the array by the program,
    // made from the packed items on first demand (by any thread, once).
    mutable std::atomic<std::vector<Value>*> m_items{nullptr};
};

// The storage behind a dictionary value, shared as arrays are. A dictionary
// made by the program keeps a DictionaryTable. One read from JSON keeps its
// members packed in the document's storage (keys shared by every object of
// the document that uses them) until a caller changes it or asks for its
// entries; the table is then made from them, once, and is the dictionary
// from then on. Lookups (get, contains) and reading by position (keyAt,
// valueAt) never make it.
class DictionaryStorage : private SharedStorage {
public:
    using Entry = DictionaryTable::Entry;

    std::size_t size() const;
    bool contains(std::string_view key) const;
    // Null when the key is absent.
    const Value& get(std::string_view key) const;
    std::string_view keyAt(std::size_t index) const;
    const Value& valueAt(std::size_t index) const;
    // The table, made on first use for a dictionary read from JSON;
    // `chunkOffset` as for ArrayStorage::items().
    DictionaryTable& table(std::uint32_t chunkOffset) const;

    // Dictionaries read from JSON with more members than this are made as
    // tables at once, so that their lookups go through the table's index.
    static constexpr std::size_t kMostPacked = 32; // members

private:
    friend class Value;
    friend class ValueArena;

    struct PackedMember;

    const PackedMember* packed() const;
    // Position of `key` among the packed members, or m_packedSize when
    // absent.
    std::size_t findPacked(std::string_view key) const;

    // As in ArrayStorage: members packed behind this record and the table
    // once there is one.
    std::uint32_t m_packedSize{0};
    mutable std::atomic<DictionaryTable*> m_table{nullptr};
};

// Dynamic data: JSON, property lists, user defaults and the dictionaries
// screens hand each other. A missing value is null.
//
// Threads: strings, decimals and data never change once made, so any thread
// may read a copy. Arrays and dictionaries are shared and not synchronised:
// a copy of the Value is the same container, and writing it while another
// thread reads it is a race. Hand another thread a mutableCopy() (a deep
// copy of its own) and take its results back the same way.
class Value final {
public:
    enum class Type : std::uint8_t {
        Null,
        Bool,
        Integer,
        Double,
        Decimal,
        String,
        Data,
        Date,
        Array,
        Dictionary
    };

    Value() noexcept {}
    Value(std::nullptr_t) {}
    Value(bool b)
        : m_type(Type::Bool)
        , m_payload{.scalar = b ? 1u : 0u} {}
    Value(int i)
        : m_type(Type::Integer)
        , m_payload{.scalar = static_cast<std::uint64_t>(i)} {}
    Value(long i)
        : m_type(Type::Integer)
        , m_payload{.scalar = static_cast<std::uint64_t>(i)} {}
    Value(long long i)
        : m_type(Type::Integer)
        , m_payload{.scalar = static_cast<std::uint64_t>(i)} {}
    Value(unsigned i)
        : m_type(Type::Integer)
        , m_payload{.scalar = i} {}
    Value(double d)
        : m_type(Type::Double)
        , m_payload{.scalar = std::bit_cast<std::uint64_t>(d)} {}
    Value(const char* s);
    Value(std::string s);
    Value(std::string_view s)
        : Value(std::string(s)) {}
    Value(Bytes data);
    Value(core::Date date)
        : m_type(Type::Date)
        , m_payload{.scalar = std::bit_cast<std::uint64_t>(date.timeIntervalSince1970())} {}

    Value(const Value& other) noexcept
        : m_type(other.m_type)
        // A copy of a packed member is a holder outside the document.
        , m_flags(other.m_flags & kPlacementBits)
        , m_numberForm(other.m_numberForm)
        , m_spot(other.m_spot)
        , m_payload(other.m_payload) {
        if (ownsStorage()) {
            if (placement() != kOwnStorage)
                retainInDocument(other);
            else
                m_payload.storage->references.fetch_add(1, std::memory_order_relaxed);
        }
    }
    Value(Value&& other) noexcept { adopt(other); }
    Value& operator=(const Value& other) noexcept {
        if (this != &other)
            *this = Value(other);
        return *this;
    }
    Value& operator=(Value&& other) noexcept {
        if (!ownsStorage()) {
            adopt(other);
        } else if (this != &other) {
            // What this value held goes only after `other` is taken, as
            // `other` may live inside it (v = std::move(v[0])).
            Value previous;
            previous.adopt(*this);
            adopt(other);
        }
        return *this;
    }
    ~Value() {
        if (ownsStorage())
            releaseStorage();
    }

    // A number kept as its exact text (a JSON number with a fraction, an
    // exponent or too many digits for an int64). asString() gives the text
    // as it came, for writing it back unchanged; everything else uses the
    // number it stands for as a DecimalNumber: description() "299.00" ->
    // "299", intValue() "1e2" -> 100, equality with 1.5 for "1.50".
    static Value decimal(std::string text);
    static Value array(std::vector<Value> items = {});
    static Value array(std::initializer_list<Value> items) { return array(std::vector<Value>(items)); }
    static Value dictionary();
    static Value dictionary(std::initializer_list<std::pair<std::string, Value>> entries);
    // A dictionary of these entries in their order (a repeated key keeps its
    // first position and its last value); null values stay as entries.
    static Value dictionary(std::vector<DictionaryStorage::Entry> entries);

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
    // (false, 0, empty) for another kind. Numbers (booleans, integers,
    // doubles, decimals) convert among themselves.
    bool asBool() const;
    std::int64_t asInteger() const;
    double asDouble() const;
    // The text of a string value or a decimal; empty for anything else.
    const std::string& asString() const;
    // The same text without making a std::string of it: a string or decimal
    // read from JSON makes the one asString() hands out on first demand.
    // Valid while any copy of this value lives.
    std::string_view asStringView() const;
    // Appends the text asStringView() gives to `out` (nothing for other
    // kinds), without keeping a string of it for later as asString() and
    // asStringView() do for a number read from JSON.
    void appendText(std::string& out) const;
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
    // An array's items for reading (empty for other kinds), without making
    // the vector items() hands out for an array read from JSON. Valid while
    // the array is neither changed nor let go of.
    std::span<const Value> itemsView() const;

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
    // A dictionary's members by position, in order (index below size()):
    // reading a dictionary read from JSON this way makes no entry list.
    std::string_view keyAt(std::size_t index) const;
    const Value& valueAt(std::size_t index) const;
    // A dictionary's members for reading, in order (none for other kinds),
    // without making the entry list entries() hands out for a dictionary
    // read from JSON: for (auto [key, value] : dictionary.members()). Valid
    // while the dictionary is neither changed nor let go of.
    struct Member {
        std::string_view key;
        const Value& value;
    };
    class MembersView;
    MembersView members() const;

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
    friend class ArrayStorage;
    friend class DictionaryStorage;
    friend class ValueArena;

    // The kinds held in storage. Strings, decimals and data never change
    // once made, so copies share them as they share containers.
    bool ownsStorage() const {
        constexpr unsigned kStored =
            1u << static_cast<unsigned>(Type::Decimal) | 1u << static_cast<unsigned>(Type::String) |
            1u << static_cast<unsigned>(Type::Data) | 1u << static_cast<unsigned>(Type::Array) |
            1u << static_cast<unsigned>(Type::Dictionary);
        return (kStored >> static_cast<unsigned>(m_type) & 1u) != 0;
    }
    // Where the storage of a value read from JSON lives (m_flags).
    enum Placement : std::uint8_t {
        kOwnStorage = 0,
        // A string or decimal text in a document's storage (DocumentArena):
        // the value's count is on the document's storage itself.
        kDocumentText = 1,
        // An array or dictionary whose record is in a document's storage:
        // the value holds a count on the record, as for one of its own, and
        // one on the document's storage; m_spot is the record's place in its
        // storage chunk.
        kDocumentContainer = 2,
        // A decimal read from JSON whose text is kept as its digits
        // (m_numberForm says how to write them back). Packed in its
        // document, the value holds the digits itself and m_spot is its
        // own place in its storage chunk; any other holder points at
        // that packed value (record) and holds a count on the document's
        // storage, as for a text. Made by ValueArena::number() with
        // kPackedInDocument set, before the value is packed.
        kDocumentNumber = 3,
        kPlacementBits = 3,
        // Set on the items and members packed in a container's record whose
        // storage is in the container's own document. Such a value is part
        // of the document's structure: it holds no count on the document's
        // storage (a container it holds still counts it on its record).
        // Every other value with storage in a document holds one, so the
        // count says how many holders the document has outside itself.
        kPackedInDocument = 4,
    };
    std::uint8_t placement() const { return m_flags & kPlacementBits; }
    // The document whose storage holds this value's storage; null for a
    // storage of its own and for values without storage.
    DocumentArena* document() const noexcept;
    // The head of the storage of the kinds ownsStorage() names: a count of
    // the values holding it, followed by the payload (Value.cpp).
    using Storage = SharedStorage;
    // The storage of a string, a decimal or data: the count first, so any
    // storage is released through the common head once the tag says which
    // one it is. ArrayStorage and DictionaryStorage start with the head
    // themselves.
    template <class T> struct StorageOf : Storage {
        template <class... Args>
        explicit StorageOf(Args&&... args)
            : payload(std::forward<Args>(args)...) {}
        T payload;
    };
    // An array or dictionary the program made: its vector or table in the
    // same block (Value.cpp).
    struct OwnArray;
    struct OwnDictionary;
    // Takes apart an array or dictionary record in a document's storage
    // whose last count is gone: lets go of what its packed values hold and
    // of the vector or table made from them. `chunkOffset`: the record's
    // place in its storage chunk.
    static void dismantle(Type type, Storage* storage, std::uint32_t chunkOffset) noexcept;

    // Takes what `other` holds, leaving it null (unless it is this value);
    // this value holds nothing that needs releasing.
    void adopt(Value& other) noexcept {
        const Type type = other.m_type;
        const std::uint8_t flags = other.m_flags;
        const std::uint8_t form = other.m_numberForm;
        const std::uint32_t spot = other.m_spot;
        const Payload payload = other.m_payload;
        other.m_type = Type::Null;
        other.m_flags = kOwnStorage;
        other.m_payload.scalar = 0;
        m_type = type;
        m_flags = flags;
        m_numberForm = form;
        m_spot = spot;
        m_payload = payload;
    }
    // Takes one more count on the storage of `from`, of which this value
    // has just been made a copy, when it is in a document.
    void retainInDocument(const Value& from) noexcept;
    // Drops this value's count on its storage, freeing it with the last one.
    void releaseStorage() noexcept;
    // Drops a value packed in a container record that is being taken
    // apart, leaving it null.
    void releasePacked() noexcept;
    template <class T, class... Args> static Value holding(Type type, Args&&... args);
    template <class T> T& payload() const;
    double real() const { return std::bit_cast<double>(m_payload.scalar); }
    // The number a decimal stands for; only for Type::Decimal.
    DecimalNumber decimalNumber() const;
    // The text of a string or decimal; only for those. A decimal kept as
    // its digits makes it, and keeps it with its document, on first demand.
    std::string_view text() const;

    // A decimal kept as its digits (kDocumentNumber): the packed value
    // holding them, the digits, and how they are written.
    static constexpr std::uint8_t kNegativeNumber = 0x80; // in m_numberForm
    static constexpr unsigned kMostFractionDigits = 63;   // the rest of m_numberForm
    static constexpr std::size_t kNumberTextRoom = 72;    // bytes: the longest text written
    const Value& numberRecord() const {
        return (m_flags & kPackedInDocument) != 0 ? *this : *static_cast<const Value*>(m_payload.record);
    }
    // Writes the text of `digits` in `form` into `buffer` (kNumberTextRoom
    // bytes): an optional minus, the digits with a point before the last
    // (form & kMostFractionDigits) of them, zeros added in front to give
    // the point one before it. Returns its length.
    static std::size_t writeNumber(char* buffer, std::uint8_t form, std::uint64_t digits);
    // The text of a decimal kept as its digits, made once and kept with its
    // document.
    const std::string& keptNumberText() const;

    Type m_type{Type::Null};
    // A Placement: how the storage is held; with kPackedInDocument on a
    // member packed in its document (a copy of it is not).
    std::uint8_t m_flags{kOwnStorage};
    // For kDocumentNumber only: the sign and the count of fraction digits.
    std::uint8_t m_numberForm{0};
    // Where a record in a document's storage sits in its chunk, which
    // leads to the document: for kDocumentNumber the packed value holding
    // the digits, for kDocumentContainer the container's record.
    std::uint32_t m_spot{0};
    // The member in use follows m_type. storage for the kinds
    // ownsStorage() names: a std::string for String and Decimal, Bytes for
    // Data, an ArrayStorage or a DictionaryStorage; record for a text in a
    // document's storage (a DocumentText); for a decimal kept as its
    // digits (kDocumentNumber), scalar in the packed value and record (the
    // packed value) in any other. This value
    // owns one count on it, taken by the copy constructor and given back by
    // the destructor, so the storage lives as long as any value holding it
    // (the count is atomic: values cross threads). scalar for the other
    // kinds: 0/1 for Bool, the two's complement of an Integer, the bits of
    // the double of a Double or a Date, 0 for Null.
    union Payload {
        std::uint64_t scalar;
        Storage* storage;
        const void* record;
    };
    Payload m_payload{.scalar = 0};
};

class Value::MembersView final {
public:
    class iterator final {
    public:
        using difference_type = std::ptrdiff_t;
        using value_type = Member;
        iterator() = default;
        Member operator*() const { return {m_dictionary->keyAt(m_index), m_dictionary->valueAt(m_index)}; }
        iterator& operator++() {
            ++m_index;
            return *this;
        }
        iterator operator++(int) {
            iterator was = *this;
            ++m_index;
            return was;
        }
        bool operator==(const iterator& other) const { return m_index == other.m_index; }

    private:
        friend class MembersView;
        iterator(const Value* dictionary, std::size_t index)
            : m_dictionary(dictionary)
            , m_index(index) {}
        const Value* m_dictionary{nullptr};
        std::size_t m_index{0};
    };

    explicit MembersView(const Value& dictionary)
        : m_dictionary(&dictionary)
        , m_size(dictionary.isDictionary() ? dictionary.size() : 0) {}
    iterator begin() const { return {m_dictionary, 0}; }
    iterator end() const { return {m_dictionary, m_size}; }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

private:
    const Value* m_dictionary;
    std::size_t m_size;
};

inline Value::MembersView Value::members() const {
    return MembersView(*this);
}

// A container record in a document's storage is two words ahead of what is
// packed behind it.
static_assert(sizeof(ArrayStorage) == 16 && sizeof(DictionaryStorage) == 16);

// A member of a dictionary read from JSON, packed in its document's storage.
struct DictionaryStorage::PackedMember {
    const DocumentText* key; // in the same document's storage
    Value value;
};

// A parsed document is mostly values, in vectors and dictionary entries: the
// size of one weighs on every parse, copy and traversal.
static_assert(sizeof(Value) == 16, "a Value is a type tag and one word");

} // namespace core
