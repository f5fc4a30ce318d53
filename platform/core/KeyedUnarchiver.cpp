/*
 * Turns a keyed archive back into values and objects. Loading parses the property list and keeps
 * its top fields and its flat object list; the first decode call then walks what the top fields
 * reach, looking for loops, deep nesting, unusable classes and excessive size. Decoding follows
 * references through the list, keeps each result by index, and lets the factories of accepted
 * classes call back into the same decode methods, which read from the innermost frame. The first
 * failure is recorded rather than thrown, and later decodes give empty or zero results. Class
 * mappings and the delegate must be set before the first decode.
 */
#include "core/KeyedUnarchiver.h"

#include "core/KeyedArchiveFormat.h"
#include "core/PropertyList.h"
#include "core/Text.h"

#include <cmath>
#include <limits>
#include <mutex>
#include <string_view>

namespace core {

namespace {

using Format = KeyedArchiveFormat;

// Process-wide mappings, shared by all unarchivers, so the map is touched only while the mutex is
// held.
struct GlobalClasses {
    std::mutex mutex;
    std::unordered_map<std::string, std::string> classes; // name in archives -> class made
};

// Never destroyed: archives may still be read while the process exits.
GlobalClasses& globalClasses() {
    // A function-local static is initialised once, even when several threads arrive here together.
    static GlobalClasses* shared = new GlobalClasses;
    return *shared;
}

// Has to stay equal to KeyedArchiver::kRootKey, or archives made from a root object would be
// reported as having none.
constexpr const char* kRootKey = "root";

// How much of a name the archive chose an error quotes: enough to know it
// by, never the whole of a name of any length.
constexpr std::size_t kMaxQuotedNameBytes = 64;

// Shortens a name for an error message without splitting a UTF-8 character. If a three-byte
// character fills offsets 62 to 64, a plain cut at 64 would leave two of its bytes behind; cutting
// at whole sequences keeps 62 bytes and then adds the ellipsis.
std::string quotedName(std::string_view name) {
    if (name.size() <= kMaxQuotedNameBytes)
        return std::string(name);
    return std::string(name.substr(0, text::utf8WholeSequencesLength(name.substr(0, kMaxQuotedNameBytes)))) +
           "…";
}

} // namespace

// How the objects of one class entry are made.
struct KeyedUnarchiver::ClassUse {
    // None means that the factory makes the object; with any other value the factory stays empty
    // and decodeEntry builds the result itself.
    Format::ValueClass valueClass{Format::ValueClass::None};
    CodingRegistry::Factory factory; // for a class of our own
};

// A bad archive does not make construction fail visibly: load records the reason, and the caller
// learns of it from failed().
KeyedUnarchiver::KeyedUnarchiver(const Bytes& data, std::vector<std::string> acceptedClasses)
    : m_accepted(std::move(acceptedClasses)) {
    load(data);
}

// Defined here, where ClassUse is complete, because destroying the owned ClassUse entries needs
// the full type.
KeyedUnarchiver::~KeyedUnarchiver() = default;

// The accepted list is empty, so isAccepted refuses every name and only the built-in value classes
// can be decoded. An archive holding any other class fails as a whole.
Value KeyedUnarchiver::unarchiveObjectWithData(const Bytes& data, Error* error) {
    return unarchivedObjectOfClasses({}, data, error).value();
}

// All or nothing: if anything failed, the partly decoded root is dropped and an empty object
// returned. A root that is the nil reference also gives an empty object, so callers who need to
// tell the two apart must pass an error.
ArchiveObject KeyedUnarchiver::unarchivedObjectOfClasses(const std::vector<std::string>& classes,
                                                         const Bytes& data, Error* error) {
    KeyedUnarchiver unarchiver(data, classes);
    // A failed load makes the key look absent as well, so failed() is asked first and the missing
    // root is reported only for an archive that loaded.
    if (!unarchiver.failed() && !unarchiver.containsValueForKey(kRootKey))
        unarchiver.fail("it has no root object");
    ArchiveObject root = unarchiver.decodeObjectForKey(kRootKey);
    unarchiver.finishDecoding();
    if (unarchiver.failed()) {
        if (error)
            *error = unarchiver.error();
        return ArchiveObject();
    }
    return root;
}

// Takes the class to make first and the name found in archives second; the map is keyed by the
// latter. An empty class name removes the mapping, so no stored entry is ever empty.
void KeyedUnarchiver::setGlobalClass(const std::string& className, const std::string& codedName) {
    GlobalClasses& shared = globalClasses();
    std::lock_guard lock(shared.mutex);
    if (className.empty())
        shared.classes.erase(codedName);
    else
        shared.classes[codedName] = className;
}

// Returns a copy, since a reference into the map could be changed by another thread once the lock
// is released. An empty result means that there is no mapping.
std::string KeyedUnarchiver::globalClass(const std::string& codedName) {
    GlobalClasses& shared = globalClasses();
    std::lock_guard lock(shared.mutex);
    auto found = shared.classes.find(codedName);
    return found == shared.classes.end() ? std::string() : found->second;
}

// Has no effect on class entries already resolved, because useOfClass keeps its answer for each
// entry.
void KeyedUnarchiver::setClass(const std::string& className, const std::string& codedName) {
    if (className.empty())
        m_classes.erase(codedName);
    else
        m_classes[codedName] = className;
}

// This unarchiver's mapping wins over the process-wide one, and an unmapped name stands for
// itself. The lookup is a single step: with A mapped to B and B mapped to C, A gives B, not C.
std::string KeyedUnarchiver::classForClassName(const std::string& codedName) const {
    auto found = m_classes.find(codedName);
    if (found != m_classes.end())
        return found->second;
    std::string global = globalClass(codedName);
    return global.empty() ? codedName : global;
}

// Only the first reason is kept. Callers further up often report a vaguer failure while unwinding,
// and that must not replace the precise one.
void KeyedUnarchiver::fail(std::string reason) {
    if (m_failed)
        return;
    m_failed = true;
    m_error = Error{kErrorDomain, kReadCorruptError,
                    "The data couldn't be read because it isn't a readable keyed archive: " + reason + ".",
                    Value()};
}

// Checks only the outer shape of the archive; references and classes wait for checkOnce, so that
// mappings can still be set after construction. On failure no frame is pushed, which leaves
// field() nothing to read.
bool KeyedUnarchiver::load(const Bytes& data) {
    Error readError;
    Value archive = PropertyList::parse(data, &readError);
    if (archive.isNull()) {
        fail("it is not a property list (" + readError.message + ")");
        return false;
    }
    if (!archive.isDictionary() || archive[Format::kArchiverKey] != Value(Format::kArchiverName)) {
        fail("it is a property list but no keyed archive");
        return false;
    }
    const Value& version = archive[Format::kVersionKey];
    if (!version.isInteger() || version.asInteger() != Format::kVersion) {
        fail("its version is not " + std::to_string(Format::kVersion));
        return false;
    }
    m_top = archive[Format::kTopKey];
    m_objects = archive[Format::kObjectsKey];
    if (!m_top.isDictionary() || !m_objects.isArray() || m_objects.empty()) {
        fail("its top or object list is missing");
        return false;
    }
    if (m_objects.size() > kMaxObjects) {
        fail("it holds more than " + std::to_string(kMaxObjects) + " objects");
        return false;
    }
    // One slot per object: state 0 is not visited, 1 is being visited, 2 is finished. The two tree
    // arrays hold the totals of finished objects.
    m_checkState.assign(m_objects.size(), 0);
    m_treeValues.assign(m_objects.size(), 0);
    m_treeBytes.assign(m_objects.size(), 0);
    // The outermost frame is a pointer to m_top, not a copy, so m_top must not be replaced while
    // decoding goes on.
    m_frames.push_back(&m_top);
    return true;
}

// Runs the whole check before anything is made, because decodeReference recurses with no loop or
// depth test of its own. It must pass before any decodeReference call.
bool KeyedUnarchiver::checkOnce() {
    if (m_failed)
        return false;
    if (m_checked)
        return true;
    // Set before the walk starts; if the walk fails, m_failed answers later calls, so it is not
    // repeated in either case.
    m_checked = true;
    std::vector<Uid> references;
    for (const auto& [key, member] : m_top.entries()) {
        (void)key;
        if (!collectReferences(member, references))
            return false;
    }
    std::uint64_t values = 0;
    std::uint64_t bytes = 0;
    // The totals run across all top fields together, so several fields that each fit the budget
    // can still exceed it jointly.
    for (Uid uid : references) {
        if (!checkObject(uid, 1))
            return false;
        values += m_treeValues[uid];
        bytes += m_treeBytes[uid];
        if (!withinBudget(values, bytes))
            return false;
    }
    // Only this walk uses the three arrays, so their memory is released before decoding begins.
    m_checkState = {};
    m_treeValues = {};
    m_treeBytes = {};
    return true;
}

// The references a field holds: itself, or anywhere inside its arrays and
// dictionaries. The property-list reader bounded the nesting already.
bool KeyedUnarchiver::collectReferences(const Value& member, std::vector<Uid>& references) {
    // A reference is recognised before the container tests, so it is taken whole and never
    // searched as if it were a container.
    if (std::optional<Uid> uid = Format::uidOf(member)) {
        references.push_back(*uid);
        return true;
    }
    if (member.isArray()) {
        for (const Value& item : member.items())
            if (!collectReferences(item, references))
                return false;
    } else if (member.isDictionary()) {
        for (const auto& [key, item] : member.entries()) {
            (void)key;
            if (!collectReferences(item, references))
                return false;
        }
    }
    return true;
}

// Depth-first visit that leaves in m_treeValues and m_treeBytes what the object amounts to when
// fully expanded. Depth starts at 1 for an object referenced from the top.
bool KeyedUnarchiver::checkObject(Uid uid, std::size_t depth) {
    if (uid >= m_objects.size()) {
        fail("a reference points outside its object list");
        return false;
    }
    // Index 0 is the nil reference and adds nothing to the totals. A finished object is not walked
    // again; its stored totals are simply added once more by each referrer.
    if (uid == 0 || m_checkState[uid] == 2)
        return true;
    // Meeting an object that is still being visited means that it contains itself: with 3
    // referring to 5 and 5 back to 3, the second arrival at 3 finds state 1.
    if (m_checkState[uid] == 1) {
        fail("its references form a loop");
        return false;
    }
    if (depth > kMaxNestingDepth) {
        fail("its objects are nested more than " + std::to_string(kMaxNestingDepth) + " deep");
        return false;
    }
    m_checkState[uid] = 1;
    const Value& entry = m_objects.at(uid);
    // Arrays appear in the object list only as the members of an object with a class, and a bare
    // reference as an entry would be an extra indirection that decodeEntry does not follow.
    if (entry.isArray() || Format::uidOf(entry)) {
        fail("an object is neither a value nor an object with a class");
        return false;
    }
    if (entry.isDictionary()) {
        std::optional<Uid> classUid = Format::uidOf(entry[Format::kClassKey]);
        if (!classUid) {
            fail("an object has no class");
            return false;
        }
        // Resolving classes here means an unaccepted class is refused before any factory has run.
        if (!useOfClass(*classUid))
            return false;
        std::vector<Uid> references;
        for (const auto& [key, member] : entry.entries()) {
            // The class reference is left out: it leads to a class entry, which useOfClass checks
            // and which is not a decoded value.
            if (key != Format::kClassKey && !collectReferences(member, references))
                return false;
        }
        // The object itself counts as one, and shared objects count once per reference. An array
        // of ten references to one string amounts to 11 values, and an array of ten references to
        // that array to 1 + 10 * 11 = 111, though only three objects are stored.
        std::uint64_t values = 1;
        std::uint64_t bytes = 0;
        for (Uid reference : references) {
            if (!checkObject(reference, depth + 1))
                return false;
            values += m_treeValues[reference];
            bytes += m_treeBytes[reference];
            // Tested after each addition rather than at the end, so growth through sharing stops
            // early and the sums cannot wrap around.
            if (!withinBudget(values, bytes))
                return false;
        }
        m_treeValues[uid] = values;
        m_treeBytes[uid] = bytes;
    } else {
        m_treeValues[uid] = 1;
        if (entry.isString())
            m_treeBytes[uid] = entry.asString().size();
        else if (entry.isData())
            m_treeBytes[uid] = entry.asData().size();
    }
    m_checkState[uid] = 2;
    return true;
}

bool KeyedUnarchiver::withinBudget(std::uint64_t values, std::uint64_t bytes) {
    if (values > kMaxDecodedValues) {
        fail("it stands for more than " + std::to_string(kMaxDecodedValues) + " values");
        return false;
    }
    if (bytes > kMaxDecodedBytes) {
        fail("it stands for more than " + std::to_string(kMaxDecodedBytes) + " bytes of strings and data");
        return false;
    }
    return true;
}

// Compares exact names after mapping; a class is not accepted because one of its parent classes
// is.
bool KeyedUnarchiver::isAccepted(const std::string& className) const {
    for (const std::string& accepted : m_accepted)
        if (accepted == className)
            return true;
    return false;
}

// Resolves a class entry once and keeps the result by its index. Each null return follows a
// recorded failure, so callers can simply stop.
const KeyedUnarchiver::ClassUse* KeyedUnarchiver::useOfClass(Uid classUid) {
    if (auto found = m_classUses.find(classUid); found != m_classUses.end())
        return found->second.get();
    if (classUid == 0 || classUid >= m_objects.size()) {
        fail("a class reference points outside its object list");
        return nullptr;
    }
    // The fields are looked up before the entry is known to be a dictionary, but they are used
    // only after the isDictionary test below.
    const Value& entry = m_objects.at(classUid);
    const Value& codedName = entry[Format::kClassNameKey];
    const Value& chain = entry[Format::kClassesKey];
    if (!entry.isDictionary() || !codedName.isString() || codedName.asString().empty()) {
        fail("a class entry has no \"$classname\"");
        return nullptr;
    }
    if (!chain.isArray() || chain.empty()) {
        fail("the class entry of " + quotedName(codedName.asString()) + " has no \"$classes\"");
        return nullptr;
    }
    // Used only to tell the delegate the class chain the archive gives; it plays no part in
    // deciding what is accepted.
    std::vector<std::string> originalClasses;
    for (const Value& name : chain.items()) {
        if (!name.isString()) {
            fail("the class entry of " + quotedName(codedName.asString()) + " names a class that is no text");
            return nullptr;
        }
        originalClasses.push_back(name.asString());
    }

    auto use = std::make_unique<ClassUse>();
    // A value class or an accepted class of our own, else nothing.
    auto resolve = [&](const std::string& className) {
        // Value classes are matched first and need no place in the accepted list. An accepted name
        // still fails when the registry has no factory for it.
        use->valueClass = Format::valueClassNamed(className);
        if (use->valueClass != Format::ValueClass::None)
            return true;
        if (!isAccepted(className))
            return false;
        use->factory = CodingRegistry::factoryForClass(className);
        return static_cast<bool>(use->factory);
    };
    // The mapped name is what gets checked, so the accepted list must hold the names of classes to
    // make, not the names written in archives.
    std::string className = classForClassName(codedName.asString());
    if (!resolve(className)) {
        std::string substitute;
        // The delegate is held weakly and may be gone, which counts as offering no substitute. Its
        // answer goes through the same resolve step, so it cannot bring in a class that is not
        // accepted, and it is not mapped again.
        if (auto delegate = m_delegate.lock())
            substitute = delegate->unarchiverCannotDecodeObjectOfClassName(*this, codedName.asString(),
                                                                           originalClasses);
        if (substitute.empty()) {
            fail("it holds an object of class " + quotedName(codedName.asString()) +
                 ", which is not accepted");
            return nullptr;
        }
        if (!resolve(substitute)) {
            fail("it holds an object of class " + quotedName(codedName.asString()) + ", and the substitute " +
                 quotedName(substitute) + " is not accepted");
            return nullptr;
        }
    }
    // Taken before the move empties use. Each ClassUse has its own allocation, so this pointer
    // stays valid when nested objects add entries and the map rehashes.
    const ClassUse* made = use.get();
    m_classUses.emplace(classUid, std::move(use));
    return made;
}

// Looks in the innermost frame only: an object being made sees its own fields, not those of the
// object around it. Returns null after a failure as well as for an absent key, which is why reads
// then fall back to empty or zero.
const Value* KeyedUnarchiver::field(const std::string& key) const {
    if (m_failed || m_frames.empty())
        return nullptr;
    const Value& fields = *m_frames.back();
    if (!fields.contains(key))
        return nullptr;
    return &fields[key];
}

// Does not start the check, so it can be asked before mappings are set.
bool KeyedUnarchiver::containsValueForKey(const std::string& key) const {
    return field(key) != nullptr;
}

ArchiveObject KeyedUnarchiver::decodeObjectForKey(const std::string& key) {
    if (!checkOnce())
        return ArchiveObject();
    const Value* member = field(key);
    if (!member)
        return ArchiveObject();
    std::optional<Uid> uid = Format::uidOf(*member);
    // A field that holds a plain scalar instead of a reference gives an empty object and is not
    // recorded as a failure.
    if (!uid)
        return ArchiveObject();
    ArchiveObject decoded = decodeReference(*uid);
    // A failure deep inside discards the outer result too, so no partly filled object gets out.
    return m_failed ? ArchiveObject() : decoded;
}

Value KeyedUnarchiver::decodeValueForKey(const std::string& key) {
    return decodeObjectForKey(key).value();
}

// Objects are decoded once and shared: two fields that refer to index 7 receive the same made
// object, which preserves identity within the archive.
ArchiveObject KeyedUnarchiver::decodeReference(Uid uid) {
    if (uid == 0 || m_failed)
        return ArchiveObject();
    if (uid >= m_objects.size()) {
        fail("a reference points outside its object list");
        return ArchiveObject();
    }
    if (auto found = m_decoded.find(uid); found != m_decoded.end())
        return found->second;
    ArchiveObject decoded = decodeEntry(uid);
    // Tested before storing, so that a result cut short by a failure is never kept.
    if (m_failed)
        return ArchiveObject();
    m_decoded.emplace(uid, decoded);
    return decoded;
}

// Accepts a field stored in place or behind a reference. Nothing is returned when the reference
// leads to an object with no value form; the caller still has to test the kind of value.
std::optional<Value> KeyedUnarchiver::decodeFieldValue(const Value& entry, const char* key) {
    const Value& member = entry[key];
    if (std::optional<Uid> uid = Format::uidOf(member)) {
        ArchiveObject decoded = decodeReference(*uid);
        if (!decoded.isValue())
            return std::nullopt;
        return decoded.value();
    }
    return member;
}

ArchiveObject KeyedUnarchiver::decodeEntry(Uid uid) {
    const Value& entry = m_objects.at(uid);
    // Strings, numbers and data sit in the list as they are; only a dictionary entry describes an
    // object with a class.
    if (!entry.isDictionary())
        return ArchiveObject(entry);
    std::optional<Uid> classUid = Format::uidOf(entry[Format::kClassKey]);
    const ClassUse* use = classUid ? useOfClass(*classUid) : nullptr;
    if (!use) {
        fail("an object has no usable class");
        return ArchiveObject();
    }

    switch (use->valueClass) {
    case Format::ValueClass::Null:
        return ArchiveObject();
    case Format::ValueClass::Date: {
        const Value& time = entry[Format::kTimeKey];
        if (!time.isDouble() && !time.isInteger()) {
            fail("a date has no time");
            return ArchiveObject();
        }
        // Archived times count from 2001 and Date from 1970, so the offset is added: a time of 0
        // becomes the start of 2001, and negative times fall before it.
        return ArchiveObject(Value(Date(time.asDouble() + Format::kSecondsFrom1970To2001)));
    }
    case Format::ValueClass::String: {
        std::optional<Value> text = decodeFieldValue(entry, Format::kStringKey);
        if (!text || !text->isString()) {
            fail("a string object holds no text");
            return ArchiveObject();
        }
        return ArchiveObject(*text);
    }
    case Format::ValueClass::Data: {
        std::optional<Value> bytes = decodeFieldValue(entry, Format::kDataKey);
        if (!bytes || !bytes->isData()) {
            fail("a data object holds no bytes");
            return ArchiveObject();
        }
        return ArchiveObject(*bytes);
    }
    case Format::ValueClass::Array: {
        const Value& members = entry[Format::kObjectsMemberKey];
        if (!members.isArray()) {
            fail("an array has no \"NS.objects\"");
            return ArchiveObject();
        }
        std::vector<ArchiveObject> items;
        items.reserve(members.size());
        bool onlyValues = true;
        for (const Value& member : members.items()) {
            std::optional<Uid> reference = Format::uidOf(member);
            if (!reference) {
                fail("an array member is no reference");
                return ArchiveObject();
            }
            items.push_back(decodeReference(*reference));
            if (m_failed)
                return ArchiveObject();
            // One member without a value form is enough to change the form of the whole result.
            // Three strings give a plain value array; two strings and one made object give an
            // array of objects. An empty array stays a plain value.
            onlyValues = onlyValues && items.back().isValue();
        }
        if (!onlyValues)
            return ArchiveObject::array(std::move(items));
        std::vector<Value> values;
        values.reserve(items.size());
        for (const ArchiveObject& item : items)
            values.push_back(item.value());
        return ArchiveObject(Value::array(std::move(values)));
    }
    case Format::ValueClass::Dictionary: {
        const Value& keys = entry[Format::kKeysKey];
        const Value& members = entry[Format::kObjectsMemberKey];
        // Keys and objects are two parallel lists matched by position, so unequal lengths would
        // leave a member without a partner.
        if (!keys.isArray() || !members.isArray() || keys.size() != members.size()) {
            fail("a dictionary's keys and objects do not pair up");
            return ArchiveObject();
        }
        std::vector<DictionaryStorage::Entry> entries;
        entries.reserve(keys.size());
        for (std::size_t i = 0; i < keys.size(); ++i) {
            std::optional<Uid> keyUid = Format::uidOf(keys.at(i));
            std::optional<Uid> memberUid = Format::uidOf(members.at(i));
            if (!keyUid || !memberUid) {
                fail("a dictionary member is no reference");
                return ArchiveObject();
            }
            ArchiveObject key = decodeReference(*keyUid);
            ArchiveObject member = decodeReference(*memberUid);
            if (m_failed)
                return ArchiveObject();
            if (!key.value().isString()) {
                fail("a dictionary key is no text");
                return ArchiveObject();
            }
            // Unlike arrays, dictionaries have no form that holds made objects, so such a member
            // fails the archive.
            if (!member.isValue()) {
                fail("a dictionary holds an object that has no value form");
                return ArchiveObject();
            }
            entries.emplace_back(key.value().asString(), member.value());
        }
        return ArchiveObject(Value::dictionary(std::move(entries)));
    }
    case Format::ValueClass::None:
        break;
    }

    // The factory reads its fields through this unarchiver, so its entry has to be the innermost
    // frame while it runs. Nested objects push and pop their own frames in between, which brings
    // this one back for the remaining fields.
    m_frames.push_back(&entry);
    std::shared_ptr<Coding> made = use->factory(*this);
    m_frames.pop_back();
    // A factory that returns null without a recorded failure yields an empty object, and decoding
    // carries on.
    if (m_failed || !made)
        return ArchiveObject();
    return ArchiveObject(std::move(made));
}

// Reals are cut toward zero, so 2.9 gives 2 and -2.9 gives -2. A missing key, another kind of
// value, or a real that does not fit gives nothing, which the callers turn into 0.
std::optional<std::int64_t> KeyedUnarchiver::integerField(const std::string& key) const {
    const Value* member = field(key);
    if (!member)
        return std::nullopt;
    if (member->isInteger() || member->isBool())
        return member->asInteger();
    if (member->isDouble()) {
        double real = member->asDouble();
        // 2^63 is the first double past the int64 range.
        if (!std::isfinite(real) || real >= 9223372036854775808.0 || real < -9223372036854775808.0)
            return std::nullopt;
        return static_cast<std::int64_t>(real);
    }
    return std::nullopt;
}

// Kept apart from integerField so that fractions survive; integers and booleans are converted.
std::optional<double> KeyedUnarchiver::realField(const std::string& key) const {
    const Value* member = field(key);
    if (!member || !(member->isDouble() || member->isInteger() || member->isBool()))
        return std::nullopt;
    return member->asDouble();
}

int KeyedUnarchiver::decodeIntForKey(const std::string& key) {
    return decodeInt32ForKey(key);
}

std::int32_t KeyedUnarchiver::decodeInt32ForKey(const std::string& key) {
    std::optional<std::int64_t> number = checkOnce() ? integerField(key) : std::nullopt;
    // A number outside the 32-bit range gives 0 instead of wrapping: 3000000000 reads as 0, though
    // decodeInt64ForKey returns it in full.
    if (!number || *number < std::numeric_limits<std::int32_t>::min() ||
        *number > std::numeric_limits<std::int32_t>::max())
        return 0;
    return static_cast<std::int32_t>(*number);
}

std::int64_t KeyedUnarchiver::decodeInt64ForKey(const std::string& key) {
    return (checkOnce() ? integerField(key) : std::nullopt).value_or(0);
}

bool KeyedUnarchiver::decodeBoolForKey(const std::string& key) {
    // Goes through the real value, because integerField would cut 0.5 down to 0 and make it false.
    std::optional<double> number = checkOnce() ? realField(key) : std::nullopt;
    return number && *number != 0;
}

float KeyedUnarchiver::decodeFloatForKey(const std::string& key) {
    double number = decodeDoubleForKey(key);
    // A real past the float range becomes an infinity, as the platform's
    // conversion gives (a plain cast would be undefined).
    if (number > std::numeric_limits<float>::max())
        return std::numeric_limits<float>::infinity();
    if (number < std::numeric_limits<float>::lowest())
        return -std::numeric_limits<float>::infinity();
    // Reached by numbers within the float range and by NaN, which fails both comparisons above and
    // stays NaN.
    return static_cast<float>(number);
}

double KeyedUnarchiver::decodeDoubleForKey(const std::string& key) {
    // A stored 0 and a missing key look alike here; containsValueForKey tells them apart.
    return (checkOnce() ? realField(key) : std::nullopt).value_or(0);
}

} // namespace core
