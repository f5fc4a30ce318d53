/*
 * Implements a dynamically typed value whose numbers, dates and booleans can sit in the value
 * itself, while texts, data and containers sit in counted storage or in the storage of a parsed
 * document. Containers of a document start out packed and are read in place; the first operation
 * that needs a vector or table copies the packed items into one, which all holders then use.
 * Copies of a value share their container, so a change through one shows in the others until
 * mutableCopy() separates them. Each release follows the value's placement, as counts on
 * containers and on the document are kept apart.
 */
#include "core/Value.h"

#include "core/DecimalNumber.h"
#include "core/DocumentArena.h"
#include "core/Hex.h"
#include "core/Text.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <type_traits>

namespace core {

namespace {

// Lookups return references, so a miss needs an object that outlives the call; this one serves
// them all.
const Value& nullValue() {
    // Never destroyed: another thread can still use it while the process exits.
    static const Value& null = *new Value();
    return null;
}

const std::string& emptyString() {
    // Never destroyed: another thread can still use it while the process exits.
    static const std::string& empty = *new std::string();
    return empty;
}

// One vector for each thread, so threads that write to the items of non-arrays do not meet. What
// is written there is lost at the next call.
std::vector<Value>& emptyItems() {
    // Handed out for non-arrays; callers of the const overload never change it,
    // and the mutable overload clears it before handing it out.
    thread_local std::vector<Value> empty;
    empty.clear();
    return empty;
}

const std::vector<DictionaryStorage::Entry>& emptyEntries() {
    static const std::vector<DictionaryStorage::Entry> empty;
    return empty;
}

// Old-style property-list quoting, as the platform's description does: plain
// words stay bare, anything else is quoted with escapes.
std::string quoteForDescription(std::string_view s) {
    // Empty text is quoted, as nothing would show otherwise. Bytes from 0x80 up count as plain,
    // which leaves UTF-8 letters bare: "/tmp/x.1" stays as it is, while "a b" gets quotes. The
    // loop variable is unsigned because isalnum is undefined for negative values.
    bool bare = !s.empty();
    for (unsigned char c : s) {
        if (!(std::isalnum(c) || c == '_' || c == '.' || c == '/' || c == '$' || c == ':' || c >= 0x80)) {
            bare = false;
            break;
        }
    }
    if (bare)
        return std::string(s);
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out.push_back(c);
        }
    }
    out += "\"";
    return out;
}

std::string describeDate(double seconds) {
    // Rounded down rather than towards zero, so half a second before the epoch (-0.5) becomes -1
    // and shows as 23:59:59 of the day before.
    auto whole = static_cast<std::time_t>(std::floor(seconds));
    std::tm tm{};
    gmtime_r(&whole, &tm);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S +0000", &tm);
    return buffer;
}

// Appends a container's description, calling itself for each item one indent deeper. Inside a
// container a string is quoted where needed and null is written as a quoted word; at the top level
// both stay plain. Types without a case of their own go to Value::description(), which in turn
// calls here only for arrays and dictionaries, so the two do not loop.
void describeInto(const Value& v, std::string& out, int indent, bool nested) {
    std::string pad(static_cast<std::size_t>(indent) * 4, ' ');
    std::string innerPad(static_cast<std::size_t>(indent + 1) * 4, ' ');
    switch (v.type()) {
    case Value::Type::Array: {
        out += "(\n";
        const std::size_t size = v.size();
        for (std::size_t i = 0; i < size; ++i) {
            out += innerPad;
            describeInto(v.at(i), out, indent + 1, true);
            // Commas separate array items, so the last has none; dictionary entries each end in a
            // semicolon.
            if (i + 1 < size)
                out += ",";
            out += "\n";
        }
        out += pad + ")";
        return;
    }
    case Value::Type::Dictionary: {
        out += "{\n";
        for (std::size_t i = 0, size = v.size(); i < size; ++i) {
            out += innerPad + quoteForDescription(v.keyAt(i)) + " = ";
            describeInto(v.valueAt(i), out, indent + 1, true);
            out += ";\n";
        }
        out += pad + "}";
        return;
    }
    case Value::Type::String:
        if (nested)
            out += quoteForDescription(v.asStringView());
        else
            out += v.asStringView();
        return;
    case Value::Type::Null:
        out += nested ? "\"<null>\"" : "(null)";
        return;
    default:
        out += v.description();
    }
}

} // namespace

// ---- DictionaryTable ----

DictionaryTable::DictionaryTable() = default;

DictionaryTable::~DictionaryTable() = default;

// Maps a key to one of 64 bits from its length, first and last byte. For "id" the steps are 2,
// then 2 * 31 + 105 = 167, then 167 * 31 + 100 = 5277, whose hash has 23 as its top six bits, so
// bit 23 is set. Different keys may share a bit: a clear bit proves absence, a set one proves
// nothing.
std::uint64_t DictionaryTable::keyBit(std::string_view key) {
    std::uint32_t mixed = static_cast<std::uint32_t>(key.size());
    if (!key.empty()) {
        mixed = mixed * 31 + static_cast<unsigned char>(key.front());
        mixed = mixed * 31 + static_cast<unsigned char>(key.back());
    }
    // The top six bits of a multiplicative hash.
    return std::uint64_t{1} << ((mixed * 0x9E3779B1u) >> 26);
}

// The bit must be keyBit(key). It is consulted only while there is no index; then a clear bit ends
// the search at once and a set one leads to a scan of the entries.
std::size_t DictionaryTable::find(std::string_view key, std::uint64_t bit) const {
    if (m_index) {
        auto it = m_index->find(key);
        return it == m_index->end() ? kAbsent : it->second;
    }
    if ((m_keyBits & bit) == 0)
        return kAbsent;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].first == key)
            return i;
    }
    return kAbsent;
}

