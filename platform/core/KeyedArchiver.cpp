/*
 * Flattens a graph of values and objects into a numbered table and writes it as a binary property
 * list. Each encode call puts a field into the top frame of a stack; scalars go in directly,
 * everything else becomes a table entry and the field holds its number. Objects of our own classes
 * are handed this archiver in encodeCoding(), with a frame of their own, so the walk recurses
 * through the public encode methods. The first failure is kept and surfaces in finishEncoding(),
 * which must come after the last encode call.
 */
#include "core/KeyedArchiver.h"

#include "core/KeyedArchiveFormat.h"
#include "core/PropertyList.h"

#include <mutex>

namespace core {

namespace {

using Format = KeyedArchiveFormat;

// Shared by all archivers in the process, hence the mutex; an archiver's own names are looked up
// before these.
struct GlobalClassNames {
    std::mutex mutex;
    std::unordered_map<std::string, std::string> names; // class -> name written
};

// Never destroyed: archives may still be written while the process exits.
GlobalClassNames& globalClassNames() {
    static GlobalClassNames* shared = new GlobalClassNames;
    return *shared;
}

} // namespace

KeyedArchiver::KeyedArchiver() {
    // Takes number 0, so a reference to 0 reads as nil and real entries start at 1.
    m_objects.emplace_back(Format::kNullEntry);
    // The bottom frame collects the fields encoded outside any object and becomes "$top".
    m_frames.push_back(Value::dictionary());
}

std::optional<Bytes> KeyedArchiver::archivedDataWithRootObject(const ArchiveObject& root, Error* error) {
    KeyedArchiver archiver;
    archiver.encodeObject(root, kRootKey);
    // encodeObject() returns nothing, so a failure inside it shows up here.
    if (!archiver.finishEncoding(error))
        return std::nullopt;
    return archiver.encodedData();
}

void KeyedArchiver::setGlobalClassName(const std::string& codedName, const std::string& className) {
    GlobalClassNames& shared = globalClassNames();
    std::lock_guard lock(shared.mutex);
    // An empty coded name removes the mapping, which lets globalClassName() use an empty result
    // for "not mapped".
    if (codedName.empty())
        shared.names.erase(className);
    else
        shared.names[className] = codedName;
}

std::string KeyedArchiver::globalClassName(const std::string& className) {
    GlobalClassNames& shared = globalClassNames();
    std::lock_guard lock(shared.mutex);
    auto found = shared.names.find(className);
    return found == shared.names.end() ? std::string() : found->second;
}

void KeyedArchiver::setClassName(const std::string& codedName, const std::string& className) {
    if (codedName.empty())
        m_classNames.erase(className);
    else
        m_classNames[className] = codedName;
}

// This archiver's own mapping wins, then the process-wide one, then the class name itself.
std::string KeyedArchiver::classNameForClass(const std::string& className) const {
    auto found = m_classNames.find(className);
    if (found != m_classNames.end())
        return found->second;
    std::string global = globalClassName(className);
    return global.empty() ? className : global;
}

void KeyedArchiver::fail(std::string message) {
    // Keeps the first message; failures that follow from it do not replace it.
    if (m_failed)
        return;
    m_failed = true;
    m_error = Error{kErrorDomain, kInvalidValueError, std::move(message), Value()};
}

// Adds an empty entry and returns its index for the caller to fill later. Callers hold the index,
// not a reference to the entry, because encoding the contents appends more entries in the
// meantime.
KeyedArchiver::Uid KeyedArchiver::reserve() {
    m_objects.emplace_back();
    return m_objects.size() - 1;
}

void KeyedArchiver::setField(const std::string& key, Value field) {
    // The top frame belongs to the object whose encodeWithCoder() is running, or is the "$top"
    // frame when none is.
    m_frames.back().set(key, std::move(field));
}

void KeyedArchiver::encodeObject(const Value& value, const std::string& key) {
    encodeObject(ArchiveObject(value), key);
}

void KeyedArchiver::encodeObject(const ArchiveObject& object, const std::string& key) {
    if (!canEncode())
        return;
    // The open frames give the starting depth: 0 for a root object, 1 for a field of that root.
    std::optional<Uid> uid = encodeArchiveObject(object, false, m_frames.size() - 1);
    if (uid)
        setField(key, Format::reference(*uid));
}

void KeyedArchiver::encodeInt(int value, const std::string& key) {
    encodeInt64(value, key);
}

void KeyedArchiver::encodeInt32(std::int32_t value, const std::string& key) {
    encodeInt64(value, key);
}

void KeyedArchiver::encodeInt64(std::int64_t value, const std::string& key) {
    if (canEncode())
        setField(key, Value(static_cast<long long>(value)));
}

void KeyedArchiver::encodeBool(bool value, const std::string& key) {
    if (canEncode())
        setField(key, Value(value));
}

void KeyedArchiver::encodeFloat(float value, const std::string& key) {
    encodeDouble(value, key);
}

void KeyedArchiver::encodeDouble(double value, const std::string& key) {
    if (canEncode())
        setField(key, Value(value));
}

std::optional<KeyedArchiver::Uid> KeyedArchiver::encodeArchiveObject(const ArchiveObject& object,
                                                                     bool inContainer, std::size_t depth) {
    switch (object.kind()) {
    case ArchiveObject::Kind::Value:
        return encodeValue(object.value(), inContainer, depth);
    case ArchiveObject::Kind::Object: {
        // A null pointer in a field is reference 0, while an item of a container gets the shared
        // NSNull entry.
        if (!object.object())
            return inContainer ? nullObject() : 0;
        // Objects are told apart by address: one reached by two paths is encoded once, and both
        // places refer to the same number.
        const void* identity = object.object().get();
        if (auto found = m_written.find(identity); found != m_written.end())
            return found->second;
        std::optional<Uid> uid = encodeCoding(*object.object(), depth);
        if (uid) {
            m_written.emplace(identity, *uid);
            m_kept.push_back(object); // keeps the address from being reused during this archive
        }
        return uid;
    }
    case ArchiveObject::Kind::Array: {
        const void* identity = object.itemList().get();
        if (auto found = m_written.find(identity); found != m_written.end())
            return found->second;
        // The list is not in m_written until its items are done, so meeting it here again means it
        // contains itself; going on would recurse without end.
        if (m_inProgress.contains(identity)) {
            fail("An array of objects holds itself and cannot be archived.");
            return std::nullopt;
        }
        m_inProgress.insert(identity);
        std::optional<Uid> uid = encodeArrayOfObjects(*object.itemList(), depth);
        m_inProgress.erase(identity);
        if (uid) {
            m_written.emplace(identity, *uid);
            m_kept.push_back(object);
        }
        return uid;
    }
    }
    return std::nullopt;
}

std::optional<KeyedArchiver::Uid> KeyedArchiver::encodeValue(const Value& value, bool inContainer,
                                                             std::size_t depth) {
    switch (value.type()) {
    case Value::Type::Null:
        return inContainer ? nullObject() : 0;
    case Value::Type::Bool:
    case Value::Type::Integer:
    case Value::Type::Double: {
        // Numbers and booleans get a new entry each time, unlike strings, which are shared by
        // content.
        Uid uid = reserve();
        m_objects[uid] = value;
        return uid;
    }
    case Value::Type::Decimal: {
        Uid uid = reserve();
        // Written as a double, so digits beyond a double's precision are not kept.
        m_objects[uid] = Value(value.asDouble());
        return uid;
    }
    case Value::Type::String:
        return encodeString(value.asString());
    case Value::Type::Data: {
        Uid uid = reserve();
        m_objects[uid] = value;
        return uid;
    }
    case Value::Type::Date: {
        Uid uid = reserve();
        // The time is moved to the 2001 epoch: 978307260 seconds since 1970 is stored as 60.
        Value entry =
            Value::dictionary({{Format::kTimeKey, Value(value.asDate().timeIntervalSince1970() -
                                                        Format::kSecondsFrom1970To2001)},
                               {Format::kClassKey, Format::reference(classEntry(Format::dateChain()))}});
        m_objects[uid] = std::move(entry);
        return uid;
    }
    case Value::Type::Array:
    case Value::Type::Dictionary:
        break;
    }

    // A container is identified by the address of its storage, not of the Value around it, so
    // Values that give out the same storage share one entry.
    const void* identity = value.isArray() ? static_cast<const void*>(&value.items())
                                           : static_cast<const void*>(&value.entries());
    if (auto found = m_written.find(identity); found != m_written.end())
        return found->second;
    if (m_inProgress.contains(identity)) {
        fail(std::string(value.isArray() ? "An array" : "A dictionary") +
             " holds itself and cannot be archived.");
        return std::nullopt;
    }
    // Marked just while its items are encoded: the same container beside itself is fine, inside
    // itself it is an error.
    m_inProgress.insert(identity);
    std::optional<Uid> uid = value.isArray() ? encodeArray(value, depth) : encodeDictionary(value, depth);
    m_inProgress.erase(identity);
    if (uid) {
        m_written.emplace(identity, *uid);
        m_kept.emplace_back(value);
    }
    return uid;
}

std::optional<KeyedArchiver::Uid> KeyedArchiver::encodeArray(const Value& array, std::size_t depth) {
    // Depth starts at 0, so a container at depth kMaxNestingDepth - 1 still passes and one a level
    // deeper is refused. This bounds the recursion.
    if (depth >= kMaxNestingDepth) {
        fail("The value is nested too deeply to be archived.");
        return std::nullopt;
    }
    // Reserved before the items, so the array's number is lower than those of entries made for its
    // contents. If an item fails, the entry stays empty, but a failed archive is not written.
    Uid uid = reserve();
    Value members = Value::array();
    members.reserve(array.size());
    for (const Value& item : array.items()) {
        std::optional<Uid> member = encodeValue(item, true, depth + 1);
        if (!member)
            return std::nullopt;
        members.append(Format::reference(*member));
    }
    // The right side is evaluated before m_objects[uid] is looked up, as C++17 guarantees for
    // assignment. That matters because classEntry() may append to the table.
    m_objects[uid] =
        Value::dictionary({{Format::kObjectsMemberKey, std::move(members)},
                           {Format::kClassKey, Format::reference(classEntry(Format::arrayChain()))}});
    return uid;
}

std::optional<KeyedArchiver::Uid> KeyedArchiver::encodeArrayOfObjects(const std::vector<ArchiveObject>& items,
                                                                      std::size_t depth) {
    if (depth >= kMaxNestingDepth) {
        fail("The value is nested too deeply to be archived.");
        return std::nullopt;
    }
    Uid uid = reserve();
    Value members = Value::array();
    members.reserve(items.size());
    for (const ArchiveObject& item : items) {
        // Items go back through encodeArchiveObject(), so an array may mix plain values, objects
        // and further arrays, all counted against the same depth.
        std::optional<Uid> member = encodeArchiveObject(item, true, depth + 1);
        if (!member)
            return std::nullopt;
        members.append(Format::reference(*member));
    }
    m_objects[uid] =
        Value::dictionary({{Format::kObjectsMemberKey, std::move(members)},
                           {Format::kClassKey, Format::reference(classEntry(Format::arrayChain()))}});
    return uid;
}

std::optional<KeyedArchiver::Uid> KeyedArchiver::encodeDictionary(const Value& dictionary,
                                                                  std::size_t depth) {
    if (depth >= kMaxNestingDepth) {
        fail("The value is nested too deeply to be archived.");
        return std::nullopt;
    }
    Uid uid = reserve();
    Value keys = Value::array();
    Value members = Value::array();
    keys.reserve(dictionary.size());
    members.reserve(dictionary.size());
    // Keys and members are filled in step, so the same position in both lists makes a pair.
    // Archiving {"a": 1} as the root gives the dictionary number 1, the key 2, the value 3 and the
    // class entry 4.
    for (const auto& [key, item] : dictionary.entries()) {
        keys.append(Format::reference(encodeString(key)));
        std::optional<Uid> member = encodeValue(item, true, depth + 1);
        if (!member)
            return std::nullopt;
        members.append(Format::reference(*member));
    }
    m_objects[uid] =
        Value::dictionary({{Format::kKeysKey, std::move(keys)},
                           {Format::kObjectsMemberKey, std::move(members)},
                           {Format::kClassKey, Format::reference(classEntry(Format::dictionaryChain()))}});
    return uid;
}

// Encodes an object of our own classes by giving it a new frame and letting it call back into this
// archiver. The fields it sets gather in that frame, which then becomes its table entry.
std::optional<KeyedArchiver::Uid> KeyedArchiver::encodeCoding(const Coding& object, std::size_t depth) {
    if (m_inProgress.contains(&object)) {
        fail("An object holds itself and cannot be archived.");
        return std::nullopt;
    }
    if (depth >= kMaxNestingDepth) {
        fail("The value is nested too deeply to be archived.");
        return std::nullopt;
    }
    std::vector<std::string> chain = object.classChain();
    // The first name of the chain is written as the class name, so it must not be empty.
    if (chain.empty() || chain.front().empty()) {
        fail("An object without a class name cannot be archived.");
        return std::nullopt;
    }
    // The object's number comes before the numbers of what it holds, as the
    // platform writes it.
    Uid uid = reserve();
    m_inProgress.insert(&object);
    // Pushed before the call, so the object's fields do not mix with those of the object that
    // holds it.
    m_frames.push_back(Value::dictionary());
    object.encodeWithCoder(*this);
    // Taken off the stack before the failure check, so the holder's frame is on top again either
    // way.
    Value fields = std::move(m_frames.back());
    m_frames.pop_back();
    m_inProgress.erase(&object);
    // encodeWithCoder() reports nothing itself; a failure in anything it encoded shows in this
    // flag.
    if (m_failed)
        return std::nullopt;
    fields.set(Format::kClassKey, Format::reference(classEntry(chain)));
    m_objects[uid] = std::move(fields);
    return uid;
}

// Equal texts share one entry, so a key used by many dictionaries is stored once.
KeyedArchiver::Uid KeyedArchiver::encodeString(const std::string& text) {
    if (auto found = m_strings.find(text); found != m_strings.end())
        return found->second;
    Uid uid = reserve();
    m_objects[uid] = Value(text);
    m_strings.emplace(text, uid);
    return uid;
}

// Made on first use and then shared by every null inside a container.
KeyedArchiver::Uid KeyedArchiver::nullObject() {
    if (!m_null) {
        Uid uid = reserve();
        m_objects[uid] =
            Value::dictionary({{Format::kClassKey, Format::reference(classEntry(Format::nullChain()))}});
        m_null = uid;
    }
    return *m_null;
}

// Returns the entry that describes a class chain, adding it when the chain is new. The names as
// written, each followed by a newline, are the lookup key: the array chain gives
// "NSMutableArray\nNSArray\n" unless renamed. A class renamed midway therefore gets a second
// entry, and entries already made keep the old name.
KeyedArchiver::Uid KeyedArchiver::classEntry(const std::vector<std::string>& chain) {
    Value classes = Value::array();
    std::string signature;
    for (const std::string& name : chain) {
        // The root is never renamed and ends the chain; it is appended once below, even when the
        // chain given lacks it.
        if (name == Format::kRootObjectName)
            break;
        std::string coded = classNameForClass(name);
        classes.append(coded);
        signature += coded;
        signature += '\n';
    }
    classes.append(Format::kRootObjectName);
    if (auto found = m_classes.find(signature); found != m_classes.end())
        return found->second;
    Uid uid = reserve();
    m_objects[uid] =
        Value::dictionary({{Format::kClassNameKey, classes.at(0)}, {Format::kClassesKey, classes}});
    m_classes.emplace(signature, uid);
    return uid;
}

// The first call builds and serializes the archive; later calls skip that and return the same
// outcome.
bool KeyedArchiver::finishEncoding(Error* error) {
    if (!m_finished && !m_failed) {
        m_finished = true;
        // The bottom frame supplies "$top". The object table is moved, not copied, so no entry can
        // be added after this.
        Value archive = Value::dictionary({
            {Format::kVersionKey, Value(static_cast<long long>(Format::kVersion))},
            {Format::kArchiverKey, Format::kArchiverName},
            {Format::kTopKey, m_frames.front()},
            {Format::kObjectsKey, Value::array(std::move(m_objects))},
        });
        m_objects.clear();
        Error serializeError;
        std::optional<Bytes> bytes =
            PropertyList::serialize(archive, PropertyList::Format::Binary, &serializeError);
        if (bytes)
            m_data = std::move(*bytes);
        else
            fail("The value cannot be archived: " + serializeError.message);
    }
    if (m_failed) {
        if (error)
            *error = m_error;
        return false;
    }
    return true;
}

} // namespace core
