#include "core/Value.h"

#include "core/DecimalNumber.h"
#include "core/Text.h"

#include <cmath>
#include <ctime>

namespace core {

namespace {

const Value& nullValue() {
    static const Value null;
    return null;
}

const std::string& emptyString() {
    static const std::string empty;
    return empty;
}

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
std::string quoteForDescription(const std::string& s) {
    bool bare = !s.empty();
    for (unsigned char c : s) {
        if (!(std::isalnum(c) || c == '_' || c == '.' || c == '/' || c == '$' || c == ':' || c >= 0x80)) {
            bare = false;
            break;
        }
    }
    if (bare)
        return s;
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
    auto whole = static_cast<std::time_t>(std::floor(seconds));
    std::tm tm{};
    gmtime_r(&whole, &tm);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S +0000", &tm);
    return buffer;
}

void describeInto(const Value& v, std::string& out, int indent, bool nested) {
    std::string pad(static_cast<std::size_t>(indent) * 4, ' ');
    std::string innerPad(static_cast<std::size_t>(indent + 1) * 4, ' ');
    switch (v.type()) {
    case Value::Type::Array: {
        out += "(\n";
        const auto& items = v.items();
        for (std::size_t i = 0; i < items.size(); ++i) {
            out += innerPad;
            describeInto(items[i], out, indent + 1, true);
            if (i + 1 < items.size())
                out += ",";
            out += "\n";
        }
        out += pad + ")";
        return;
    }
    case Value::Type::Dictionary: {
        out += "{\n";
        for (const auto& [key, value] : v.entries()) {
            out += innerPad + quoteForDescription(key) + " = ";
            describeInto(value, out, indent + 1, true);
            out += ";\n";
        }
        out += pad + "}";
        return;
    }
    case Value::Type::String:
        out += nested ? quoteForDescription(v.asString()) : v.asString();
        return;
    case Value::Type::Null:
        out += nested ? "\"<null>\"" : "(null)";
        return;
    default:
        out += v.description();
    }
}

} // namespace

// ---- DictionaryStorage ----

DictionaryStorage::DictionaryStorage() = default;

DictionaryStorage::~DictionaryStorage() = default;

std::uint64_t DictionaryStorage::keyBit(std::string_view key) {
    std::uint32_t mixed = static_cast<std::uint32_t>(key.size());
    if (!key.empty()) {
        mixed = mixed * 31 + static_cast<unsigned char>(key.front());
        mixed = mixed * 31 + static_cast<unsigned char>(key.back());
    }
    // The top six bits of a multiplicative hash.
    return std::uint64_t{1} << ((mixed * 0x9E3779B1u) >> 26);
}

std::size_t DictionaryStorage::find(std::string_view key, std::uint64_t bit) const {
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

void DictionaryStorage::buildIndex() {
    m_index = std::make_unique<Index>();
    m_index->reserve(m_entries.size() + 1);
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        m_index->emplace(m_entries[i].first, i);
}

std::size_t DictionaryStorage::size() const {
    return m_entries.size();
}

void DictionaryStorage::reserve(std::size_t capacity) {
    m_entries.reserve(capacity);
}

bool DictionaryStorage::contains(std::string_view key) const {
    return find(key, keyBit(key)) != kAbsent;
}

const Value& DictionaryStorage::get(std::string_view key) const {
    std::size_t position = find(key, keyBit(key));
    return position == kAbsent ? nullValue() : m_entries[position].second;
}

void DictionaryStorage::set(std::string key, Value value) {
    const std::uint64_t bit = keyBit(key);
    std::size_t position = find(key, bit);
    if (position != kAbsent) {
        m_entries[position].second = std::move(value);
        return;
    }
    if (!m_index && m_entries.size() + 1 > kIndexedSize)
        buildIndex();
    if (m_index)
        m_index->emplace(key, m_entries.size());
    m_keyBits |= bit;
    m_entries.emplace_back(std::move(key), std::move(value));
}

void DictionaryStorage::assign(std::vector<Entry> entries) {
    clear();
    // Keys are nearly always distinct: take the entries as they are unless a
    // key turns out to repeat.
    bool repeated = false;
    for (std::size_t i = 0; i < entries.size() && !repeated; ++i) {
        const std::uint64_t bit = keyBit(entries[i].first);
        if ((m_keyBits & bit) != 0) {
            for (std::size_t j = 0; j < i && !repeated; ++j)
                repeated = entries[j].first == entries[i].first;
        }
        m_keyBits |= bit;
    }
    if (repeated) {
        m_keyBits = 0;
        m_entries.reserve(entries.size());
        for (auto& [key, value] : entries)
            set(std::move(key), std::move(value));
        return;
    }
    m_entries = std::move(entries);
    if (m_entries.size() > kIndexedSize)
        buildIndex();
}

bool DictionaryStorage::remove(std::string_view key) {
    std::size_t position = find(key, keyBit(key));
    if (position == kAbsent)
        return false;
    if (m_index) {
        m_index->erase(m_index->find(key));
        for (auto& [k, index] : *m_index) {
            if (index > position)
                --index;
        }
    }
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(position));
    if (m_entries.empty())
        m_keyBits = 0;
    return true;
}

void DictionaryStorage::clear() {
    m_entries.clear();
    m_index.reset();
    m_keyBits = 0;
}

std::vector<std::string> DictionaryStorage::keys() const {
    std::vector<std::string> out;
    out.reserve(m_entries.size());
    for (const auto& entry : m_entries)
        out.push_back(entry.first);
    return out;
}

// ---- Value ----

// The storage of one kind: the count first, so any of them is released
// through the common head once the tag says which one it is.
template <class T> struct Value::StorageOf final : Value::Storage {
    template <class... Args>
    explicit StorageOf(Args&&... args)
        : payload(std::forward<Args>(args)...) {}
    T payload;
};

template <class T> T& Value::payload() const {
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

void Value::releaseStorage() noexcept {
    Storage* storage = m_payload.storage;
    // A count of one is this value's own: no other holder exists that could
    // change it, so the last release needs no atomic read-modify-write.
    if (storage->references.load(std::memory_order_acquire) != 1 &&
        storage->references.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    switch (m_type) {
    case Type::String:
    case Type::Decimal:
        delete static_cast<StorageOf<std::string>*>(storage);
        break;
    case Type::Data:
        delete static_cast<StorageOf<Bytes>*>(storage);
        break;
    case Type::Array:
        delete static_cast<StorageOf<ArrayStorage>*>(storage);
        break;
    case Type::Dictionary:
        delete static_cast<StorageOf<DictionaryStorage>*>(storage);
        break;
    default:
        break;
    }
}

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

Value Value::decimal(std::string text) {
    return holding<std::string>(Type::Decimal, std::move(text));
}

Value Value::array(std::vector<Value> items) {
    Value v = holding<ArrayStorage>(Type::Array);
    v.payload<ArrayStorage>().items = std::move(items);
    return v;
}

Value Value::dictionary() {
    return holding<DictionaryStorage>(Type::Dictionary);
}

Value Value::dictionary(std::vector<DictionaryStorage::Entry> entries) {
    Value v = dictionary();
    v.payload<DictionaryStorage>().assign(std::move(entries));
    return v;
}

Value Value::dictionary(std::initializer_list<std::pair<std::string, Value>> entries) {
    Value v = dictionary();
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

DecimalNumber Value::decimalNumber() const {
    return DecimalNumber::fromText(payload<std::string>());
}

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
        return static_cast<double>(static_cast<std::int64_t>(m_payload.scalar));
    case Type::Double:
    case Type::Date:
        return real();
    case Type::Decimal:
        return decimalNumber().doubleValue();
    default:
        return 0.0;
    }
}

const std::string& Value::asString() const {
    if (m_type == Type::String || m_type == Type::Decimal)
        return payload<std::string>();
    return emptyString();
}

const Bytes& Value::asData() const {
    static const Bytes empty;
    return m_type == Type::Data ? payload<Bytes>() : empty;
}

core::Date Value::asDate() const {
    return m_type == Type::Date ? core::Date(real()) : core::Date();
}

std::int64_t Value::integerValue() const {
    return m_type == Type::String ? text::integerValue(payload<std::string>()) : asInteger();
}

int Value::intValue() const {
    std::int64_t v = integerValue();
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
    return m_type == Type::String ? text::doubleValue(payload<std::string>()) : asDouble();
}

float Value::floatValue() const {
    return static_cast<float>(doubleValue());
}

bool Value::boolValue() const {
    return m_type == Type::String ? text::boolValue(payload<std::string>()) : asBool();
}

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
        return payload<std::string>();
    case Type::Data: {
        static const char* hex = "0123456789abcdef";
        std::string out = "<";
        const Bytes& bytes = payload<Bytes>();
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (i > 0 && i % 4 == 0)
                out.push_back(' ');
            out.push_back(hex[bytes[i] >> 4]);
            out.push_back(hex[bytes[i] & 0xF]);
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
    return m_type == Type::String ? payload<std::string>() : description();
}

std::size_t Value::size() const {
    if (m_type == Type::Array)
        return payload<ArrayStorage>().items.size();
    if (m_type == Type::Dictionary)
        return payload<DictionaryStorage>().size();
    return 0;
}

const Value& Value::at(std::size_t index) const {
    if (m_type != Type::Array)
        return nullValue();
    const auto& items = payload<ArrayStorage>().items;
    return index < items.size() ? items[index] : nullValue();
}

void Value::append(Value item) {
    if (m_type == Type::Array)
        payload<ArrayStorage>().items.push_back(std::move(item));
}

void Value::insert(std::size_t index, Value item) {
    if (m_type != Type::Array)
        return;
    auto& items = payload<ArrayStorage>().items;
    if (index <= items.size())
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
}

void Value::removeAt(std::size_t index) {
    if (m_type != Type::Array)
        return;
    auto& items = payload<ArrayStorage>().items;
    if (index < items.size())
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
}

void Value::setAt(std::size_t index, Value item) {
    if (m_type != Type::Array)
        return;
    auto& items = payload<ArrayStorage>().items;
    if (index < items.size())
        items[index] = std::move(item);
}

std::vector<Value>& Value::items() {
    return m_type == Type::Array ? payload<ArrayStorage>().items : emptyItems();
}

const std::vector<Value>& Value::items() const {
    if (m_type == Type::Array)
        return payload<ArrayStorage>().items;
    static const std::vector<Value> empty;
    return empty;
}

bool Value::contains(std::string_view key) const {
    return m_type == Type::Dictionary && payload<DictionaryStorage>().contains(key);
}

const Value& Value::operator[](std::string_view key) const {
    return m_type == Type::Dictionary ? payload<DictionaryStorage>().get(key) : nullValue();
}

void Value::set(std::string key, Value value) {
    if (m_type != Type::Dictionary)
        return;
    if (value.isNull())
        payload<DictionaryStorage>().remove(key);
    else
        payload<DictionaryStorage>().set(std::move(key), std::move(value));
}

void Value::setEntry(std::string key, Value value) {
    if (m_type == Type::Dictionary)
        payload<DictionaryStorage>().set(std::move(key), std::move(value));
}

void Value::remove(std::string_view key) {
    if (m_type == Type::Dictionary)
        payload<DictionaryStorage>().remove(key);
}

std::vector<std::string> Value::keys() const {
    return m_type == Type::Dictionary ? payload<DictionaryStorage>().keys() : std::vector<std::string>{};
}

const std::vector<DictionaryStorage::Entry>& Value::entries() const {
    return m_type == Type::Dictionary ? payload<DictionaryStorage>().entries() : emptyEntries();
}

void Value::reserve(std::size_t capacity) {
    if (m_type == Type::Array)
        payload<ArrayStorage>().items.reserve(capacity);
    else if (m_type == Type::Dictionary)
        payload<DictionaryStorage>().reserve(capacity);
}

void Value::clear() {
    if (m_type == Type::Array)
        payload<ArrayStorage>().items.clear();
    else if (m_type == Type::Dictionary)
        payload<DictionaryStorage>().clear();
}

Value Value::mutableCopy() const {
    switch (m_type) {
    case Type::Array: {
        std::vector<Value> copied;
        const auto& items = payload<ArrayStorage>().items;
        copied.reserve(items.size());
        for (const auto& item : items)
            copied.push_back(item.mutableCopy());
        return array(std::move(copied));
    }
    case Type::Dictionary: {
        Value copy = dictionary();
        const auto& entries = payload<DictionaryStorage>().entries();
        auto& target = copy.payload<DictionaryStorage>();
        target.reserve(entries.size());
        for (const auto& [key, value] : entries)
            target.set(key, value.mutableCopy());
        return copy;
    }
    default:
        // Everything else never changes once made: sharing it is copying it.
        return *this;
    }
}

bool Value::isSameObject(const Value& other) const {
    if (m_type != other.m_type || (m_type != Type::Array && m_type != Type::Dictionary))
        return false;
    return m_payload.storage == other.m_payload.storage;
}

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
        return payload<std::string>() == other.payload<std::string>();
    case Type::Data:
        return payload<Bytes>() == other.payload<Bytes>();
    case Type::Date:
        return real() == other.real();
    case Type::Array:
        return m_payload.storage == other.m_payload.storage ||
               payload<ArrayStorage>().items == other.payload<ArrayStorage>().items;
    case Type::Dictionary: {
        if (m_payload.storage == other.m_payload.storage)
            return true;
        const auto& mine = payload<DictionaryStorage>();
        const auto& theirs = other.payload<DictionaryStorage>();
        if (mine.size() != theirs.size())
            return false;
        for (const auto& [key, value] : mine.entries()) {
            if (!theirs.contains(key) || theirs.get(key) != value)
                return false;
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace core