// Maps each key to its position in m_entries. The extra place is for the entry that set() is about
// to add.
void DictionaryTable::buildIndex() {
    m_index = std::make_unique<Index>();
    m_index->reserve(m_entries.size() + 1);
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        m_index->emplace(m_entries[i].first, i);
}

std::size_t DictionaryTable::size() const {
    return m_entries.size();
}

void DictionaryTable::reserve(std::size_t capacity) {
    m_entries.reserve(capacity);
}

bool DictionaryTable::contains(std::string_view key) const {
    return find(key, keyBit(key)) != kAbsent;
}

// The reference points into the entries, so adding or removing a key can leave it dangling.
const Value& DictionaryTable::get(std::string_view key) const {
    std::size_t position = find(key, keyBit(key));
    return position == kAbsent ? nullValue() : m_entries[position].second;
}

// An existing key keeps its position and only gets the new value; a new key goes to the end, which
// keeps the entries in order of insertion.
void DictionaryTable::set(std::string key, Value value) {
    const std::uint64_t bit = keyBit(key);
    std::size_t position = find(key, bit);
    if (position != kAbsent) {
        m_entries[position].second = std::move(value);
        return;
    }
    // Counts the entry about to be added: the index appears once the table outgrows kIndexedSize,
    // and remove() does not take it away again.
    if (!m_index && m_entries.size() + 1 > kIndexedSize)
        buildIndex();
    // The current size is the position the new entry will get. This comes before the entry is
    // appended, as that moves the key's text away.
    if (m_index)
        m_index->emplace(key, m_entries.size());
    m_keyBits |= bit;
    m_entries.emplace_back(std::move(key), std::move(value));
}

// With repeated keys the last value wins at the first one's position: a=1, b=2, a=3 becomes a=3,
// b=2. The search for repeats only reads the entries, so they are still whole when they have to be
// added one by one.
void DictionaryTable::assign(std::vector<Entry> entries) {
    clear();
    // Keys are nearly always distinct: take the entries as they are unless a
    // key turns out to repeat. Past the index size the index finds repeats,
    // as comparing each key with those before it would take quadratic time.
    bool repeated = false;
    if (entries.size() > kIndexedSize) {
        m_index = std::make_unique<Index>();
        m_index->reserve(entries.size() + 1);
        for (std::size_t i = 0; i < entries.size() && !repeated; ++i)
            repeated = !m_index->emplace(entries[i].first, i).second;
        for (const auto& entry : entries)
            m_keyBits |= keyBit(entry.first);
    } else {
        for (std::size_t i = 0; i < entries.size() && !repeated; ++i) {
            const std::uint64_t bit = keyBit(entries[i].first);
            // Only a bit seen before can mean a repeat, so the earlier keys are compared in that
            // case alone.
            if ((m_keyBits & bit) != 0) {
                for (std::size_t j = 0; j < i && !repeated; ++j)
                    repeated = entries[j].first == entries[i].first;
            }
            m_keyBits |= bit;
        }
    }
    if (repeated) {
        // Drops the index and bits gathered so far; set() would otherwise find keys whose entries
        // are not there yet.
        clear();
        m_entries.reserve(entries.size());
        for (auto& [key, value] : entries)
            set(std::move(key), std::move(value));
        return;
    }
    m_entries = std::move(entries);
}

// Keeps the order of the remaining entries, at the cost of shifting those behind the removed one.
bool DictionaryTable::remove(std::string_view key) {
    std::size_t position = find(key, keyBit(key));
    if (position == kAbsent)
        return false;
    if (m_index) {
        // The index is updated first because the key may be a view of the text in the entry that
        // is erased below. Later positions move down by one: removing position 1 of four entries
        // turns 2 and 3 into 1 and 2.
        m_index->erase(m_index->find(key));
        for (auto& [k, index] : *m_index) {
            if (index > position)
                --index;
        }
    }
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(position));
    // The removed key's bit stays otherwise, since a remaining key may share it; a stale bit costs
    // a scan but never a wrong answer.
    if (m_entries.empty())
        m_keyBits = 0;
    return true;
}

void DictionaryTable::clear() {
    m_entries.clear();
    m_index.reset();
    m_keyBits = 0;
}

// ---- ArrayStorage ----

Value* ArrayStorage::packed() const {
    // The packed items follow the array's record in the document's storage.
    return reinterpret_cast<Value*>(const_cast<char*>(reinterpret_cast<const char*>(this)) +
                                    sizeof(ArrayStorage));
}

// A null m_items means the packed items are still the current ones. The acquire load pairs with
// the release in items(), so a thread that sees the vector also sees its contents.
std::size_t ArrayStorage::size() const {
    const std::vector<Value>* items = m_items.load(std::memory_order_acquire);
    return items != nullptr ? items->size() : m_packedSize;
}

// The index is not checked here; Value::at() does that.
const Value& ArrayStorage::at(std::size_t index) const {
    const std::vector<Value>* items = m_items.load(std::memory_order_acquire);
    return items != nullptr ? (*items)[index] : packed()[index];
}

// Gives the array as a vector, built on first demand even through a const value. From then on
// size() and at() read the vector, and the packed items no longer count as the array's contents.
// The chunk offset serves only to find the document, so an array that began with a vector never
// uses it.
std::vector<Value>& ArrayStorage::items(std::uint32_t chunkOffset) const {
    if (std::vector<Value>* items = m_items.load(std::memory_order_acquire))
        return *items;
    // The packed items stay as they are (copied, not moved): another thread
    // may be reading them, and a caller may hold a reference into them.
    auto* made = new std::vector<Value>(packed(), packed() + m_packedSize);
    std::vector<Value>* expected = nullptr;
    // Several threads may get here with a vector each; one exchange succeeds. The others receive
    // the winner's pointer in `expected`, so all callers end up with the same vector.
    if (m_items.compare_exchange_strong(expected, made, std::memory_order_acq_rel,
                                        std::memory_order_acquire)) {
        // The vector holds a count on the document until the array goes.
        DocumentArena::of(this, chunkOffset).retain();
        return *made;
    }
    delete made; // another thread made it first
    return *expected;
}

