/*
 * Turns core::Value trees into binary keyed archives and back, using libplist for the property
 * list itself. An archive is a flat list of objects that refer to each other by position, with a
 * top dictionary holding the entry points. Writer walks a value depth first, appends each object
 * to that list and shares the entries of classes and of containers met twice. Reader starts at the
 * top dictionary and resolves references recursively, keeping a state for each object to share
 * what is read and to stop at loops. Both bound the nesting; Reader also bounds how much the
 * archive stands for once its shared objects are counted at each reference. An application's own
 * object is a dictionary that carries its class chain under kClassesKey.
 */
#include "apps/KeyedArchive.h"

#include "apps/PlistSupport.h"

#include "core/PropertyListGuard.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <plist/plist.h>

namespace apps {

namespace {

using plist_support::fail;
using plist_support::isUtf8;
using plist_support::kSecondsFrom1970To2001;
using plist_support::Node;
using plist_support::scalarOf;

// Written as "$version"; read() does not look at it.
constexpr std::int64_t kArchiveVersion = 100000;

// ---- writing ----------------------------------------------------------------

class Writer final {
public:
    // Position 0 of the object list is taken by "$null" before anything else is added, so uid 0
    // can stand for null both in writeFields() and in Reader::resolve().
    explicit Writer(std::string* reason)
        : m_reason(reason) {
        m_objects.emplace_back(plist_new_string("$null"));
    }

    // Writes the fields of `top` first, which fills m_objects on the way, and only then builds the
    // root around them. The nodes are released from m_objects into the "$objects" array, so a
    // Writer is good for one archive.
    std::optional<core::Bytes> archive(const core::Value& top) {
        if (!top.isDictionary()) {
            fail(m_reason, "the top-level entries are no dictionary");
            return std::nullopt;
        }
        Node topNode(plist_new_dict());
        if (!writeFields(topNode.get(), top, 0))
            return std::nullopt;

        Node root(plist_new_dict());
        plist_dict_set_item(root.get(), "$version", plist_new_uint(kArchiveVersion));
        plist_dict_set_item(root.get(), "$archiver", plist_new_string("NSKeyedArchiver"));
        plist_dict_set_item(root.get(), "$top", topNode.release());
        plist_t objects = plist_new_array();
        // The order must stay that of m_objects: the uids already written into the nodes are
        // positions in this array.
        for (Node& entry : m_objects)
            plist_array_append_item(objects, entry.release());
        plist_dict_set_item(root.get(), "$objects", objects);

        char* buffer = nullptr;
        std::uint32_t length = 0;
        plist_to_bin(root.get(), &buffer, &length);
        if (!buffer) {
            fail(m_reason, "the library wrote nothing");
            return std::nullopt;
        }
        // The bytes are copied out because the buffer belongs to libplist and goes back through
        // its own free function.
        core::Bytes bytes(buffer, buffer + length);
        plist_to_bin_free(buffer);
        return bytes;
    }

private:
    // Takes over the node and returns its uid, which is its position in m_objects. Entries are
    // appended and not moved afterwards, or uids handed out earlier would point at other objects.
    std::uint64_t add(plist_t node) {
        m_objects.emplace_back(node);
        return m_objects.size() - 1;
    }

    // Fixes a container's uid before its members are written, so that a member referring back to
    // the container has a number to use. The empty place must be filled with reset() before
    // archive() assembles the list.
    std::uint64_t reserve() { return add(nullptr); }

    // Returns the uid of the entry for a class chain, made on first use and shared from then on.
    // The chain joined with line ends is the key: {"NSDate", "NSObject"} gives
    // "NSDate\nNSObject\n". The chain must not be empty, since its first name becomes
    // "$classname".
    std::uint64_t classEntry(const std::vector<std::string>& chain) {
        std::string signature;
        for (const std::string& name : chain)
            signature += name + "\n";
        if (auto found = m_classes.find(signature); found != m_classes.end())
            return found->second;
        plist_t entry = plist_new_dict();
        plist_dict_set_item(entry, "$classname", plist_new_string(chain.front().c_str()));
        plist_t classes = plist_new_array();
        for (const std::string& name : chain)
            plist_array_append_item(classes, plist_new_string(name.c_str()));
        plist_dict_set_item(entry, "$classes", classes);
        std::uint64_t uid = add(entry);
        m_classes.emplace(signature, uid);
        return uid;
    }

