/*
 * Converts between Value trees and property lists in XML or binary form, with libplist doing the
 * encoding and decoding. Writing goes through Writer, which checks each value and builds a library
 * tree that serialize then turns into bytes. Reading goes the other way: parse picks the form, has
 * PropertyListGuard check the raw bytes before the library sees them, and toValue copies the
 * resulting tree into a Value. The file functions add FileSystem calls around these two paths.
 * Failures of every step are reported through setError.
 */
#include "core/PropertyList.h"

#include "core/FileSystem.h"
#include "core/PropertyListGuard.h"
#include "core/Text.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <plist/plist.h>
#include <string_view>

namespace core {

namespace {

// Dates travel as whole seconds (and microseconds) since 2001-01-01 UTC in a
// signed 32-bit count.
constexpr double kSecondsFrom1970To2001 = 978307200.0;
constexpr double kMicrosecondsPerSecond = 1e6;
constexpr const char* kUidKey = "CF$UID";
constexpr std::size_t kBinaryMagicBytes = 8;
constexpr std::string_view kNonCharacterFFFE = "\xEF\xBF\xBE"; // U+FFFE in UTF-8
constexpr std::string_view kNonCharacterFFFF = "\xEF\xBF\xBF"; // U+FFFF
constexpr std::string_view kCarriageReturnReference = "&#13;";

// Frees a node together with everything below it, so a half-built tree disappears when a
// conversion stops early.
struct NodeDeleter {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using Node = std::unique_ptr<void, NodeDeleter>;

// Returns false so that a failed check can report and return in one statement. A null `error` is
// allowed and the message is then dropped. userInfo is cleared, so details must be added after
// this call, and none survive from an earlier error.
bool setError(Error* error, int code, std::string message) {
    if (error) {
        error->domain = PropertyList::kErrorDomain;
        error->code = code;
        error->message = std::move(message);
        error->userInfo = Value();
    }
    return false;
}

std::string quoted(const std::string& key) {
    return "[\"" + key + "\"]";
}

// ---- Value to library tree -------------------------------------------------

class Writer final {
public:
    explicit Writer(PropertyList::Format format)
        : m_format(format) {}

    // The path grows and shrinks with the recursion and opens each refusal message. For a
    // dictionary whose "a" is an array with null as its second item, the message starts with
    // root["a"][1].
    Node build(const Value& value, Error* error) {
        std::string path = "root";
        return convert(value, path, 0, error);
    }

private:
    bool checkText(const std::string& text, const std::string& path, const char* what, Error* error) const {
        if (!text::isValidUtf8(text))
            return setError(error, PropertyList::kWriteInvalidError,
                            path + ": " + what + " is not UTF-8 text");
        // Strings and keys reach the library as C strings, so a NUL would cut off the rest without
        // notice.
        if (text.find('\0') != std::string::npos)
            return setError(error, PropertyList::kWriteInvalidError,
                            path + ": " + what + " holds a NUL character");
        if (m_format == PropertyList::Format::Xml) {
            // The bytes are read as unsigned: as signed characters, the bytes of any non-ASCII
            // letter would be negative and count as control characters. The binary form skips
            // these checks and keeps such text.
            for (unsigned char c : text) {
                if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                    return setError(error, PropertyList::kWriteInvalidError,
                                    path + ": " + what +
                                        " holds a control character that an XML property list cannot carry");
            }
            // U+FFFE and U+FFFF are no characters of XML: a reader refuses the whole file.
            if (text.find(kNonCharacterFFFE) != std::string::npos ||
                text.find(kNonCharacterFFFF) != std::string::npos)
                return setError(error, PropertyList::kWriteInvalidError,
                                path + ": " + what +
                                    " holds U+FFFE or U+FFFF, which an XML property list cannot carry");
        }
        return true;
    }

    Node convertDate(double since1970, const std::string& path, Error* error) const {
        double since2001 = since1970 - kSecondsFrom1970To2001;
        // Rounding down, not toward zero, keeps the fraction from 0 up to 1 before 2001 as well:
        // -1.25 becomes -2 seconds and 750000 microseconds.
        double seconds = std::floor(since2001);
        double micro = std::round((since2001 - seconds) * kMicrosecondsPerSecond);
        // Rounding can fill up a whole second: 4.9999999 gives 4 seconds and 1000000 microseconds,
        // which is carried over to 5 and 0.
        if (micro >= kMicrosecondsPerSecond) {
            seconds += 1;
            micro = 0;
        }
        // The XML form carries whole seconds only (and the library misplaces a
        // fraction on dates before 2001), so the fraction goes in binary only.
        if (m_format == PropertyList::Format::Xml)
            micro = 0;
        // This must come before the casts below, because converting a double that is not finite or
        // does not fit into a 32-bit integer is undefined. The test is on the rounded seconds,
        // after the carry, since a carry can push the last second out of range.
        if (!std::isfinite(seconds) || seconds < std::numeric_limits<std::int32_t>::min() ||
            seconds > std::numeric_limits<std::int32_t>::max()) {
            setError(error, PropertyList::kWriteInvalidError,
                     path + ": date is outside the range a property list can carry (1932 to 2069)");
            return nullptr;
        }
        return Node(plist_new_date(static_cast<std::int32_t>(seconds), static_cast<std::int32_t>(micro)));
    }