// ---- DictionaryStorage ----

const DictionaryStorage::PackedMember* DictionaryStorage::packed() const {
    return reinterpret_cast<const PackedMember*>(reinterpret_cast<const char*>(this) +
                                                 sizeof(DictionaryStorage));
}

std::size_t DictionaryStorage::size() const {
    const DictionaryTable* table = m_table.load(std::memory_order_acquire);
    return table != nullptr ? table->size() : m_packedSize;
}

// Returns m_packedSize for an absent key, which callers test as "not found". Packed members have
// no index or key bits, so this compares keys one by one.
std::size_t DictionaryStorage::findPacked(std::string_view key) const {
    const PackedMember* members = packed();
    for (std::size_t i = 0; i < m_packedSize; ++i) {
        if (members[i].key->view() == key)
            return i;
    }
    return m_packedSize;
}

bool DictionaryStorage::contains(std::string_view key) const {
    if (const DictionaryTable* table = m_table.load(std::memory_order_acquire))
        return table->contains(key);
    return findPacked(key) < m_packedSize;
}

const Value& DictionaryStorage::get(std::string_view key) const {
    if (const DictionaryTable* table = m_table.load(std::memory_order_acquire))
        return table->get(key);
    const std::size_t position = findPacked(key);
    return position < m_packedSize ? packed()[position].value : nullValue();
}

// Like valueAt(), leaves the range check to Value, and uses one numbering with it: the same index
// names a key and its value.
std::string_view DictionaryStorage::keyAt(std::size_t index) const {
    if (const DictionaryTable* table = m_table.load(std::memory_order_acquire))
        return table->entries()[index].first;
    return packed()[index].key->view();
}

const Value& DictionaryStorage::valueAt(std::size_t index) const {
    if (const DictionaryTable* table = m_table.load(std::memory_order_acquire))
        return table->entries()[index].second;
    return packed()[index].value;
}

// The counterpart of ArrayStorage::items() for dictionaries. Members keep their order on the way
// into the table, so a position means the same entry before and after.
DictionaryTable& DictionaryStorage::table(std::uint32_t chunkOffset) const {
    if (DictionaryTable* table = m_table.load(std::memory_order_acquire))
        return *table;
    // Copied from the packed members, which stay as they are (see
    // ArrayStorage::items()); their keys are distinct.
    std::vector<Entry> entries;
    entries.reserve(m_packedSize);
    const PackedMember* members = packed();
    for (std::size_t i = 0; i < m_packedSize; ++i)
        entries.emplace_back(std::string(members[i].key->view()), members[i].value);
    auto* made = new DictionaryTable;
    // Filled completely before the exchange below publishes it, as other threads may read it
    // straight after.
    made->assign(std::move(entries));
    DictionaryTable* expected = nullptr;
    if (m_table.compare_exchange_strong(expected, made, std::memory_order_acq_rel,
                                        std::memory_order_acquire)) {
        // The table holds a count on the document until the dictionary goes.
        DocumentArena::of(this, chunkOffset).retain();
        return *made;
    }
    delete made; // another thread made it first
    return *expected;
}

// ---- Value ----

struct Value::OwnArray final : ArrayStorage {
    explicit OwnArray(std::vector<Value> made)
        : items(std::move(made)) {
        // Pointing at its own member from the start makes the shared reading code take the vector
        // path, so it never looks for packed items behind this object. A relaxed store is enough
        // because no other thread knows the object yet.
        m_items.store(&items, std::memory_order_relaxed);
    }
    std::vector<Value> items;
};

struct Value::OwnDictionary final : DictionaryStorage {
    // As in OwnArray: the table is a member and goes with this object, unlike one made later for a
    // packed dictionary, which dismantle() deletes.
    OwnDictionary() { m_table.store(&table, std::memory_order_relaxed); }
    DictionaryTable table;
};

// Checks nothing: the caller must have tested the type, and for texts and numbers also the
// placement, or the storage is read as something it is not. Containers are the storage record
// itself, the other payloads lie inside one.
template <class T> T& Value::payload() const {
    if constexpr (std::is_same_v<T, ArrayStorage> || std::is_same_v<T, DictionaryStorage>)
        return *static_cast<T*>(m_payload.storage);
    else
        return static_cast<StorageOf<T>*>(m_payload.storage)->payload;
}

// The new storage belongs to the value from here on; a constructor that
// throws leaves nothing behind.
template <class T, class... Args> Value Value::holding(Type type, Args&&... args) {
    Value v;
    v.m_payload.storage = new StorageOf<T>(std::forward<Args>(args)...);
    v.m_type = type;
    return v;
}

// Finds the document from the address of the record and the offset kept in m_spot, so a value
// needs no pointer to it. Gives null for a value that is not placed in a document.
DocumentArena* Value::document() const noexcept {
    switch (placement()) {
    case kDocumentText:
        return &static_cast<const DocumentText*>(m_payload.record)->document();
    case kDocumentNumber:
        return &DocumentArena::of(&numberRecord(), m_spot);
    case kDocumentContainer:
        return &DocumentArena::of(m_payload.storage, m_spot);
    default:
        return nullptr;
    }
}

