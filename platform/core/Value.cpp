#include "core/Value.h"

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
    std::tm tm {};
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

std::size_t DictionaryStorage::find(std::string_view key) const {
    if (!m_index.empty()) {
        auto it = m_index.find(key);
        return it == m_index.end() ? kAbsent : it->second;
    }
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].first == key)
            return i;
    }
    return kAbsent;
}

std::size_t DictionaryStorage::size() const { return m_entries.size(); }

void DictionaryStorage::reserve(std::size_t capacity) { m_entries.reserve(capacity); }

bool DictionaryStorage::contains(std::string_view key) const { return find(key) != kAbsent; }

const Value& DictionaryStorage::get(std::string_view key) const {
    std::size_t position = find(key);
    return position == kAbsent ? nullValue() : m_entries[position].second;
}

void DictionaryStorage::set(std::string key, Value value) {
    std::size_t position = find(key);
    if (position != kAbsent) {
        m_entries[position].second = std::move(value);
        return;
    }
    if (!m_index.empty()) {
        m_index.emplace(key, m_entries.size());
    } else if (m_entries.size() + 1 > kIndexedSize) {
        m_index.reserve(m_entries.size() + 1);
        for (std::size_t i = 0; i < m_entries.size(); ++i)
            m_index.emplace(m_entries[i].first, i);
        m_index.emplace(key, m_entries.size());
    }
    m_entries.emplace_back(std::move(key), std::move(value));
}

bool DictionaryStorage::remove(std::string_view key) {
    std::size_t position = find(key);
    if (position == kAbsent)
        return false;
    if (!m_index.empty()) {
        m_index.erase(m_index.find(key));
        for (auto& [k, index] : m_index) {
            if (index > position)
                --index;
        }
    }
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(position));
    return true;
}

void DictionaryStorage::clear() {
    m_entries.clear();
    m_index.clear();
}

std::vector<std::string> DictionaryStorage::keys() const {
    std::vector<std::string> out;
    out.reserve(m_entries.size());
    for (const auto& entry : m_entries)
        out.push_back(entry.first);
    return out;
}

// ---- Value ----

Value::Value(const char* s) {
    if (s == nullptr)
        return;
    m_type = Type::String;
    m_string = std::make_shared<std::string>(s);
}

Value::Value(std::string s) : m_type(Type::String), m_string(std::make_shared<std::string>(std::move(s))) {}

Value::Value(Bytes data) : m_type(Type::Data), m_data(std::make_shared<Bytes>(std::move(data))) {}

Value Value::decimal(std::string text) {
    Value v;
    v.m_type = Type::Decimal;
    v.m_string = std::make_shared<std::string>(std::move(text));
    return v;
}

Value Value::array(std::vector<Value> items) {
    Value v;
    v.m_type = Type::Array;
    v.m_array = std::make_shared<ArrayStorage>();
    v.m_array->items = std::move(items);
    return v;
}