    // libplist takes texts and keys as C strings, which end at the first NUL, so a text holding
    // one would lose its tail without notice; it is refused instead.
    bool checkText(const std::string& text) {
        if (!isUtf8(text) || text.find('\0') != std::string::npos)
            return fail(m_reason, "a text is not UTF-8 or holds NUL");
        return true;
    }

    // Fields of an object or the top: scalars inline, the rest by reference.
    bool writeFields(plist_t into, const core::Value& fields, std::size_t depth) {
        for (const auto& [key, member] : fields.entries()) {
            // The class chain is no field: writeObject() writes it as the "$class" reference.
            if (key == KeyedArchive::kClassesKey)
                continue;
            if (!checkText(key))
                return false;
            plist_t node = nullptr;
            if (member.isBool())
                node = plist_new_bool(member.asBool());
            else if (member.isInteger())
                node = plist_new_uint(static_cast<std::uint64_t>(member.asInteger()));
            else if (member.isDouble() || member.isDecimal())
                node = plist_new_real(member.asDouble());
            else if (member.isNull())
                node = plist_new_uid(0);
            else {
                // Only here does the depth grow on the way through fields, so callers pass the
                // depth of the object that holds them.
                std::optional<std::uint64_t> uid = writeObject(member, depth + 1);
                if (!uid)
                    return false;
                node = plist_new_uid(*uid);
            }
            // The node now belongs to `into`, which the caller holds in a Node; a later failure
            // therefore frees what was written so far.
            plist_dict_set_item(into, key.c_str(), node);
        }
        return true;
    }