// Takes the counts for a copy held outside the document: one on the document, and for a container
// one on the container too. A packed number has its digits in the packed value itself, so the copy
// is pointed at that value. Relaxed order is enough for the increment, since the source already
// holds a count.
void Value::retainInDocument(const Value& from) noexcept {
    if (placement() == kDocumentContainer)
        m_payload.storage->references.fetch_add(1, std::memory_order_relaxed);
    else if (placement() == kDocumentNumber && (from.m_flags & kPackedInDocument) != 0)
        m_payload.record = &from;
    document()->retain();
}

// Gives back what this value holds, according to its placement. A text or number of a document
// holds at most a count on the document; a container has its own count as well, and own storage is
// deleted with its last holder.
void Value::releaseStorage() noexcept {
    if (placement() == kDocumentText) {
        static_cast<const DocumentText*>(m_payload.record)->document().release(1);
        return;
    }
    if (placement() == kDocumentNumber) {
        // A packed one (or one made but never packed) holds no count.
        if ((m_flags & kPackedInDocument) == 0)
            document()->release(1);
        return;
    }
    Storage* storage = m_payload.storage;
    // A count of one is this value's own: no other holder exists that could
    // change it, so the last release needs no atomic read-modify-write.
    if (storage->references.load(std::memory_order_acquire) != 1 &&
        storage->references.fetch_sub(1, std::memory_order_acq_rel) != 1) {
        // Others still hold the container, so only this value's count on the document goes. With
        // two holders the subtraction returns 2 and the code ends here; the second holder then
        // finds 1 and goes on below.
        if (placement() == kDocumentContainer)
            document()->release(1);
        return;
    }
    if (placement() == kDocumentContainer) {
        DocumentArena* home = document();
        // This value is the document's only holder outside itself (the
        // common end of a parsed reply): whatever else of the document is
        // still in place is reachable only through this container, so it
        // all goes at once, without a visit to each of its values.
        if (home->heldOnlyByOne()) {
            home->destroy();
            return;
        }
        // The document is released last: the container's record and its packed items lie in the
        // document's storage, which that release may free.
        dismantle(m_type, storage, m_spot);
        home->release(1);
        return;
    }
    // Each storage is deleted as the type it was created as. A decimal is kept as text, so it
    // shares the string's case.
    switch (m_type) {
    case Type::String:
    case Type::Decimal:
        delete static_cast<StorageOf<std::string>*>(storage);
        break;
    case Type::Data:
        delete static_cast<StorageOf<Bytes>*>(storage);
        break;
    case Type::Array:
        delete static_cast<OwnArray*>(storage);
        break;
    case Type::Dictionary:
        delete static_cast<OwnDictionary*>(storage);
        break;
    default:
        break;
    }
}

// Takes apart a document's container whose last holder has gone: first the packed items, then the
// vector or table if one was made. The record itself is not freed, as its memory is the
// document's. The caller must keep a count on the document meanwhile.
void Value::dismantle(Type type, Storage* storage, std::uint32_t chunkOffset) noexcept {
    // Packed items and members start right where their container's record
    // ends (ArrayStorage::packed(), DictionaryStorage::packed()).
    if (type == Type::Array) {
        auto& array = *static_cast<ArrayStorage*>(storage);
        Value* items = array.packed();
        for (std::uint32_t i = 0; i < array.m_packedSize; ++i)
            items[i].releasePacked();
        if (std::vector<Value>* made = array.m_items.load(std::memory_order_acquire)) {
            // The values in the vector may refer to the document, so they go before the vector's
            // count on it does.
            delete made;
            // The vector's count on the document.
            DocumentArena::of(&array, chunkOffset).release(1);
        }
    } else {
        auto& dictionary = *static_cast<DictionaryStorage*>(storage);
        auto* members = const_cast<DictionaryStorage::PackedMember*>(dictionary.packed());
        for (std::uint32_t i = 0; i < dictionary.m_packedSize; ++i)
            members[i].value.releasePacked();
        // Present only if something asked for a table; the same order of deleting and releasing
        // applies as for an array's vector.
        if (DictionaryTable* made = dictionary.m_table.load(std::memory_order_acquire)) {
            delete made;
            DocumentArena::of(&dictionary, chunkOffset).release(1);
        }
    }
}

