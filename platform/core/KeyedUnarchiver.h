#pragma once

#include "core/ArchiveObject.h"
#include "core/Bytes.h"
#include "core/CodingRegistry.h"
#include "core/Error.h"
#include "core/KeyedUnarchiverDelegate.h"
#include "core/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace core {

// The platform's keyed unarchiver: reads what KeyedArchiver writes, and what
// other applications write in the same layout (XML or binary).
//
// Archives come from other applications, so nothing in them is trusted:
// - every unarchive names the classes of our own it accepts; the value
//   classes (dictionaries, arrays, strings, data, numbers, dates, the null
//   object; mutable or not) are always accepted. Any other class, also one a
//   delegate names as substitute, fails the whole unarchive before anything
//   is made;
// - after the property-list reader's own guard, the archive is checked whole
//   before decoding: references in range, well-formed class entries, no
//   reference loops, nesting of at most 512 and at most 100,000 objects;
// - an object referenced twice reads back as the same value (or object) in
//   both places, so a small archive may stand for a huge tree (forty arrays,
//   each holding the next twice, stand for 2^40 values) that whoever walks it
//   later (a JSON writer, a copy) would expand. As the property-list guard
//   does, the check counts the values the archive stands for, each shared
//   one as often as it is referenced, and refuses more than 1,000,000; it
//   counts the bytes of their strings and data the same way (one string of
//   100 KiB referenced 10,000 times is a gigabyte to whoever writes it out)
//   and refuses more than 16 MiB.
//
// Failure is a null result with an error ("NSCocoaErrorDomain", 4864), never
// an exception. Once failed, every decode reads null, 0 or NO.
//
// Reading a field: a missing field, or one of another kind, reads as null, 0
// or NO; numbers convert among integers, reals and booleans, and an integer
// out of the range asked for reads as 0.
class KeyedUnarchiver final {
public:
    static constexpr const char* kErrorDomain = "NSCocoaErrorDomain";
    static constexpr int kReadCorruptError = 4864;
    static constexpr std::size_t kMaxObjects = 100000;
    static constexpr std::size_t kMaxNestingDepth = 512;        // objects within objects
    static constexpr std::uint64_t kMaxDecodedValues = 1000000; // counted as a tree
    // Bytes of strings and data, counted as a tree too (a string referenced
    // twice counts twice): above the largest record the app exchanges (5 MiB
    // of data and a 1 MiB preview).
    static constexpr std::uint64_t kMaxDecodedBytes = 16 * 1024 * 1024;

    // initForReadingWithData: the bytes are read at once; a failure shows in
    // error(). `acceptedClasses` names the classes of our own (registered in
    // CodingRegistry) this unarchive may make.
    explicit KeyedUnarchiver(const Bytes& data, std::vector<std::string> acceptedClasses = {});
    ~KeyedUnarchiver();
    KeyedUnarchiver(const KeyedUnarchiver&) = delete;
    KeyedUnarchiver& operator=(const KeyedUnarchiver&) = delete;

    // unarchiveObjectWithData: the value under "root"; value classes only.
    static Value unarchiveObjectWithData(const Bytes& data, Error* error = nullptr);
    // The object under "root", made only of value classes and the classes named.
    static ArchiveObject unarchivedObjectOfClasses(const std::vector<std::string>& classes, const Bytes& data,
                                                   Error* error = nullptr);

    // The class operation setClass:forClassName: - the class to make for a
    // name met in any archive read from now on (in this process), unless an
    // unarchiver sets its own. An empty class removes the mapping.
    static void setGlobalClass(const std::string& className, const std::string& codedName);
    static std::string globalClass(const std::string& codedName);
    // The same for this unarchiver only; it wins over the process-wide one.
    void setClass(const std::string& className, const std::string& codedName);
    // The class made for a name: this unarchiver's, the process-wide one, or
    // the name itself.
    std::string classForClassName(const std::string& codedName) const;

    // Set before the first decode; held weakly.
    void setDelegate(std::weak_ptr<KeyedUnarchiverDelegate> delegate) { m_delegate = std::move(delegate); }

    bool containsValueForKey(const std::string& key) const;
    ArchiveObject decodeObjectForKey(const std::string& key);
    // decodeObjectForKey for a value: null when the field holds an object of
    // our own or an array of them.
    Value decodeValueForKey(const std::string& key);
    int decodeIntForKey(const std::string& key);
    std::int32_t decodeInt32ForKey(const std::string& key);
    std::int64_t decodeInt64ForKey(const std::string& key);
    bool decodeBoolForKey(const std::string& key);
    float decodeFloatForKey(const std::string& key);
    double decodeDoubleForKey(const std::string& key);
    void finishDecoding() { m_finished = true; }

    bool failed() const { return m_failed; }
    // The first failure; meaningful when failed().
    const Error& error() const { return m_error; }

private:
    using Uid = std::uint64_t;
    struct ClassUse;

    void fail(std::string reason);
    bool load(const Bytes& data);
    // The whole-archive check, run once before the first decode (after the
    // caller had the chance to set a delegate and class names).
    bool checkOnce();
    bool checkObject(Uid uid, std::size_t depth);
    // Fails (and says which) when `values` or `bytes` pass their budget.
    bool withinBudget(std::uint64_t values, std::uint64_t bytes);
    bool collectReferences(const Value& member, std::vector<Uid>& references);
    const ClassUse* useOfClass(Uid classUid);
    bool isAccepted(const std::string& className) const;
    const Value* field(const std::string& key) const;
    std::optional<std::int64_t> integerField(const std::string& key) const;
    std::optional<double> realField(const std::string& key) const;

    ArchiveObject decodeReference(Uid uid);
    ArchiveObject decodeEntry(Uid uid);
    std::optional<Value> decodeFieldValue(const Value& entry, const char* key);

    std::vector<std::string> m_accepted;
    std::weak_ptr<KeyedUnarchiverDelegate> m_delegate;
    std::unordered_map<std::string, std::string> m_classes;

    Value m_top;
    Value m_objects;
    // The fields of the objects being decoded, innermost last; the first is "$top".
    std::vector<const Value*> m_frames;
    std::unordered_map<Uid, ArchiveObject> m_decoded;
    std::unordered_map<Uid, std::unique_ptr<ClassUse>> m_classUses;
    // Per object while checking: 0 not seen, 1 being checked, 2 checked.
    std::vector<std::uint8_t> m_checkState;
    // Per checked object, the values it stands for as a tree (itself and
    // everything under it, shared ones counted per reference), at most
    // kMaxDecodedValues + 1.
    std::vector<std::uint64_t> m_treeValues;
    // Per checked object, the bytes of strings and data it stands for as a
    // tree, at most kMaxDecodedBytes + 1.
    std::vector<std::uint64_t> m_treeBytes;

    bool m_checked{false};
    bool m_failed{false};
    bool m_finished{false};
    Error m_error;
};

} // namespace core