    // Appends `value` and everything under it to the list and returns its uid, or nothing once a
    // text or the depth is refused. For the top {"a": [null]} the list becomes "$null" at 0, the
    // array at 1, the NSNull class at 2, the NSNull object at 3 and the array's class at 4: an
    // array's place is reserved before its members, and its class entry comes after them.
    std::optional<std::uint64_t> writeObject(const core::Value& value, std::size_t depth) {
        if (depth > KeyedArchive::kMaxNestingDepth) {
            fail(m_reason, "nested more than 512 deep");
            return std::nullopt;
        }
        switch (value.type()) {
        case core::Value::Type::Null: {
            // All nulls in containers share one NSNull entry, made when the first is met.
            if (!m_null) {
                plist_t entry = plist_new_dict();
                plist_dict_set_item(entry, "$class", plist_new_uid(classEntry({"NSNull", "NSObject"})));
                m_null = add(entry);
            }
            return m_null;
        }
        case core::Value::Type::Bool:
            return add(plist_new_bool(value.asBool()));
        case core::Value::Type::Integer:
            return add(plist_new_uint(static_cast<std::uint64_t>(value.asInteger())));
        case core::Value::Type::Double:
        case core::Value::Type::Decimal:
            return add(plist_new_real(value.asDouble()));
        case core::Value::Type::String:
            if (!checkText(value.asString()))
                return std::nullopt;
            return add(plist_new_string(value.asString().c_str()));
        case core::Value::Type::Data:
            return add(
                plist_new_data(reinterpret_cast<const char*>(value.asData().data()), value.asData().size()));
        case core::Value::Type::Date: {
            plist_t entry = plist_new_dict();
            // The archive counts seconds from the start of 2001, core::Date from 1970, so the
            // difference is taken off here and added back in Reader::decode().
            plist_dict_set_item(
                entry, "NS.time",
                plist_new_real(value.asDate().timeIntervalSince1970() - kSecondsFrom1970To2001));
            plist_dict_set_item(entry, "$class", plist_new_uid(classEntry({"NSDate", "NSObject"})));
            return add(entry);
        }
        case core::Value::Type::Array: {
            if (auto found = m_written.find(&value.items()); found != m_written.end())
                return found->second;
            std::uint64_t uid = reserve();
            // Recorded before the members are written: an array that reaches itself finds its own
            // uid here instead of recursing until the depth limit.
            m_written.emplace(&value.items(), uid);
            plist_t members = plist_new_array();
            Node entry(plist_new_dict());
            // The member array is handed to `entry` while still empty, so an early return below
            // frees both.
            plist_dict_set_item(entry.get(), "NS.objects", members);
            for (const core::Value& item : value.items()) {
                std::optional<std::uint64_t> member = writeObject(item, depth + 1);
                if (!member)
                    return std::nullopt;
                plist_array_append_item(members, plist_new_uid(*member));
            }
            plist_dict_set_item(entry.get(), "$class",
                                plist_new_uid(classEntry({"NSMutableArray", "NSArray", "NSObject"})));
            // Reached by index, not through a reference kept from before the loop, because writing
            // the members may have grown m_objects and moved its elements.
            m_objects[uid].reset(entry.release());
            return uid;
        }
        case core::Value::Type::Dictionary:
            break;
        }

        if (auto found = m_written.find(&value.entries()); found != m_written.end())
            return found->second;
        std::uint64_t uid = reserve();
        m_written.emplace(&value.entries(), uid);
        Node entry(plist_new_dict());
        // An object with a class chain keeps its fields under their own names; any other
        // dictionary is written as two arrays, keys and members, paired by position.
        if (KeyedArchive::isObject(value)) {
            std::vector<std::string> chain;
            // A class's names are texts like any other: one holding NUL would be
            // written cut short, as another class.
            for (const core::Value& name : value[KeyedArchive::kClassesKey].items()) {
                if (!checkText(name.asString()))
                    return std::nullopt;
                chain.push_back(name.asString());
            }
            // Passed without adding one, since writeFields() adds it for each member.
            if (!writeFields(entry.get(), value, depth))
                return std::nullopt;
            plist_dict_set_item(entry.get(), "$class", plist_new_uid(classEntry(chain)));
        } else {
            plist_t keys = plist_new_array();
            plist_t members = plist_new_array();
            plist_dict_set_item(entry.get(), "NS.keys", keys);
            plist_dict_set_item(entry.get(), "NS.objects", members);
            for (const auto& [key, member] : value.entries()) {
                // The key is wrapped in a temporary, which is fine for a text: only arrays and
                // dictionaries are remembered by address in m_written, and the address of a
                // temporary there could later match another container.
                std::optional<std::uint64_t> keyUid = writeObject(core::Value(key), depth + 1);
                std::optional<std::uint64_t> memberUid =
                    keyUid ? writeObject(member, depth + 1) : std::nullopt;
                if (!memberUid)
                    return std::nullopt;
                plist_array_append_item(keys, plist_new_uid(*keyUid));
                plist_array_append_item(members, plist_new_uid(*memberUid));
            }
            plist_dict_set_item(
                entry.get(), "$class",
                plist_new_uid(classEntry({"NSMutableDictionary", "NSDictionary", "NSObject"})));
        }
        m_objects[uid].reset(entry.release());
        return uid;
    }