// Releases one packed item in place. Nested containers are taken apart through dismantle(), so the
// calls go as deep as the nesting.
void Value::releasePacked() noexcept {
    // A number kept as digits stays as it is: copies of it outside the
    // document read their digits here for as long as the storage lives.
    if (m_flags == (kDocumentNumber | kPackedInDocument))
        return;
    if ((m_flags & kPackedInDocument) == 0) {
        // From elsewhere: held as any value is.
        if (ownsStorage())
            releaseStorage();
    } else if (placement() == kDocumentContainer) {
        // A text of the document needs nothing; a container gives up the
        // count this member holds on it, and goes with the last one. The
        // document's storage stays meanwhile: whoever takes the container
        // holding this member apart holds a count on it.
        Storage* storage = m_payload.storage;
        // The plain load spares the atomic subtraction when this member is the last holder, as in
        // releaseStorage().
        if (storage->references.load(std::memory_order_acquire) == 1 ||
            storage->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
            dismantle(m_type, storage, m_spot);
    }
    // Left as an ordinary null, so nothing refers to the released storage any more.
    m_type = Type::Null;
    m_flags = kOwnStorage;
    m_payload.scalar = 0;
}

// A null pointer gives a null value, while "" gives an empty string.
Value::Value(const char* s) {
    if (s != nullptr) {
        Value made = holding<std::string>(Type::String, s);
        adopt(made);
    }
}

Value::Value(std::string s)
    : Value(holding<std::string>(Type::String, std::move(s))) {}

Value::Value(Bytes data)
    : Value(holding<Bytes>(Type::Data, std::move(data))) {}

// The text is stored unchecked and as written; it is parsed each time a number is wanted from it.
Value Value::decimal(std::string text) {
    return holding<std::string>(Type::Decimal, std::move(text));
}

Value Value::array(std::vector<Value> items) {
    Value v;
    v.m_payload.storage = new OwnArray(std::move(items));
    v.m_type = Type::Array;
    return v;
}

Value Value::dictionary() {
    Value v;
    v.m_payload.storage = new OwnDictionary;
    v.m_type = Type::Dictionary;
    return v;
}

// Entries with a null value are kept here, and repeated keys are settled by
// DictionaryTable::assign().
Value Value::dictionary(std::vector<DictionaryStorage::Entry> entries) {
    Value v = dictionary();
    v.payload<DictionaryStorage>().table(v.m_spot).assign(std::move(entries));
    return v;
}

Value Value::dictionary(std::initializer_list<std::pair<std::string, Value>> entries) {
    Value v = dictionary();
    // Goes through set(), so a pair with a null value is left out and even removes an earlier pair
    // with the same key.
    for (const auto& [key, value] : entries)
        v.set(key, value);
    return v;
}

const char* Value::typeName() const {
    switch (m_type) {
    case Type::Null:
        return "null";
    case Type::Bool:
        return "bool";
    case Type::Integer:
        return "integer";
    case Type::Double:
        return "double";
    case Type::Decimal:
        return "decimal";
    case Type::String:
        return "string";
    case Type::Data:
        return "data";
    case Type::Date:
        return "date";
    case Type::Array:
        return "array";
    case Type::Dictionary:
        return "dictionary";
    }
    return "?";
}

namespace {

// The eight decimal digits of `value` (below 10^8, zeros in front), the
// first in the lowest byte, each as 0..9: split into halves of four digits,
// fours into pairs, pairs into digits, every lane of the word at once.
std::uint64_t eightDigits(std::uint32_t value) {
    // Traced for 12345678: the low half holds 1234 and the high half 5678.
    std::uint64_t lanes = value / 10000 | static_cast<std::uint64_t>(value % 10000) << 32;
    // x / 100 is x * 5243 >> 19 and x / 10 is x * 103 >> 10 for these x.
    const std::uint64_t hundreds = (lanes * 5243 >> 19) & 0x0000007F0000007FULL;
    // The remainders move up 16 bits, so the four lanes now hold 12, 34, 56 and 78.
    lanes = hundreds | (lanes - hundreds * 100) << 16;
    // Works as above with 16-bit lanes, as 99 * 103 fits in one. The tens are 1, 3, 5 and 7, and
    // the units join them one byte higher, giving the bytes 1 to 8 in order.
    const std::uint64_t tens = (lanes * 103 >> 10) & 0x000F000F000F000FULL;
    return tens | (lanes - tens * 10) << 8;
}

// The decimal digits of `value` at `out` (room for 20); returns their end.
char* writeDigits(char* out, std::uint64_t value) {
    constexpr std::uint64_t kEightDigits = 100000000;
    constexpr std::uint64_t kAscii = 0x3030303030303030ULL;
    // The upper part is written first, then the last eight digits with their zeros: 1234567890
    // gives "12" and "34567890". The largest 64-bit value takes two such steps.
    if (value >= kEightDigits) {
        out = writeDigits(out, value / kEightDigits);
        // Adding 0x30 to each byte turns 0..9 into their characters. The copy gives them in
        // reading order where the lowest byte of a word comes first in memory.
        const std::uint64_t lanes = eightDigits(static_cast<std::uint32_t>(value % kEightDigits)) + kAscii;
        std::memcpy(out, &lanes, sizeof lanes);
        return out + 8;
    }
    // The leading zeros dropped, one digit kept for 0.
    const std::uint64_t lanes = eightDigits(static_cast<std::uint32_t>(value));
    // The lowest non-zero byte is the first digit that counts. For 42 the bytes are six zeros, 4
    // and 2; the lowest set bit is number 50, so six are skipped and "42" remains.
    const unsigned skip = lanes == 0 ? 7u : static_cast<unsigned>(std::countr_zero(lanes)) / 8;
    char eight[8];
    const std::uint64_t text = lanes + kAscii;
    // Goes through a local array so that only the digits wanted are written at `out`, which may
    // have no room for eight.
    std::memcpy(eight, &text, sizeof text);
    std::memcpy(out, eight + skip, 8 - skip);
    return out + 8 - skip;
}

} // namespace

// Writes a number kept as whole digits, with its sign and the count of fraction digits in `form`.
// Digits 1234 with two fraction digits give "12.34". Returns the length and adds no terminating
// zero, so callers must pass the length along.
std::size_t Value::writeNumber(char* buffer, std::uint8_t form, std::uint64_t digits) {
    char written[24];
    const auto count = static_cast<std::size_t>(writeDigits(written, digits) - written);
    const std::size_t fraction = form & kMostFractionDigits;
    char* out = buffer;
    if ((form & kNegativeNumber) != 0)
        *out++ = '-';
    if (fraction == 0) {
        std::memcpy(out, written, count);
        out += count;
    } else if (count > fraction) {
        // More digits than the fraction needs: the point goes between them.
        const std::size_t whole = count - fraction;
        std::memcpy(out, written, whole);
        out += whole;
        *out++ = '.';
        std::memcpy(out, written + whole, fraction);
        out += fraction;
    } else {
        *out++ = '0';
        *out++ = '.';
        // Too few digits for a whole part: 5 with three fraction digits gets two zeros and becomes
        // "0.005"; 25 with two gets none and becomes "0.25".
        std::memset(out, '0', fraction - count);
        out += fraction - count;
        std::memcpy(out, written, count);
        out += count;
    }
    return static_cast<std::size_t>(out - buffer);
}

// For strings and decimals only; callers check the type first, as any other type would be read as
// text it does not hold.
std::string_view Value::text() const {
    switch (placement()) {
    case kDocumentText:
        return static_cast<const DocumentText*>(m_payload.record)->view();
    case kDocumentNumber:
        return keptNumberText();
    default:
        return payload<std::string>();
    }
}

// The text is built in a local buffer and handed to the document under the number's record, so the
// returned reference does not point into this call's stack.
const std::string& Value::keptNumberText() const {
    const Value& record = numberRecord();
    char buffer[kNumberTextRoom];
    const std::size_t length = writeNumber(buffer, m_numberForm, record.m_payload.scalar);
    return document()->keptText(&record, std::string_view(buffer, length));
}

DecimalNumber Value::decimalNumber() const {
    // Formats into a local buffer and parses that, so computing with a document's number leaves no
    // kept text behind.
    if (placement() == kDocumentNumber) {
        char buffer[kNumberTextRoom];
        const std::size_t length = writeNumber(buffer, m_numberForm, numberRecord().m_payload.scalar);
        return DecimalNumber::fromText(std::string_view(buffer, length));
    }
    return DecimalNumber::fromText(text());
}

// Looks at the stored type only: a string is false here whatever it says, and boolValue() is the
// one that reads it. A double that is not a number is true, as it differs from 0, whereas such a
// decimal is false.
bool Value::asBool() const {
    switch (m_type) {
    case Type::Bool:
    case Type::Integer:
        return m_payload.scalar != 0;
    case Type::Double:
        return real() != 0.0;
    case Type::Decimal: {
        DecimalNumber number = decimalNumber();
        return !number.isZero() && !number.isNotANumber();
    }
    default:
        return false;
    }
}

std::int64_t Value::asInteger() const {
    switch (m_type) {
    case Type::Bool:
    case Type::Integer:
        return static_cast<std::int64_t>(m_payload.scalar);
    case Type::Double: {
        double d = real();
        // Casting NaN or a double outside the 64-bit range is undefined, hence the checks before
        // the cast. The bound is exactly 2^63, one above INT64_MAX. Within range the fraction is
        // cut off, so -2.7 gives -2.
        if (std::isnan(d))
            return 0;
        if (d >= 9.2233720368547758e18)
            return INT64_MAX;
        if (d <= -9.2233720368547758e18)
            return INT64_MIN;
        return static_cast<std::int64_t>(d);
    }
    case Type::Decimal:
        return decimalNumber().integerValue();
    default:
        return 0;
    }
}

double Value::asDouble() const {
    switch (m_type) {
    case Type::Bool:
    case Type::Integer:
        // The scalar is stored unsigned; without the signed step -1 would read as about 1.8e19.
        return static_cast<double>(static_cast<std::int64_t>(m_payload.scalar));
    case Type::Double:
    case Type::Date:
        return real();
    case Type::Decimal:
        if (placement() == kDocumentNumber) {
            // Digits and a point, as JSON numbers mostly are: when both the
            // digits and the power of ten are exact doubles, one division
            // rounds correctly, as the slow way does.
            static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
            const std::uint64_t digits = numberRecord().m_payload.scalar;
            const unsigned fraction = m_numberForm & kMostFractionDigits;
            // Zero gives plain 0.0, also when the number carries a minus sign.
            if (digits == 0)
                return 0.0;
            // Whole numbers up to 2^53 and powers of ten up to 10^22 are exact doubles. So 12.34
            // is 1234 / 100, rounded once; longer numbers take the decimal route below.
            if (digits <= (std::uint64_t{1} << 53) && fraction <= 22) {
                const double magnitude = static_cast<double>(digits) / kPowers[fraction];
                return (m_numberForm & kNegativeNumber) != 0 ? -magnitude : magnitude;
            }
        }
        return decimalNumber().doubleValue();
    default:
        return 0.0;
    }
}

// Returns a reference, so a number kept as digits must first have its text kept by the document.
// appendText() gives the same text without that.
const std::string& Value::asString() const {
    if (m_type != Type::String && m_type != Type::Decimal)
        return emptyString();
    if (placement() == kDocumentText)
        return static_cast<const DocumentText*>(m_payload.record)->string();
    if (placement() == kDocumentNumber)
        return keptNumberText();
    return payload<std::string>();
}

void Value::appendText(std::string& out) const {
    if (m_type != Type::String && m_type != Type::Decimal)
        return;
    if (placement() == kDocumentNumber) {
        char buffer[kNumberTextRoom];
        // The buffer is filled while the arguments are evaluated, before append() reads it.
        out.append(buffer, writeNumber(buffer, m_numberForm, numberRecord().m_payload.scalar));
        return;
    }
    out += text();
}

std::string_view Value::asStringView() const {
    return m_type == Type::String || m_type == Type::Decimal ? text() : std::string_view();
}

const Bytes& Value::asData() const {
    static const Bytes empty;
    return m_type == Type::Data ? payload<Bytes>() : empty;
}

core::Date Value::asDate() const {
    return m_type == Type::Date ? core::Date(real()) : core::Date();
}

// Reads a string as a number, where asInteger() gives 0 for it. The other ...Value() readers
// differ from their as...() partners in the same way.
std::int64_t Value::integerValue() const {
    return m_type == Type::String ? text::integerValue(text()) : asInteger();
}

int Value::intValue() const {
    std::int64_t v = integerValue();
    // The integer 4294967297 becomes 1 here, while the string "4294967297" is limited to INT32_MAX
    // below. A double is first limited to 64 bits, so 1e30 ends as -1.
    if (m_type == Type::Integer || m_type == Type::Double) {
        // A number narrows as a C cast does: keep the low 32 bits.
        return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
    }
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return static_cast<int>(v);
}

double Value::doubleValue() const {
    return m_type == Type::String ? text::doubleValue(text()) : asDouble();
}

float Value::floatValue() const {
    return static_cast<float>(doubleValue());
}

bool Value::boolValue() const {
    return m_type == Type::String ? text::boolValue(text()) : asBool();
}

// The text form of each type; decimals are parsed and described anew, so the result need not be
// the text they were made from.
std::string Value::description() const {
    switch (m_type) {
    case Type::Null:
        return "(null)";
    case Type::Bool:
        return m_payload.scalar != 0 ? "1" : "0";
    case Type::Integer:
        return std::to_string(static_cast<std::int64_t>(m_payload.scalar));
    case Type::Double:
        return text::describeDouble(real());
    case Type::Decimal:
        return decimalNumber().description();
    case Type::String:
        return std::string(text());
    case Type::Data: {
        // The digits grouped in fours of bytes.
        std::string out = "<";
        const Bytes& bytes = payload<Bytes>();
        for (std::size_t i = 0; i < bytes.size(); i += 4) {
            if (i > 0)
                out.push_back(' ');
            // The last group may be short: the bytes 01 02 03 04 05 give "<01020304 05>".
            out += Hex::text(bytes.data() + i, std::min<std::size_t>(4, bytes.size() - i));
        }
        out += ">";
        return out;
    }
    case Type::Date:
        return describeDate(real());
    case Type::Array:
    case Type::Dictionary: {
        std::string out;
        describeInto(*this, out, 0, false);
        return out;
    }
    }
    return {};
}

std::string Value::stringValue() const {
    return m_type == Type::String ? std::string(text()) : description();
}

std::size_t Value::size() const {
    if (m_type == Type::Array)
        return payload<ArrayStorage>().size();
    if (m_type == Type::Dictionary)
        return payload<DictionaryStorage>().size();
    return 0;
}

// A wrong type or an index past the end gives null rather than an error, so lookups can be chained
// without checks between them.
const Value& Value::at(std::size_t index) const {
    if (m_type != Type::Array)
        return nullValue();
    const auto& array = payload<ArrayStorage>();
    return index < array.size() ? array.at(index) : nullValue();
}

// Appending to something that is not an array does nothing. The change reaches all values that
// share this array, as there is no copy on write.
void Value::append(Value item) {
    if (m_type == Type::Array)
        payload<ArrayStorage>().items(m_spot).push_back(std::move(item));
}

void Value::insert(std::size_t index, Value item) {
    if (m_type != Type::Array)
        return;
    auto& items = payload<ArrayStorage>().items(m_spot);
    // An index equal to the size appends; a larger one is ignored.
    if (index <= items.size())
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
}

void Value::removeAt(std::size_t index) {
    if (m_type != Type::Array)
        return;
    auto& items = payload<ArrayStorage>().items(m_spot);
    if (index < items.size())
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
}

void Value::setAt(std::size_t index, Value item) {
    if (m_type != Type::Array)
        return;
    auto& items = payload<ArrayStorage>().items(m_spot);
    // Replaces existing items only: unlike insert(), an index equal to the size does nothing.
    if (index < items.size())
        items[index] = std::move(item);
}

// Changes made through the reference go straight into the shared array; for a non-array they go
// into a scratch vector and are lost.
std::vector<Value>& Value::items() {
    return m_type == Type::Array ? payload<ArrayStorage>().items(m_spot) : emptyItems();
}

// Even this const overload builds the vector of a packed array; itemsView() reads the items where
// they are.
const std::vector<Value>& Value::items() const {
    if (m_type == Type::Array)
        return payload<ArrayStorage>().items(m_spot);
    static const std::vector<Value> empty;
    return empty;
}

// Both layouts are contiguous, so one span covers either. A span over packed items keeps showing
// those after a vector has been made and does not follow later changes; one over a vector ends
// with its next reallocation.
std::span<const Value> Value::itemsView() const {
    if (m_type != Type::Array)
        return {};
    const auto& array = payload<ArrayStorage>();
    if (const std::vector<Value>* items = array.m_items.load(std::memory_order_acquire))
        return {items->data(), items->size()};
    return {array.packed(), array.m_packedSize};
}

bool Value::contains(std::string_view key) const {
    return m_type == Type::Dictionary && payload<DictionaryStorage>().contains(key);
}

// A null result does not tell a missing key from a stored null; contains() does.
const Value& Value::operator[](std::string_view key) const {
    return m_type == Type::Dictionary ? payload<DictionaryStorage>().get(key) : nullValue();
}

// A null value removes the key, so null entries get in only through setEntry() or the vector form
// of dictionary().
void Value::set(std::string key, Value value) {
    if (m_type != Type::Dictionary)
        return;
    if (value.isNull())
        payload<DictionaryStorage>().table(m_spot).remove(key);
    else
        payload<DictionaryStorage>().table(m_spot).set(std::move(key), std::move(value));
}

void Value::setEntry(std::string key, Value value) {
    if (m_type == Type::Dictionary)
        payload<DictionaryStorage>().table(m_spot).set(std::move(key), std::move(value));
}

void Value::remove(std::string_view key) {
    if (m_type == Type::Dictionary)
        payload<DictionaryStorage>().table(m_spot).remove(key);
}

std::vector<std::string> Value::keys() const {
    std::vector<std::string> out;
    if (m_type == Type::Dictionary) {
        const auto& dictionary = payload<DictionaryStorage>();
        const std::size_t size = dictionary.size();
        out.reserve(size);
        for (std::size_t i = 0; i < size; ++i)
            out.emplace_back(dictionary.keyAt(i));
    }
    return out;
}

// Needs the table and so builds it for a packed dictionary; keyAt() and valueAt() walk the entries
// without that.
const std::vector<DictionaryStorage::Entry>& Value::entries() const {
    return m_type == Type::Dictionary ? payload<DictionaryStorage>().table(m_spot).entries() : emptyEntries();
}

// The view refers to the key inside the dictionary, so it must not be used after that key is
// removed or the entries have moved.
std::string_view Value::keyAt(std::size_t index) const {
    if (m_type != Type::Dictionary)
        return {};
    const auto& dictionary = payload<DictionaryStorage>();
    return index < dictionary.size() ? dictionary.keyAt(index) : std::string_view();
}

const Value& Value::valueAt(std::size_t index) const {
    if (m_type != Type::Dictionary)
        return nullValue();
    const auto& dictionary = payload<DictionaryStorage>();
    return index < dictionary.size() ? dictionary.valueAt(index) : nullValue();
}

// Turns a packed container into its vector or table first, so it pays off only before additions.
void Value::reserve(std::size_t capacity) {
    if (m_type == Type::Array)
        payload<ArrayStorage>().items(m_spot).reserve(capacity);
    else if (m_type == Type::Dictionary)
        payload<DictionaryStorage>().table(m_spot).reserve(capacity);
}

// A packed container gets its vector or table and that is emptied; its being there, though empty,
// is what hides the packed items.
void Value::clear() {
    if (m_type == Type::Array)
        payload<ArrayStorage>().items(m_spot).clear();
    else if (m_type == Type::Dictionary)
        payload<DictionaryStorage>().table(m_spot).clear();
}

// Copies containers at all levels, so changes to the copy and to the original do not meet. It
// reads by position and thus leaves a packed source packed. Strings and numbers are shared, so the
// copy may still keep the document they came from alive.
Value Value::mutableCopy() const {
    switch (m_type) {
    case Type::Array: {
        const auto& array = payload<ArrayStorage>();
        std::vector<Value> copied;
        const std::size_t size = array.size();
        copied.reserve(size);
        for (std::size_t i = 0; i < size; ++i)
            copied.push_back(array.at(i).mutableCopy());
        return Value::array(std::move(copied));
    }
    case Type::Dictionary: {
        const auto& dictionary = payload<DictionaryStorage>();
        Value copy = Value::dictionary();
        auto& target = copy.payload<DictionaryStorage>().table(copy.m_spot);
        const std::size_t size = dictionary.size();
        target.reserve(size);
        for (std::size_t i = 0; i < size; ++i)
            target.set(std::string(dictionary.keyAt(i)), dictionary.valueAt(i).mutableCopy());
        return copy;
    }
    default:
        // Everything else never changes once made: sharing it is copying it.
        return *this;
    }
}

// Tests identity, not contents: true when a change through one value would show in the other.
// Types that cannot change have no such identity and give false.
bool Value::isSameObject(const Value& other) const {
    if (m_type != other.m_type || (m_type != Type::Array && m_type != Type::Dictionary))
        return false;
    return m_payload.storage == other.m_payload.storage;
}

// Numbers compare by value across their types, so the integer 1 equals the double 1.0; otherwise
// the types must match. Decimals come first, as turning them into doubles too early would lose
// digits.
bool Value::operator==(const Value& other) const {
    if (isNumber() && other.isNumber()) {
        if (m_type == Type::Decimal || other.m_type == Type::Decimal) {
            const Value& decimal = m_type == Type::Decimal ? *this : other;
            const Value& number = m_type == Type::Decimal ? other : *this;
            DecimalNumber exact = decimal.decimalNumber();
            switch (number.m_type) {
            case Type::Decimal:
                return exact == number.decimalNumber();
            case Type::Double:
                // The decimal is equal to the double it reads as, so "0.1"
                // equals 0.1; an integer compares exactly, past 2^53 too.
                return !exact.isNotANumber() && exact.doubleValue() == number.real();
            default:
                return exact == DecimalNumber::fromInteger(number.asInteger());
            }
        }
        // Both sides become doubles here, so an integer past 2^53 is rounded first:
        // 9007199254740993 equals the double 9007199254740992.
        if (m_type == Type::Double || other.m_type == Type::Double)
            return asDouble() == other.asDouble();
        return asInteger() == other.asInteger();
    }
    if (m_type != other.m_type)
        return false;
    switch (m_type) {
    case Type::Null:
        return true;
    case Type::String:
        return text() == other.text();
    case Type::Data:
        return payload<Bytes>() == other.payload<Bytes>();
    case Type::Date:
        return real() == other.real();
    case Type::Array: {
        // Saves the walk over shared arrays. It also makes an array holding NaN equal to itself,
        // though NaN does not equal NaN item by item.
        if (m_payload.storage == other.m_payload.storage)
            return true;
        const auto& mine = payload<ArrayStorage>();
        const auto& theirs = other.payload<ArrayStorage>();
        const std::size_t size = mine.size();
        if (size != theirs.size())
            return false;
        for (std::size_t i = 0; i < size; ++i) {
            if (mine.at(i) != theirs.at(i))
                return false;
        }
        return true;
    }
    case Type::Dictionary: {
        if (m_payload.storage == other.m_payload.storage)
            return true;
        const auto& mine = payload<DictionaryStorage>();
        const auto& theirs = other.payload<DictionaryStorage>();
        const std::size_t size = mine.size();
        // Equal sizes and distinct keys mean that finding each key of one side in the other is
        // enough. The order of the entries does not matter.
        if (size != theirs.size())
            return false;
        for (std::size_t i = 0; i < size; ++i) {
            const std::string_view key = mine.keyAt(i);
            // get() gives null for a missing key, which would equal a stored null, so presence is
            // tested first.
            if (!theirs.contains(key) || theirs.get(key) != mine.valueAt(i))
                return false;
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace core
