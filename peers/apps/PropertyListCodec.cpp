/*
 * Turns core::Value trees into libplist nodes and back, writing the binary form and reading XML or
 * binary. Writing builds a whole node tree first and gives up at the first member that has no
 * property-list form. Reading has the raw bytes checked by core::PropertyListGuard before libplist
 * parses them, then copies the node tree into values. Node owns a tree while it is being worked
 * on, so an early return frees it. Reasons go through fail, which leaves existing text alone, so a
 * caller should pass in an empty string.
 */
#include "apps/PropertyListCodec.h"

#include "apps/PlistSupport.h"

#include "core/Date.h"
#include "core/PropertyListGuard.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <plist/plist.h>

namespace apps {

namespace {

using plist_support::fail;
using plist_support::isUtf8;
using plist_support::kSecondsFrom1970To2001;
using plist_support::Node;
using plist_support::scalarOf;

// ---- writing ----------------------------------------------------------------

plist_t nodeOf(const core::Value& value, std::size_t depth, std::string* reason) {
    // The root is depth 0, so 512 containers may sit one inside another (depths 0 to 511), and a
    // scalar may still sit at depth 512. The limit bounds this function's own recursion.
    if (depth >= PropertyListCodec::kMaxNestingDepth && (value.isArray() || value.isDictionary())) {
        fail(reason, "nested deeper than 512");
        return nullptr;
    }
    if (value.isBool())
        return plist_new_bool(value.asBool() ? 1 : 0);
    // A negative number keeps its bits in the unsigned node: -1 is held as 2^64 - 1, and scalarOf
    // casts that back to -1.
    if (value.isInteger())
        return plist_new_uint(static_cast<std::uint64_t>(value.asInteger()));
    if (value.isDouble() || value.isDecimal())
        return plist_new_real(value.doubleValue());
    if (value.isString()) {
        // plist_new_string takes a C string, so a text with a NUL inside would be cut short there.
        // It is refused under the same reason as bad UTF-8.
        if (!isUtf8(value.asString()) || value.asString().find('\0') != std::string::npos) {
            fail(reason, "a text is not UTF-8");
            return nullptr;
        }
        return plist_new_string(value.asString().c_str());
    }
    if (value.isData()) {
        const core::Bytes& bytes = value.asData();
        return plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    if (value.isDate()) {
        const double since2001 = value.asDate().timeIntervalSince1970() - kSecondsFrom1970To2001;
        // Floor, not truncation, keeps the fraction from going negative before 2001: -1.5 splits
        // into -2 seconds and 500000 microseconds, which add up to -1.5 again.
        double whole = std::floor(since2001);
        long micro = std::lround((since2001 - whole) * 1e6);
        // Rounding can fill the second: a fraction of 0.9999997 gives 1000000, which becomes one
        // more second and no microseconds. The carry comes before the range check, so a date
        // pushed past the last second is refused, not cast out of range.
        if (micro >= 1000000) {
            whole += 1;
            micro = 0;
        }
        // The format counts signed 32-bit seconds from 2001.
        if (!std::isfinite(whole) || whole < -2147483648.0 || whole > 2147483647.0) {
            fail(reason, "a date lies outside 1932 to 2069");
            return nullptr;
        }
        return plist_new_date(static_cast<std::int32_t>(whole), static_cast<std::int32_t>(micro));
    }
    if (value.isArray()) {
        // Appending hands each item to the array, so if a later item fails, freeing the array
        // frees the earlier ones too. release() then passes the finished array to the caller.
        Node array(plist_new_array());
        for (const core::Value& item : value.items()) {
            plist_t node = nodeOf(item, depth + 1, reason);
            if (!node)
                return nullptr;
            plist_array_append_item(array.get(), node);
        }
        return array.release();
    }
    if (value.isDictionary()) {
        // Owned like the array above. A failure deep inside keeps its own reason on the way up, as
        // each level just returns null.
        Node dict(plist_new_dict());
        for (const auto& [key, item] : value.entries()) {
            if (!isUtf8(key)) {
                fail(reason, "a key is not UTF-8");
                return nullptr;
            }
            plist_t node = nodeOf(item, depth + 1, reason);
            if (!node)
                return nullptr;
            plist_dict_set_item(dict.get(), key.c_str(), node);
        }
        return dict.release();
    }
    // A null anywhere in the tree ends up here and fails the whole write, not just its own entry.
    fail(reason, "null has no property-list form");
    return nullptr;
}

// ---- reading ----------------------------------------------------------------

core::Value valueOf(plist_t node) {
    // Booleans, integers and reals are settled here, so the switch has no cases for them.
    if (std::optional<core::Value> scalar = scalarOf(node))
        return *scalar;
    switch (plist_get_node_type(node)) {
    case PLIST_STRING:
        return core::Value(plist_support::stringValueOf(node));
    case PLIST_KEY: {
        // A key holding NUL never reaches here: the guard refuses it.
        char* text = nullptr;
        plist_get_key_val(node, &text);
        core::Value out(std::string(text ? text : ""));
        std::free(text);
        return out;
    }
    case PLIST_DATA: {
        char* bytes = nullptr;
        std::uint64_t length = 0;
        plist_get_data_val(node, &bytes, &length);
        // libplist allocates the buffer and leaves freeing it to us, so the bytes are copied out
        // first. With a null buffer both ends of the range are null and the result is empty.
        core::Value out(core::Bytes(reinterpret_cast<std::uint8_t*>(bytes),
                                    reinterpret_cast<std::uint8_t*>(bytes) + (bytes ? length : 0)));
        std::free(bytes);
        return out;
    }
    case PLIST_DATE: {
        std::int32_t seconds = 0;
        std::int32_t micro = 0;
        plist_get_date_val(node, &seconds, &micro);
        // The library hands a date before 2001 back as truncated seconds and
        // an unsigned fraction: the sign goes back on the fraction.
        double since2001 = seconds + (seconds < 0 ? -1.0 : 1.0) * std::abs(micro) / 1e6;
        return core::Value(core::Date(since2001 + kSecondsFrom1970To2001));
    }
    // A UID has no kind of its own among our values, so it becomes a one-entry dictionary. nodeOf
    // does not turn that back: written again, it is an ordinary dictionary.
    case PLIST_UID: {
        std::uint64_t uid = 0;
        plist_get_uid_val(node, &uid);
        return core::Value::dictionary({{"CF$UID", core::Value(static_cast<long long>(uid))}});
    }
    case PLIST_ARRAY: {
        core::Value array = core::Value::array();
        plist_array_iter iterator = nullptr;
        plist_array_new_iter(node, &iterator);
        for (;;) {
            // Items stay owned by the array and must not be freed here; only the iterator is ours.
            // A null item marks the end.
            plist_t item = nullptr;
            plist_array_next_item(node, iterator, &item);
            if (!item)
                break;
            array.append(valueOf(item));
        }
        std::free(iterator);
        return array;
    }
    case PLIST_DICT: {
        core::Value dict = core::Value::dictionary();
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        for (;;) {
            char* key = nullptr;
            plist_t item = nullptr;
            // The item is borrowed from the dictionary, but the key is a fresh copy that has to be
            // freed on each turn.
            plist_dict_next_item(node, iterator, &key, &item);
            if (!item) {
                std::free(key);
                break;
            }
            dict.setEntry(key ? key : "", valueOf(item));
            std::free(key);
        }
        std::free(iterator);
        return dict;
    }
    // A kind without a case becomes null with no reason recorded.
    default:
        return core::Value();
    }
}

} // namespace

core::Value PropertyListCodec::read(const core::Bytes& data, std::string* reason) {
    // The library takes a 32-bit length, so anything larger is refused before the cast below could
    // shorten it.
    if (data.empty() || data.size() > 0xFFFFFFFFu) {
        fail(reason, "no property list");
        return core::Value();
    }
    // The size test keeps memcmp inside the data. Whatever lacks the binary header is treated as
    // XML, and checkXml has to accept it.
    const bool binary = data.size() >= 8 && std::memcmp(data.data(), "bplist00", 8) == 0;
    std::string guard;
    const bool safe = binary ? core::PropertyListGuard::checkBinary(data.data(), data.size(), &guard)
                             : core::PropertyListGuard::checkXml(data.data(), data.size(), &guard);
    if (!safe) {
        fail(reason, "not a property list: " + guard);
        return core::Value();
    }
    plist_t parsed = nullptr;
    const auto length = static_cast<std::uint32_t>(data.size());
    if (binary)
        plist_from_bin(reinterpret_cast<const char*>(data.data()), length, &parsed);
    else
        plist_from_xml(reinterpret_cast<const char*>(data.data()), length, &parsed);
    Node root(parsed);
    if (!root) {
        fail(reason, "not a property list");
        return core::Value();
    }
    // valueOf copies texts and bytes, so the result outlives root, which frees the tree on return.
    return valueOf(root.get());
}

std::optional<core::Bytes> PropertyListCodec::writeBinary(const core::Value& value, std::string* reason) {
    // The value itself is depth 0 and need not be a container: a lone string or number is written
    // as the root.
    Node root(nodeOf(value, 0, reason));
    if (!root)
        return std::nullopt;
    char* buffer = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(root.get(), &buffer, &length);
    if (!buffer) {
        fail(reason, "the library wrote nothing");
        return std::nullopt;
    }
    // Copied because the buffer belongs to the library's allocation and is freed right after.
    core::Bytes out(reinterpret_cast<std::uint8_t*>(buffer),
                    reinterpret_cast<std::uint8_t*>(buffer) + length);
    std::free(buffer);
    return out;
}

} // namespace apps