    std::string* m_reason;
    // The future "$objects" array, index equal to uid; a place is empty only while its container
    // is being written.
    std::vector<Node> m_objects;
    std::map<std::string, std::uint64_t> m_classes;
    // The shared NSNull entry; unset until a null is met in a container.
    std::optional<std::uint64_t> m_null;
    // Containers written so far, by identity: one met twice is referenced
    // twice. A container that holds itself is written as a reference loop,
    // as a careless or hostile application would write it.
    std::map<const void*, std::uint64_t> m_written;
};

// ---- reading ----------------------------------------------------------------

std::string stringOf(plist_t node) {
    if (!node || plist_get_node_type(node) != PLIST_STRING)
        return {};
    return plist_support::stringValueOf(node);
}

// Tells a reference from a value held in place: nothing comes back for a missing node or another
// kind. Callers must still check the number against the object list.
std::optional<std::uint64_t> uidOf(plist_t node) {
    if (!node || plist_get_node_type(node) != PLIST_UID)
        return std::nullopt;
    std::uint64_t uid = 0;
    plist_get_uid_val(node, &uid);
    return uid;
}

// The items still belong to `node` and last only as long as it does. A missing node or one that is
// no array gives an empty list, which is how decode() notices a class entry without a chain.
std::vector<plist_t> arrayItems(plist_t node) {
    std::vector<plist_t> items;
    if (!node || plist_get_node_type(node) != PLIST_ARRAY)
        return items;
    plist_array_iter iterator = nullptr;
    plist_array_new_iter(node, &iterator);
    for (;;) {
        plist_t item = nullptr;
        plist_array_next_item(node, iterator, &item);
        if (!item)
            break;
        items.push_back(item);
    }
    // The iterator is the caller's to free in libplist; the items are not.
    std::free(iterator);
    return items;
}

// Expects a dictionary: read() checks the top's kind and decode() checks each entry's before they
// get here. Keys are copied and freed, while the nodes stay owned by `node`.
std::vector<std::pair<std::string, plist_t>> dictItems(plist_t node) {
    std::vector<std::pair<std::string, plist_t>> items;
    plist_dict_iter iterator = nullptr;
    plist_dict_new_iter(node, &iterator);
    for (;;) {
        char* key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(node, iterator, &key, &item);
        if (!item) {
            std::free(key);
            break;
        }
        items.emplace_back(key ? key : "", item);
        std::free(key);
    }
    std::free(iterator);
    return items;
}

// Where the reading of one object of the archive stands.
enum class Resolving : std::uint8_t {
    kNotRead,
    kBeingRead, // met again before it is read: the references form a loop
    kRead,
};

class Reader final {
public:
    // m_objects is declared first and so is filled before the other vectors take their size from
    // it; all of them are indexed by uid.
    Reader(std::vector<plist_t> objects, std::string* reason)
        : m_objects(std::move(objects))
        , m_state(m_objects.size(), Resolving::kNotRead)
        , m_values(m_objects.size())
        , m_treeValues(m_objects.size(), 0)
        , m_treeBytes(m_objects.size(), 0)
        , m_reason(reason) {}

    // The top-level entries, a value of their own.
    std::optional<core::Value> top(plist_t node) {
        // The top dictionary is no entry of the object list, so resolve() does not count it and it
        // is counted here.
        if (!count(1))
            return std::nullopt;
        return fields(node, 0);
    }

    // The fields of an object (or the top): references resolved, scalars as they are.
    std::optional<core::Value> fields(plist_t node, std::size_t depth) {
        core::Value result = core::Value::dictionary();
        for (const auto& [key, member] : dictItems(node)) {
            if (key == "$class")
                continue;
            std::optional<core::Value> value = field(member, depth);
            if (!value)
                return std::nullopt;
            result.setEntry(key, std::move(*value));
        }
        return result;
    }

private:
    // Adds `values` to what the archive stands for; false (and the reason)
    // past the bound.
    bool count(std::uint64_t values) {
        // The sum is not taken back after a failure: the callers give up the whole reading, so it
        // is not used again.
        m_decodedValues += values;
        if (m_decodedValues <= KeyedArchive::kMaxDecodedValues)
            return true;
        fail(m_reason, "it stands for more than " + std::to_string(KeyedArchive::kMaxDecodedValues) +
                           " values (an object referenced many times counts each time)");
        return false;
    }
    // The same for the bytes of text and data.
    bool countBytes(std::uint64_t bytes) {
        m_decodedBytes += bytes;
        if (m_decodedBytes <= KeyedArchive::kMaxDecodedBytes)
            return true;
        fail(m_reason, "it stands for more than " + std::to_string(KeyedArchive::kMaxDecodedBytes) +
                           " bytes of text and data (an object referenced many times counts each time)");
        return false;
    }