    Node convert(const Value& value, std::string& path, std::size_t depth, Error* error) {
        switch (value.type()) {
        case Value::Type::Null:
            setError(error, PropertyList::kWriteInvalidError, path + ": null has no property-list form");
            return nullptr;
        case Value::Type::Bool:
            return Node(plist_new_bool(value.asBool() ? 1 : 0));
        case Value::Type::Integer:
            // The node holds the bits as an unsigned number: -1 becomes 18446744073709551615, and
            // the cast in toValue turns the same bits back into -1.
            return Node(plist_new_uint(static_cast<std::uint64_t>(value.asInteger())));
        case Value::Type::Double:
            return Node(plist_new_real(value.asDouble()));
        case Value::Type::Decimal: {
            // A Decimal holds its number as text. from_chars reads it without regard to the
            // locale, so a decimal point is a dot on every machine. The node is a double, so
            // digits beyond its precision are lost.
            const std::string& text = value.asString();
            double number = 0;
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
            if (ec == std::errc::result_out_of_range)
                number = text.starts_with('-') ? -HUGE_VAL : HUGE_VAL;
            (void)end;
            return Node(plist_new_real(number));
        }
        case Value::Type::String:
            if (!checkText(value.asString(), path, "string", error))
                return nullptr;
            return Node(plist_new_string(value.asString().c_str()));
        case Value::Type::Data: {
            const Bytes& data = value.asData();
            return Node(plist_new_data(reinterpret_cast<const char*>(data.data()), data.size()));
        }
        case Value::Type::Date:
            return convertDate(value.asDate().timeIntervalSince1970(), path, error);
        case Value::Type::Array:
        case Value::Type::Dictionary:
            break;
        }

        // Only containers get this far, so a plain value directly inside the deepest allowed
        // container is still accepted. The root has depth 0.
        if (depth >= PropertyListGuard::kMaxNestingDepth) {
            setError(error, PropertyList::kWriteInvalidError,
                     path + ": nested too deeply (or a container holds itself)");
            return nullptr;
        }
        // Siblings share one path string, so it is cut back to this length after each member.
        // After a failure it stays long, which does no harm because the whole conversion ends
        // there.
        std::size_t pathLength = path.size();
        if (value.isArray()) {
            Node array(plist_new_array());
            const std::vector<Value>& items = value.items();
            for (std::size_t i = 0; i < items.size(); ++i) {
                path += "[" + std::to_string(i) + "]";
                Node item = convert(items[i], path, depth + 1, error);
                if (!item)
                    return nullptr;
                path.resize(pathLength);
                // The array owns the item from here on, hence release(): keeping it in the Node as
                // well would free it twice.
                plist_array_append_item(array.get(), item.release());
            }
            return array;
        }

        const auto& entries = value.entries();
        // The counterpart of the PLIST_UID case in toValue: {"CF$UID": 5} becomes a UID node, not
        // a dictionary. A second entry, a negative number or a value that is not an integer makes
        // it an ordinary dictionary.
        if (entries.size() == 1 && entries[0].first == kUidKey && entries[0].second.isInteger() &&
            entries[0].second.asInteger() >= 0)
            return Node(plist_new_uid(static_cast<std::uint64_t>(entries[0].second.asInteger())));
        Node dictionary(plist_new_dict());
        for (const auto& [key, member] : entries) {
            path += quoted(key);
            // The key is checked after it joins the path, so the message names the offending key
            // itself.
            if (!checkText(key, path, "key", error))
                return nullptr;
            Node item = convert(member, path, depth + 1, error);
            if (!item)
                return nullptr;
            path.resize(pathLength);
            plist_dict_set_item(dictionary.get(), key.c_str(), item.release());
        }
        return dictionary;
    }

