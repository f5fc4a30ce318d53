#pragma once

#include "core/ArchiveObject.h"
#include "core/Bytes.h"
#include "core/Error.h"
#include "core/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace core {

// The platform's keyed archiver: writes values and objects of archivable
// classes into a binary property list in the layout the other applications
// on the phone read (KeyedArchiveFormat).
//
// Values: dictionaries ("NSMutableDictionary", keys and objects as references
// under "NS.keys"/"NS.objects"), arrays ("NSMutableArray", "NS.objects"),
// dates ("NSDate", "NS.time": seconds since 2001 with the fraction), strings,
// data and numbers as they are (a decimal as a real), null as the nil
// reference, or as the null object ("NSNull") inside a container. A string
// or a container met twice is written once and referenced twice.
//
// Failures are recorded, not thrown: a container or object that holds itself,
// nesting deeper than 512, or a value with no property-list form (text that
// is not UTF-8 or holds NUL). Encoding stops at the first and finishEncoding
// reports it ("NSCocoaErrorDomain", 4866).
class KeyedArchiver final {
public:
    static constexpr const char* kErrorDomain = "NSCocoaErrorDomain";
    static constexpr int kInvalidValueError = 4866;
    // Key of the root object of archivedDataWithRootObject.
    static constexpr const char* kRootKey = "root";
    static constexpr std::size_t kMaxNestingDepth = 512; // objects within objects

    KeyedArchiver();
    KeyedArchiver(const KeyedArchiver&) = delete;
    KeyedArchiver& operator=(const KeyedArchiver&) = delete;

    // The whole archive of one object under the key "root".
    static std::optional<Bytes> archivedDataWithRootObject(const ArchiveObject& root, Error* error = nullptr);

    // The class operation setClassName:forClass: - the name written for a
    // class in every archive made from now on (in this process), unless an
    // archiver sets its own. An empty name removes the mapping.
    static void setGlobalClassName(const std::string& codedName, const std::string& className);
    static std::string globalClassName(const std::string& className);
    // The same for this archiver only; it wins over the process-wide name.
    void setClassName(const std::string& codedName, const std::string& className);
    // The name written for a class: this archiver's, the process-wide one, or
    // the class's own.
    std::string classNameForClass(const std::string& className) const;

    // Objects: a reference in the current object's fields (the nil reference
    // for null).
    void encodeObject(const Value& value, const std::string& key);
    void encodeObject(const ArchiveObject& object, const std::string& key);
    // Scalars sit in the current object's fields as they are.
    void encodeInt(int value, const std::string& key);
    void encodeInt32(std::int32_t value, const std::string& key);
    void encodeInt64(std::int64_t value, const std::string& key);
    void encodeBool(bool value, const std::string& key);
    void encodeFloat(float value, const std::string& key);
    void encodeDouble(double value, const std::string& key);

    // Writes the archive; nothing can be encoded after it. False (with the
    // first failure) when any encoding failed.
    bool finishEncoding(Error* error = nullptr);
    // The archive once finishEncoding succeeded; empty before.
    const Bytes& encodedData() const { return m_data; }
    bool failed() const { return m_failed; }

private:
    using Uid = std::uint64_t;

    void fail(std::string message);
    bool canEncode() const { return !m_failed && !m_finished; }
    std::optional<Uid> encodeValue(const Value& value, bool inContainer, std::size_t depth);
    std::optional<Uid> encodeArchiveObject(const ArchiveObject& object, bool inContainer, std::size_t depth);
    std::optional<Uid> encodeCoding(const Coding& object, std::size_t depth);
    std::optional<Uid> encodeArrayOfObjects(const std::vector<ArchiveObject>& items, std::size_t depth);
    std::optional<Uid> encodeArray(const Value& array, std::size_t depth);
    std::optional<Uid> encodeDictionary(const Value& dictionary, std::size_t depth);
    Uid encodeString(const std::string& text);
    Uid nullObject();
    Uid classEntry(const std::vector<std::string>& chain);
    Uid reserve();
    void setField(const std::string& key, Value field);

    std::vector<Value> m_objects;
    // The fields of the objects being encoded, innermost last; the first is "$top".
    std::vector<Value> m_frames;
    std::unordered_map<std::string, Uid> m_strings;
    std::unordered_map<std::string, Uid> m_classes;
    // Containers and objects already written (by identity), and the ones
    // being written (a reference back to one of these is a cycle).
    std::unordered_map<const void*, Uid> m_written;
    std::unordered_set<const void*> m_inProgress;
    // What was written by identity, held so no address is reused while the
    // archive is made.
    std::vector<ArchiveObject> m_kept;
    std::optional<Uid> m_null;
    std::unordered_map<std::string, std::string> m_classNames;

    bool m_failed{false};
    bool m_finished{false};
    Error m_error;
    Bytes m_data;
};

} // namespace core