    // Reads one node where it stands: a reference is followed, anything else is decoded in place.
    // A reference is not counted here because resolve() does that. A kind that fits none of the
    // cases ends the reading.
    std::optional<core::Value> field(plist_t node, std::size_t depth) {
        if (std::optional<std::uint64_t> uid = uidOf(node))
            return resolve(*uid, depth + 1);
        if (!count(1))
            return std::nullopt;
        if (std::optional<core::Value> scalar = scalarOf(node))
            return scalar;
        switch (plist_get_node_type(node)) {
        case PLIST_STRING: {
            std::string text = stringOf(node);
            if (!countBytes(text.size()))
                return std::nullopt;
            return core::Value(std::move(text));
        }
        case PLIST_DATA: {
            char* data = nullptr;
            std::uint64_t length = 0;
            plist_get_data_val(node, &data, &length);
            // A null pointer from the library gives empty bytes, whatever the length says.
            core::Bytes bytes(data, data + (data ? length : 0));
            std::free(data);
            if (!countBytes(bytes.size()))
                return std::nullopt;
            return core::Value(std::move(bytes));
        }
        case PLIST_ARRAY: {
            core::Value items = core::Value::array();
            for (plist_t item : arrayItems(node)) {
                std::optional<core::Value> value = field(item, depth);
                if (!value)
                    return std::nullopt;
                items.append(std::move(*value));
            }
            return items;
        }
        default:
            fail(m_reason, "a field holds a kind the archive does not use");
            return std::nullopt;
        }
    }

    // Returns the value of one object, decoding it on its first reference and sharing it on later
    // ones. The checks run in order: null, range, already read, loop, depth. A loop is tested
    // before the depth so that a short one is reported as a loop and not as deep nesting.
    std::optional<core::Value> resolve(std::uint64_t uid, std::size_t depth) {
        if (uid == 0)
            return count(1) ? std::optional<core::Value>(core::Value()) : std::nullopt;
        if (uid >= m_objects.size()) {
            fail(m_reason, "a reference points outside the object list");
            return std::nullopt;
        }
        // A value read before is shared, but counts again: whoever walks the
        // result walks it once for each reference.
        if (m_state[uid] == Resolving::kRead)
            return count(m_treeValues[uid]) && countBytes(m_treeBytes[uid])
                       ? std::optional<core::Value>(m_values[uid])
                       : std::nullopt;
        if (m_state[uid] == Resolving::kBeingRead) {
            fail(m_reason, "the references form a loop");
            return std::nullopt;
        }
        if (depth > KeyedArchive::kMaxNestingDepth) {
            fail(m_reason, "nested more than 512 deep");
            return std::nullopt;
        }
        // Must be set before decode(), since that is what lets a reference back to this object be
        // seen as a loop. An early return below leaves it set, which does not matter as the whole
        // reading ends.
        m_state[uid] = Resolving::kBeingRead;
        // Taken before the object itself is counted, so the difference stored below includes it. A
        // text object costs 2, one here and one in field(); an NSArray object whose list refers to
        // that text twice costs 1 + 1 + 2 + 2 = 6, though the text is decoded once.
        const std::uint64_t before = m_decodedValues;
        const std::uint64_t bytesBefore = m_decodedBytes;
        if (!count(1))
            return std::nullopt;
        std::optional<core::Value> value = decode(m_objects[uid], depth);
        if (!value)
            return std::nullopt;
        m_state[uid] = Resolving::kRead;
        m_values[uid] = *value;
        m_treeValues[uid] = m_decodedValues - before;
        m_treeBytes[uid] = m_decodedBytes - bytesBefore;
        return value;
    }