    PropertyList::Format m_format;
};

// ---- library tree to Value -------------------------------------------------

// The guard has bounded the nesting before the library parsed the bytes, so
// this recursion is bounded too.
bool toValue(plist_t node, Value* out, std::string& reason) {
    // Copies one node and all below it. `out` is assigned only on success, and `reason` is set
    // where the failure is found and passed up unchanged. Nodes stay owned by the tree, so no
    // member is freed here.
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        std::uint8_t flag = 0;
        plist_get_bool_val(node, &flag);
        *out = Value(flag != 0);
        return true;
    }
    case PLIST_UINT: {
        std::uint64_t number = 0;
        plist_get_uint_val(node, &number);
        *out = Value(static_cast<long long>(number));
        return true;
    }
    case PLIST_REAL: {
        double number = 0;
        plist_get_real_val(node, &number);
        *out = Value(number);
        return true;
    }
    case PLIST_STRING: {
        std::uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        // The length comes from the library and not from a search for a NUL. A missing pointer
        // gives an empty string.
        std::string string(text ? text : "", text ? length : 0);
        if (!text::isValidUtf8(string)) {
            reason = "a string is not valid Unicode text";
            return false;
        }
        *out = Value(std::move(string));
        return true;
    }
    case PLIST_DATA: {
        std::uint64_t length = 0;
        const char* data = plist_get_data_ptr(node, &length);
        *out = Value(data ? Bytes(data, data + length) : Bytes());
        return true;
    }
    case PLIST_DATE: {
        std::int32_t seconds = 0;
        std::int32_t micro = 0;
        plist_get_date_val(node, &seconds, &micro);
        // The library splits an instant before 2001 into whole seconds rounded
        // toward zero and a fraction without its sign.
        double fraction = std::fabs(static_cast<double>(micro)) / kMicrosecondsPerSecond;
        // For 1.25 seconds before 2001 the library gives -1 and a fraction of 0.25, which must be
        // subtracted to get -1.25; adding it would give -0.75.
        double since2001 = seconds < 0 ? seconds - fraction : seconds + micro / kMicrosecondsPerSecond;
        *out = Value(Date(kSecondsFrom1970To2001 + since2001));
        return true;
    }
    case PLIST_UID: {
        std::uint64_t uid = 0;
        plist_get_uid_val(node, &uid);
        *out = Value::dictionary({{kUidKey, Value(static_cast<long long>(uid))}});
        return true;
    }
    case PLIST_ARRAY: {
        Value array = Value::array();
        array.reserve(plist_array_get_size(node));
        // The library finds an item by index by walking the list from its
        // start, so reading a long array item by item took quadratic time
        // (seconds for 100,000 items); its iterator steps in constant time.
        plist_array_iter iterator = nullptr;
        plist_array_new_iter(node, &iterator);
        // A failed member leaves the loop by break instead of returning, so that the iterator,
        // which the caller must release, is freed on both ways out.
        bool ok = true;
        for (;;) {
            plist_t member = nullptr;
            plist_array_next_item(node, iterator, &member);
            if (!member)
                break;
            Value item;
            ok = toValue(member, &item, reason);
            if (!ok)
                break;
            array.append(std::move(item));
        }
        std::free(iterator);
        if (!ok)
            return false;
        *out = std::move(array);
        return true;
    }
    case PLIST_DICT: {
        Value dictionary = Value::dictionary();
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        bool ok = true;
        for (;;) {
            char* key = nullptr;
            plist_t member = nullptr;
            plist_dict_next_item(node, iterator, &key, &member);
            // A null member, not a null key, marks the end of the dictionary.
            if (!member) {
                std::free(key);
                break;
            }
            // The library hands out the key as a copy of its own making, so it is taken over into
            // a string and freed at once, before any of the exits below.
            std::string name = key ? key : "";
            std::free(key);
            Value item;
            if (!text::isValidUtf8(name)) {
                reason = "a dictionary key is not valid Unicode text";
                ok = false;
            } else {
                ok = toValue(member, &item, reason);
            }
            if (!ok)
                break;
            dictionary.set(std::move(name), std::move(item));
        }
        std::free(iterator);
        if (!ok)
            return false;
        *out = std::move(dictionary);
        return true;
    }
    default:
        // Kinds without a Value counterpart make the whole read fail; they are not dropped from
        // their container.
        reason = "it holds an object of an unknown kind";
        return false;
    }
}

} // namespace