Value Value::dictionary() {
    Value v;
    v.m_type = Type::Dictionary;
    v.m_dictionary = std::make_shared<DictionaryStorage>();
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

bool Value::asBool() const {
    switch (m_type) {
    case Type::Bool:
        return std::get<bool>(m_scalar);
    case Type::Integer:
        return std::get<std::int64_t>(m_scalar) != 0;
    case Type::Double:
        return std::get<double>(m_scalar) != 0.0;
    default:
        return false;
    }
}

std::int64_t Value::asInteger() const {
    switch (m_type) {
    case Type::Bool:
        return std::get<bool>(m_scalar) ? 1 : 0;
    case Type::Integer:
        return std::get<std::int64_t>(m_scalar);
    case Type::Double: {
        double d = std::get<double>(m_scalar);
        if (std::isnan(d))
            return 0;
        if (d >= 9.2233720368547758e18)
            return INT64_MAX;
        if (d <= -9.2233720368547758e18)
            return INT64_MIN;
        return static_cast<std::int64_t>(d);
    }
    default:
        return 0;
    }
}

double Value::asDouble() const {
    switch (m_type) {
    case Type::Bool:
        return std::get<bool>(m_scalar) ? 1.0 : 0.0;
    case Type::Integer:
        return static_cast<double>(std::get<std::int64_t>(m_scalar));
    case Type::Double:
    case Type::Date:
        return std::get<double>(m_scalar);
    default:
        return 0.0;
    }
}

const std::string& Value::asString() const {
    if ((m_type == Type::String || m_type == Type::Decimal) && m_string)
        return *m_string;
    return emptyString();
}

const Bytes& Value::asData() const {
    static const Bytes empty;
    return m_type == Type::Data && m_data ? *m_data : empty;
}

core::Date Value::asDate() const {
    return m_type == Type::Date ? core::Date(std::get<double>(m_scalar)) : core::Date();
}

std::int64_t Value::integerValue() const {
    switch (m_type) {
    case Type::String:
    case Type::Decimal:
        return text::integerValue(asString());
    default:
        return asInteger();
    }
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
    switch (m_type) {
    case Type::String:
    case Type::Decimal:
        return text::doubleValue(asString());
    default:
        return asDouble();
    }
}

float Value::floatValue() const { return static_cast<float>(doubleValue()); }

bool Value::boolValue() const {
    switch (m_type) {
    case Type::String:
        return text::boolValue(asString());
    case Type::Decimal:
        return text::doubleValue(asString()) != 0.0;
    default:
        return asBool();
    }
}

std::string Value::description() const {
    switch (m_type) {
    case Type::Null:
        return "(null)";
    case Type::Bool:
        return std::get<bool>(m_scalar) ? "1" : "0";
    case Type::Integer:
        return std::to_string(std::get<std::int64_t>(m_scalar));
    case Type::Double:
        return text::describeDouble(std::get<double>(m_scalar));
    case Type::Decimal:
    case Type::String:
        return asString();
    case Type::Data: {
        static const char* hex = "0123456789abcdef";
        std::string out = "<";
        const Bytes& bytes = asData();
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
        return describeDate(std::get<double>(m_scalar));
    case Type::Array:
    case Type::Dictionary: {
        std::string out;
        describeInto(*this, out, 0, false);
        return out;
    }
    }
    return {};
}

std::string Value::stringValue() const { return m_type == Type::String ? asString() : description(); }

std::size_t Value::size() const {
    if (m_type == Type::Array)
        return m_array->items.size();
    if (m_type == Type::Dictionary)
        return m_dictionary->size();
    return 0;
}

const Value& Value::at(std::size_t index) const {
    if (m_type != Type::Array || index >= m_array->items.size())
        return nullValue();
    return m_array->items[index];
}

void Value::append(Value item) {
    if (m_type == Type::Array)
        m_array->items.push_back(std::move(item));
}

void Value::insert(std::size_t index, Value item) {
    if (m_type == Type::Array && index <= m_array->items.size())
        m_array->items.insert(m_array->items.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
}

void Value::removeAt(std::size_t index) {
    if (m_type == Type::Array && index < m_array->items.size())
        m_array->items.erase(m_array->items.begin() + static_cast<std::ptrdiff_t>(index));
}

void Value::setAt(std::size_t index, Value item) {
    if (m_type == Type::Array && index < m_array->items.size())
        m_array->items[index] = std::move(item);
}

std::vector<Value>& Value::items() { return m_type == Type::Array ? m_array->items : emptyItems(); }

const std::vector<Value>& Value::items() const {
    if (m_type == Type::Array)
        return m_array->items;
    static const std::vector<Value> empty;
    return empty;
}

bool Value::contains(std::string_view key) const {
    return m_type == Type::Dictionary && m_dictionary->contains(key);
}

const Value& Value::operator[](std::string_view key) const {
    return m_type == Type::Dictionary ? m_dictionary->get(key) : nullValue();
}

void Value::set(std::string key, Value value) {
    if (m_type != Type::Dictionary)
        return;
    if (value.isNull())
        m_dictionary->remove(key);
    else
        m_dictionary->set(std::move(key), std::move(value));
}

void Value::setEntry(std::string key, Value value) {
    if (m_type == Type::Dictionary)
        m_dictionary->set(std::move(key), std::move(value));
}

void Value::remove(std::string_view key) {
    if (m_type == Type::Dictionary)
        m_dictionary->remove(key);
}

std::vector<std::string> Value::keys() const {
    return m_type == Type::Dictionary ? m_dictionary->keys() : std::vector<std::string> {};
}

const std::vector<DictionaryStorage::Entry>& Value::entries() const {
    return m_type == Type::Dictionary ? m_dictionary->entries() : emptyEntries();
}

void Value::reserve(std::size_t capacity) {
    if (m_type == Type::Array)
        m_array->items.reserve(capacity);
    else if (m_type == Type::Dictionary)
        m_dictionary->reserve(capacity);
}

void Value::clear() {
    if (m_type == Type::Array)
        m_array->items.clear();
    else if (m_type == Type::Dictionary)
        m_dictionary->clear();
}

Value Value::mutableCopy() const {
    switch (m_type) {
    case Type::Array: {
        std::vector<Value> copied;
        copied.reserve(m_array->items.size());
        for (const auto& item : m_array->items)
            copied.push_back(item.mutableCopy());
        return array(std::move(copied));
    }
    case Type::Dictionary: {
        Value copy = dictionary();
        for (const auto& [key, value] : m_dictionary->entries())
            copy.m_dictionary->set(key, value.mutableCopy());
        return copy;
    }
    case Type::String:
        return Value(asString());
    case Type::Decimal:
        return decimal(asString());
    case Type::Data:
        return Value(asData());
    default:
        return *this;
    }
}

bool Value::isSameObject(const Value& other) const {
    if (m_type != other.m_type)
        return false;
    if (m_type == Type::Array)
        return m_array == other.m_array;
    if (m_type == Type::Dictionary)
        return m_dictionary == other.m_dictionary;
    return false;
}

bool Value::operator==(const Value& other) const {
    bool numeric = isNumber() && m_type != Type::Decimal;
    bool otherNumeric = other.isNumber() && other.m_type != Type::Decimal;
    if (numeric && otherNumeric) {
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
    case Type::Decimal:
        return asString() == other.asString();
    case Type::Data:
        return asData() == other.asData();
    case Type::Date:
        return asDouble() == other.asDouble();
    case Type::Array:
        return m_array == other.m_array || m_array->items == other.m_array->items;
    case Type::Dictionary: {
        if (m_dictionary == other.m_dictionary)
            return true;
        if (m_dictionary->size() != other.m_dictionary->size())
            return false;
        for (const auto& [key, value] : m_dictionary->entries()) {
            if (!other.m_dictionary->contains(key) || other.m_dictionary->get(key) != value)
                return false;
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace core