    std::optional<core::Value> decode(plist_t entry, std::size_t depth) {
        // Texts, numbers and data stand in the object list as they are, without a class; only
        // dictionaries go on to the class lookup.
        if (plist_get_node_type(entry) != PLIST_DICT)
            return field(entry, depth);
        std::optional<std::uint64_t> classUid = uidOf(plist_dict_get_item(entry, "$class"));
        // The class must be a dictionary elsewhere in the list. Uid 0 is "$null" and so cannot be
        // one, and the range is tested before the index is used.
        if (!classUid || *classUid == 0 || *classUid >= m_objects.size() ||
            plist_get_node_type(m_objects[*classUid]) != PLIST_DICT) {
            fail(m_reason, "an object has no class entry");
            return std::nullopt;
        }
        plist_t classNode = m_objects[*classUid];
        std::string name = stringOf(plist_dict_get_item(classNode, "$classname"));
        core::Value chain = core::Value::array();
        for (plist_t item : arrayItems(plist_dict_get_item(classNode, "$classes")))
            chain.append(stringOf(item));
        if (name.empty() || chain.empty()) {
            fail(m_reason, "a class entry lacks its name or chain");
            return std::nullopt;
        }
        // The object is known by its chain: one that does not begin with the
        // class's name would be written back as another class.
        if (chain.at(0).asString() != name) {
            fail(m_reason, "a class entry's chain does not begin with its name");
            return std::nullopt;
        }

        // Fetches a member the class cannot do without. It goes through field(), so the member may
        // stand in place or be a reference.
        auto member = [&](const char* key) -> std::optional<core::Value> {
            plist_t node = plist_dict_get_item(entry, key);
            if (!node) {
                fail(m_reason, std::string("an object of ") + name + " lacks " + key);
                return std::nullopt;
            }
            return field(node, depth);
        };
        if (name == "NSDictionary" || name == "NSMutableDictionary") {
            std::optional<core::Value> keys = member("NS.keys");
            std::optional<core::Value> objects = keys ? member("NS.objects") : std::nullopt;
            // Keys and members are matched by position alone, so differing lengths would leave
            // some without a partner or read past the end.
            if (!objects || !keys->isArray() || !objects->isArray() || keys->size() != objects->size()) {
                fail(m_reason, "a dictionary's keys and objects do not pair up");
                return std::nullopt;
            }
            core::Value dictionary = core::Value::dictionary();
            for (std::size_t i = 0; i < keys->size(); ++i) {
                if (!keys->at(i).isString()) {
                    fail(m_reason, "a dictionary key is no text");
                    return std::nullopt;
                }
                dictionary.setEntry(keys->at(i).asString(), objects->at(i));
            }
            return dictionary;
        }
        if (name == "NSArray" || name == "NSMutableArray")
            return member("NS.objects");
        if (name == "NSString" || name == "NSMutableString")
            return member("NS.string");
        if (name == "NSData" || name == "NSMutableData")
            return member("NS.data");
        if (name == "NSNull")
            return core::Value();
        if (name == "NSDate") {
            std::optional<core::Value> time = member("NS.time");
            if (!time)
                return std::nullopt;
            // The reverse of the writer's step: a stored time of 0 is the start of 2001.
            return core::Value(core::Date(time->asDouble() + kSecondsFrom1970To2001));
        }
        // The object carries its chain: what a walk of the result meets for
        // each reference, as its fields are (a long chain shared by many
        // objects was copied into each of them uncounted).
        std::uint64_t chainBytes = 0;
        for (const core::Value& link : chain.items())
            chainBytes += link.asString().size();
        // One for the chain itself and one for each name: {"Foo", "NSObject"} counts 3 values and
        // 3 + 8 = 11 bytes. This comes before the fields are read, so a chain past the bound stops
        // the reading early.
        if (!count(1 + chain.size()) || !countBytes(chainBytes))
            return std::nullopt;
        std::optional<core::Value> result = fields(entry, depth);
        // Kept under the key that writeFields() skips and writeObject() turns back into "$class",
        // so an object read can be written again with the same class.
        if (result)
            result->set(KeyedArchive::kClassesKey, chain);
        return result;
    }