std::optional<Bytes> PropertyList::serialize(const Value& value, Format format, Error* error) {
    Node root = Writer(format).build(value, error);
    if (!root)
        return std::nullopt;
    // The library allocates the buffer, and from here on each way out must release it with the
    // free function of its form.
    char* buffer = nullptr;
    std::uint32_t length = 0;
    if (format == Format::Xml)
        plist_to_xml(root.get(), &buffer, &length);
    else
        plist_to_bin(root.get(), &buffer, &length);
    if (!buffer || length == 0) {
        if (buffer)
            format == Format::Xml ? plist_to_xml_free(buffer) : plist_to_bin_free(buffer);
        setError(error, kWriteInvalidError, "the property list could not be written");
        return std::nullopt;
    }
    Bytes bytes;
    if (format == Format::Xml) {
        // The library writes a carriage return as it is, which XML readers
        // turn into a line feed; the markup itself has none, so every one
        // found is text and goes as a character reference.
        bytes.reserve(length);
        // Text such as a, carriage return, b grows from 3 bytes to the 7 of "a&#13;b", so the
        // reserved size is a starting point and not a limit. The binary form stores lengths, and a
        // byte of value 13 there may be anything, so it is copied untouched.
        for (std::uint32_t i = 0; i < length; ++i) {
            if (buffer[i] == '\r')
                bytes.insert(bytes.end(), kCarriageReturnReference.begin(), kCarriageReturnReference.end());
            else
                bytes.push_back(static_cast<std::uint8_t>(buffer[i]));
        }
    } else {
        bytes.assign(buffer, buffer + length);
    }
    if (format == Format::Xml)
        plist_to_xml_free(buffer);
    else
        plist_to_bin_free(buffer);
    return bytes;
}

bool PropertyList::isValid(const Value& value, Format format, Error* error) {
    // Builds the full tree and throws it away, so it refuses just what serialize refuses before
    // encoding, with the same messages. It costs as much as that part of a write.
    return Writer(format).build(value, error) != nullptr;
}

Value PropertyList::parse(const Bytes& bytes, Error* error, Format* detected) {
    // Every failure in parse ends here: the reason is fitted into one sentence, so it must be a
    // clause without a full stop.
    auto corrupt = [&](const std::string& why) {
        setError(error, kReadCorruptError, "The data is not a property list: " + why + ".");
        return Value();
    };
    if (bytes.empty())
        return corrupt("it is empty");
    // The library takes a 32-bit length, and the cast below would cut a larger size down to a
    // wrong one.
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max())
        return corrupt("it is too large");
    // The size test comes first, so memcmp never reads past the end of short input. Whatever does
    // not start with these six letters is treated as XML, including plain garbage, which is then
    // refused as such.
    bool binary = bytes.size() >= kBinaryMagicBytes && std::memcmp(bytes.data(), "bplist", 6) == 0;
    // Set before the contents are checked, so a caller learns the form even of damaged data. For
    // empty or oversized input it is left as it was.
    if (detected)
        *detected = binary ? Format::Binary : Format::Xml;

    std::string reason;
    bool safe = binary ? PropertyListGuard::checkBinary(bytes.data(), bytes.size(), &reason)
                       : PropertyListGuard::checkXml(bytes.data(), bytes.size(), &reason);
    if (!safe)
        return corrupt(reason);

    plist_t parsed = nullptr;
    const char* data = reinterpret_cast<const char*>(bytes.data());
    auto length = static_cast<std::uint32_t>(bytes.size());
    if (binary)
        plist_from_bin(data, length, &parsed);
    else
        plist_from_xml(data, length, &parsed);
    // Takes ownership at once, so the tree is freed on each return below. The pointer stays null
    // when the library could not parse the data.
    Node root(parsed);
    if (!root)
        return corrupt(binary ? "the binary form is damaged" : "the XML form is damaged or incomplete");

    Value value;
    if (!toValue(root.get(), &value, reason))
        return corrupt(reason);
    return value;
}

Value PropertyList::readFile(const std::string& path, Error* error, Format* detected) {
    Error readError;
    std::optional<Bytes> bytes = FileSystem::readFile(path, &readError);
    if (!bytes) {
        // A missing file gets a code of its own, so callers can tell it from a file that exists
        // but cannot be read.
        bool missing = readError.code == ENOENT;
        setError(error, missing ? kFileReadNoSuchFileError : kFileReadUnknownError, readError.message);
        // Filled in after setError, which clears userInfo. The underlying description keeps the
        // details of the file error that the property-list code does not carry.
        if (error)
            error->userInfo =
                Value::dictionary({{"NSFilePath", path}, {"NSUnderlyingError", readError.description()}});
        return Value();
    }
    return parse(*bytes, error, detected);
}

bool PropertyList::writeFile(const std::string& path, const Value& value, Format format, Error* error) {
    // The bytes are complete before the file system is touched, so a value that cannot be written
    // leaves an existing file as it was. The error from serialize is passed on unchanged.
    std::optional<Bytes> bytes = serialize(value, format, error);
    if (!bytes)
        return false;
    Error writeError;
    if (!FileSystem::writeAtomically(path, *bytes, &writeError)) {
        setError(error, kFileWriteUnknownError, writeError.message);
        if (error)
            error->userInfo =
                Value::dictionary({{"NSFilePath", path}, {"NSUnderlyingError", writeError.description()}});
        return false;
    }
    return true;
}

} // namespace core