    // Borrowed from the parsed tree, which read() keeps alive in `root` for as long as the Reader
    // works.
    std::vector<plist_t> m_objects;
    std::vector<Resolving> m_state;
    std::vector<core::Value> m_values;
    // Per object read, the values it stands for as a tree (itself and
    // everything under it, shared ones counted per reference).
    std::vector<std::uint64_t> m_treeValues;
    // The values read so far, counted as a tree: at most kMaxDecodedValues + 1.
    std::uint64_t m_decodedValues{0};
    // The same for the bytes of text and data, per object and so far.
    std::vector<std::uint64_t> m_treeBytes;
    std::uint64_t m_decodedBytes{0};
    std::string* m_reason;
};

} // namespace

// Builds the dictionary form of an object, ending its chain with NSObject if it does not already:
// {"Foo"} becomes {"Foo", "NSObject"}, and an empty chain becomes {"NSObject"}.
core::Value KeyedArchive::object(std::vector<std::string> chain, core::Value fields) {
    core::Value classes = core::Value::array();
    for (const std::string& name : chain)
        classes.append(name);
    if (chain.empty() || chain.back() != "NSObject")
        classes.append("NSObject");
    core::Value made = core::Value::dictionary();
    made.set(kClassesKey, classes);
    for (const auto& [key, member] : fields.entries())
        made.setEntry(key, member);
    return made;
}

// Only the first name has to be a text here, as className() returns that one; the writer relies on
// the chain not being empty.
bool KeyedArchive::isObject(const core::Value& value) {
    const core::Value& chain = value[kClassesKey];
    return value.isDictionary() && chain.isArray() && !chain.empty() && chain.at(0).isString();
}

std::string KeyedArchive::className(const core::Value& object) {
    return isObject(object) ? object[kClassesKey].at(0).asString() : std::string();
}

std::optional<core::Bytes> KeyedArchive::write(const core::Value& top, std::string* reason) {
    return Writer(reason).archive(top);
}

// Puts the value under "root" in the top dictionary, where readRoot() looks for it. An array there
// becomes a reference, while a number stays in place.
std::optional<core::Bytes> KeyedArchive::writeRoot(const core::Value& root, std::string* reason) {
    core::Value top = core::Value::dictionary();
    top.setEntry("root", root);
    return write(top, reason);
}

// Returns the top entries as a dictionary, or a null value with the reason. The bytes pass
// PropertyListGuard first, then libplist parses them, then the archive's own layout is checked
// before any object is read.
core::Value KeyedArchive::read(const core::Bytes& data, std::string* reason) {
    // libplist takes a 32-bit length; anything longer would be cut by the cast below.
    if (data.empty() || data.size() > 0xFFFFFFFFu) {
        fail(reason, "no archive");
        return core::Value();
    }
    // The eight-byte signature decides the format, and both the guard and the parser must follow
    // the same choice. Data without it is taken for XML.
    bool binary = data.size() >= 8 && std::memcmp(data.data(), "bplist00", 8) == 0;
    std::string guard;
    bool safe = binary ? core::PropertyListGuard::checkBinary(data.data(), data.size(), &guard)
                       : core::PropertyListGuard::checkXml(data.data(), data.size(), &guard);
    if (!safe) {
        fail(reason, "not a property list: " + guard);
        return core::Value();
    }
    plist_t parsed = nullptr;
    auto length = static_cast<std::uint32_t>(data.size());
    if (binary)
        plist_from_bin(reinterpret_cast<const char*>(data.data()), length, &parsed);
    else
        plist_from_xml(reinterpret_cast<const char*>(data.data()), length, &parsed);
    // Owns the whole tree from here on, so each return below frees it; it must outlive the Reader.
    Node root(parsed);
    if (!root || plist_get_node_type(root.get()) != PLIST_DICT ||
        stringOf(plist_dict_get_item(root.get(), "$archiver")) != "NSKeyedArchiver") {
        fail(reason, "not a keyed archive");
        return core::Value();
    }
    plist_t top = plist_dict_get_item(root.get(), "$top");
    plist_t objects = plist_dict_get_item(root.get(), "$objects");
    if (!top || plist_get_node_type(top) != PLIST_DICT || !objects ||
        plist_get_node_type(objects) != PLIST_ARRAY) {
        fail(reason, "the archive lacks its top or its objects");
        return core::Value();
    }
    Reader reader(arrayItems(objects), reason);
    return reader.top(top).value_or(core::Value());
}

core::Value KeyedArchive::readRoot(const core::Bytes& data, std::string* reason) {
    core::Value top = read(data, reason);
    return top["root"];
}

} // namespace apps
