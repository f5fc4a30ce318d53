/*
 * Checks that values and records survive a trip through the keyed archiver and unarchiver, that
 * the written layout has a fixed shape, and that malformed or oversized input gives null and an
 * error. Round trips go through archive(); shapes the archiver does not produce are built as an
 * object table with handMade(), ref() and classEntry(), then decoded. The fixture registers both
 * record classes before each test and clears the count of made records, which several tests read
 * afterwards. Process-wide class names are shared too, so the test that sets them also clears
 * them.
 */
#include "core/KeyedArchiver.h"
#include "ArchiveTestRecord.h"
#include "core/KeyedArchiveFormat.h"
#include "core/KeyedUnarchiver.h"
#include "core/PropertyList.h"
#include "support/HeapPeak.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <limits>

using archivetest::OtherRecord;
using archivetest::SampleRecord;
using core::ArchiveObject;
using core::Bytes;
using core::Date;
using core::Error;
using core::KeyedArchiveFormat;
using core::KeyedArchiver;
using core::KeyedUnarchiver;
using core::PropertyList;
using core::Value;

namespace {

// Archived times count seconds from the start of 2001 while Date counts from 1970, so expected
// dates add this offset: a stored 60 is kArchiverEpoch2001 + 60.
constexpr double kArchiverEpoch2001 = KeyedArchiveFormat::kSecondsFrom1970To2001;

// The uid is an index into "$objects". Index 0 holds "$null" in these archives, so real objects
// start at 1, and adding an entry in the middle of a table shifts the later refs.
Value ref(std::uint64_t uid) {
    return KeyedArchiveFormat::reference(uid);
}

// An archive put together by hand, for the shapes our archiver never writes.
Bytes handMade(Value top, std::vector<Value> objects) {
    // The version and archiver name match what the archiver itself writes, so a case built here
    // passes the header check and is judged by its "$top" and "$objects" alone.
    Value archive = Value::dictionary({{"$version", 100000},
                                       {"$archiver", "NSKeyedArchiver"},
                                       {"$top", std::move(top)},
                                       {"$objects", Value::array(std::move(objects))}});
    return PropertyList::serialize(archive, PropertyList::Format::Binary).value();
}

// The chain runs from the class itself up to its root, and its first name doubles as "$classname".
// It must not be empty, because front() is called on it.
Value classEntry(std::vector<std::string> chain) {
    Value classes = Value::array();
    for (const std::string& name : chain)
        classes.append(name);
    return Value::dictionary({{"$classname", chain.front()}, {"$classes", classes}});
}

// Uses EXPECT because gtest's ASSERT macros need a function returning void. On failure the caller
// gets empty bytes, which the unarchiver refuses, so the test goes on to fail rather than crash.
Bytes archive(const ArchiveObject& root) {
    Error error;
    std::optional<Bytes> data = KeyedArchiver::archivedDataWithRootObject(root, &error);
    EXPECT_TRUE(data.has_value()) << error.message;
    return data.value_or(Bytes());
}

// Picks values that a lossy path would change: the lowest int32, an integer beyond double
// precision, a fraction with no exact binary form, and non-ASCII text. The child stays unset,
// which lets a test check that a nil object reads as nil.
std::shared_ptr<SampleRecord> sampleRecord() {
    auto record = std::make_shared<SampleRecord>();
    record->count = -7;
    record->small = std::numeric_limits<std::int32_t>::min();
    // This is 2^53 + 1; a detour through double would bring it back as 9007199254740992.
    record->large = 9007199254740993LL; // not a double
    record->flag = true;
    record->ratio = 1.5f;
    record->precise = 0.1;
    record->title = "上海 外滩";
    record->info = Value::dictionary({{"stars", 5}, {"tags", Value::array({"wifi", "早餐"})}});
    return record;
}

class KeyedArchiverTest : public ::testing::Test {
protected:
    void SetUp() override {
        SampleRecord::registerClass();
        OtherRecord::registerClass();
        // The counter outlives a single test, so without this reset a test would also count
        // records made by earlier ones.
        SampleRecord::made() = 0;
    }
};

} // namespace

TEST_F(KeyedArchiverTest, ValuesReadBackAsWritten) {
    // Covers each kind of value once, with the edges that are easily lost: a null between array
    // items, empty containers, a zero byte inside data, and a date before 2001, whose stored
    // offset is negative (-0.5). The fractions .25 and .5 are exact in binary, so dates can be
    // compared with ==.
    Value nested = Value::dictionary({
        {"name", "青禾之舍 😀"},
        {"when", Value(Date(kArchiverEpoch2001 + 86400.25))},
        {"before2001", Value(Date(kArchiverEpoch2001 - 0.5))},
        {"list", Value::array({1, Value(), "two", Value::array()})},
        {"bytes", Value(Bytes{0, 1, 0xFF})},
        {"count", 42},
        {"negative", -9223372036854775807LL - 1},
        {"ratio", 2.5},
        {"yes", true},
        {"no", false},
        {"empty", Value::dictionary()},
    });
    nested.setEntry("nothing", Value()); // the null object as a member

    Error error;
    Value back = KeyedUnarchiver::unarchiveObjectWithData(archive(nested), &error);
    EXPECT_EQ(back, nested) << error.message;
    EXPECT_EQ(back.keys(), nested.keys()) << "members keep their order";
    EXPECT_TRUE(back.contains("nothing") && back["nothing"].isNull());
    EXPECT_TRUE(back["list"].at(1).isNull());
    EXPECT_EQ(back["list"].size(), 4u);
    // The kinds are checked apart from the equality above, so that a bool read back as the integer
    // 1 would be noticed whatever == makes of it.
    EXPECT_TRUE(back["yes"].isBool()) << "numbers keep their kind";
    EXPECT_TRUE(back["count"].isInteger());
    EXPECT_TRUE(back["ratio"].isDouble());
    EXPECT_EQ(back["when"].asDate().timeIntervalSince1970(), kArchiverEpoch2001 + 86400.25)
        << "the fraction is kept";

    // Scalars, strings and data as the root; a decimal is written as a real.
    for (const Value& root : {Value("text"), Value(7), Value(true), Value(Bytes{}), Value(-0.5)})
        EXPECT_EQ(KeyedUnarchiver::unarchiveObjectWithData(archive(root)), root) << root.description();
    // Kept out of the loop above because it does not come back as the kind it went in: the decimal
    // 299.50 returns as the double 299.5.
    Value decimal = KeyedUnarchiver::unarchiveObjectWithData(archive(Value::decimal("299.50")));
    EXPECT_TRUE(decimal.isDouble());
    EXPECT_EQ(decimal.asDouble(), 299.5);
    // A nil root is an archive of nil.
    Value nothing = KeyedUnarchiver::unarchiveObjectWithData(archive(Value()), &error);
    EXPECT_TRUE(nothing.isNull());
}

TEST_F(KeyedArchiverTest, WritesTheLayoutOtherApplicationsRead) {
    // Copying a container Value shares the container, so "a" and "b" hold one array rather than
    // two equal ones. The checks on a single written object and on isSameObject() below depend on
    // that.
    Value shared = Value::array({"x"});
    Value root =
        Value::dictionary({{"a", shared}, {"b", shared}, {"c", "x"}, {"d", Value::array({Value()})}});
    Value archived = PropertyList::parse(archive(root));
    ASSERT_TRUE(archived.isDictionary());
    EXPECT_EQ(archived.keys(), (std::vector<std::string>{"$version", "$archiver", "$top", "$objects"}));
    EXPECT_EQ(archived["$version"], Value(100000));
    EXPECT_EQ(archived["$archiver"], Value("NSKeyedArchiver"));
    const Value& objects = archived["$objects"];
    EXPECT_EQ(objects.at(0), Value("$null"));
    // Follows a reference into the object table. value() demands that the argument really is a
    // reference, so a member written inline instead of by uid fails here.
    auto at = [&](const Value& reference) {
        return objects.at(KeyedArchiveFormat::uidOf(reference).value());
    };

    const Value& dictionary = at(archived["$top"]["root"]);
    EXPECT_EQ(at(dictionary["$class"]), classEntry({"NSMutableDictionary", "NSDictionary", "NSObject"}));
    // Members sit in insertion order: 0 is "a", 1 is "b", 2 is "c" and 3 is "d". Comparing two
    // members compares their uids, so equality here means the same table entry, not just equal
    // content.
    const Value& members = dictionary["NS.objects"];
    EXPECT_EQ(members.at(0), members.at(1)) << "a container met twice is written once";
    EXPECT_EQ(at(at(members.at(0))["NS.objects"].at(0)), Value("x"));
    EXPECT_EQ(at(members.at(0))["NS.objects"].at(0), members.at(2)) << "equal strings are written once";
    const Value& array = at(members.at(3));
    EXPECT_EQ(at(array["$class"]), classEntry({"NSMutableArray", "NSArray", "NSObject"}));
    // A null inside an array is an object of its own with class NSNull, not a reference to the
    // "$null" entry at index 0. That keeps a null member apart from nil.
    EXPECT_EQ(at(at(array["NS.objects"].at(0))["$class"]), classEntry({"NSNull", "NSObject"}));

    // Read back, the shared array is one array again.
    Value back = KeyedUnarchiver::unarchiveObjectWithData(archive(root));
    EXPECT_TRUE(back["a"].isSameObject(back["b"]));
}

TEST_F(KeyedArchiverTest, AContainerHoldingItselfIsRefused) {
    // The dictionary holds the same array it is appended to, so a walk goes array, dictionary,
    // array without end unless the archiver notices the container it is already inside.
    Value loop = Value::array({1});
    loop.append(Value::dictionary({{"back", loop}}));
    Error error;
    EXPECT_FALSE(KeyedArchiver::archivedDataWithRootObject(loop, &error).has_value());
    EXPECT_EQ(error.domain, "NSCocoaErrorDomain");
    EXPECT_EQ(error.code, KeyedArchiver::kInvalidValueError);
    EXPECT_NE(error.message.find("holds itself"), std::string::npos) << error.message;
    loop.clear(); // break the cycle so the values can go

    // Deep but finite nesting stops at the limit.
    Value deep = Value::array();
    // Starts with one empty array and wraps it kMaxNestingDepth + 1 times, giving kMaxNestingDepth
    // + 2 arrays. That is past the limit whether or not the innermost empty one is counted.
    for (std::size_t i = 0; i < KeyedArchiver::kMaxNestingDepth + 1; ++i)
        deep = Value::array({deep});
    EXPECT_FALSE(KeyedArchiver::archivedDataWithRootObject(deep, &error).has_value());

    // Text with no property-list form fails the archive as a whole.
    EXPECT_FALSE(
        KeyedArchiver::archivedDataWithRootObject(Value(std::string("bad \xff")), &error).has_value());
    // The byte 0xFF cannot occur in UTF-8, so the string cannot be written as text. The error code
    // is the same one a looping container gets.
    EXPECT_EQ(error.code, KeyedArchiver::kInvalidValueError);
}

TEST_F(KeyedArchiverTest, ObjectsOfOurOwnClassesReadBackThroughTheirFactory) {
    auto record = sampleRecord();
    record->child = sampleRecord();
    record->child->title = "child";

    Error error;
    // The accepted list has to cover nested objects as well as the root. One name is enough here
    // because the child is a SampleRecord too.
    ArchiveObject back =
        KeyedUnarchiver::unarchivedObjectOfClasses({SampleRecord::kClassName}, archive(record), &error);
    auto read = back.objectAs<SampleRecord>();
    // ASSERT stops the test here, since the lines below dereference the pointer, which is null
    // when decoding failed or gave another class.
    ASSERT_TRUE(read) << error.message;
    EXPECT_EQ(read->count, -7);
    EXPECT_EQ(read->small, std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(read->large, 9007199254740993LL);
    EXPECT_TRUE(read->flag);
    EXPECT_EQ(read->ratio, 1.5f);
    EXPECT_EQ(read->precise, 0.1);
    EXPECT_EQ(read->title, Value("上海 外滩"));
    EXPECT_EQ(read->info, record->info);
    ASSERT_TRUE(read->child);
    EXPECT_EQ(read->child->title, Value("child"));
    EXPECT_FALSE(read->child->child) << "a nil object reads as nil";
    // Two stands for the parent and the child made while decoding. The two records built with
    // make_shared in this test are not in the count.
    EXPECT_EQ(SampleRecord::made(), 2);
}

// Encodes straight under top-level keys, then reads them with getters of other types. Getters fall
// back to zero, false or nil instead of failing, which lets a class read an older or different
// archive field by field.
TEST_F(KeyedArchiverTest, TheCoderReadsMissingAndMistypedFieldsAsNothing) {
    KeyedArchiver archiver;
    archiver.encodeInt32(-5, "int32");
    archiver.encodeInt64(5000000000LL, "wide");
    archiver.encodeObject(Value("text"), "text");
    archiver.encodeDouble(2.75, "real");
    archiver.encodeBool(true, "flag");
    archiver.encodeObject(Value(), "nil");
    // Encoding is finished before encodedData() is read, here and in the tests below.
    ASSERT_TRUE(archiver.finishEncoding());

    KeyedUnarchiver coder(archiver.encodedData());
    ASSERT_FALSE(coder.failed());
    EXPECT_EQ(coder.decodeInt64ForKey("int32"), -5) << "an int32 written reads as an int64 too";
    EXPECT_EQ(coder.decodeIntForKey("int32"), -5);
    EXPECT_EQ(coder.decodeInt64ForKey("wide"), 5000000000LL);
    // 5000000000 is above 2147483647. The getter gives 0 rather than the low 32 bits, which would
    // be 705032704 and look like a real value.
    EXPECT_EQ(coder.decodeInt32ForKey("wide"), 0) << "out of the int32 range";
    // Conversion to an integer drops the fraction: 2.75 gives 2, not 3.
    EXPECT_EQ(coder.decodeIntForKey("real"), 2) << "numbers convert";
    EXPECT_EQ(coder.decodeDoubleForKey("flag"), 1.0);
    EXPECT_TRUE(coder.decodeBoolForKey("flag"));

    // Missing keys.
    EXPECT_FALSE(coder.containsValueForKey("missing"));
    EXPECT_EQ(coder.decodeIntForKey("missing"), 0);
    EXPECT_EQ(coder.decodeInt64ForKey("missing"), 0);
    EXPECT_FALSE(coder.decodeBoolForKey("missing"));
    EXPECT_EQ(coder.decodeFloatForKey("missing"), 0.0f);
    EXPECT_EQ(coder.decodeDoubleForKey("missing"), 0.0);
    EXPECT_TRUE(coder.decodeObjectForKey("missing").isNull());

    // Mistyped keys.
    EXPECT_EQ(coder.decodeIntForKey("text"), 0);
    EXPECT_FALSE(coder.decodeBoolForKey("text"));
    EXPECT_TRUE(coder.decodeObjectForKey("int32").isNull());
    EXPECT_EQ(coder.decodeValueForKey("text"), Value("text"));

    // nil is present, and reads as nil.
    EXPECT_TRUE(coder.containsValueForKey("nil"));
    EXPECT_TRUE(coder.decodeObjectForKey("nil").isNull());
    // Missing, mistyped and out-of-range reads leave the coder usable. Only trouble such as a
    // refused class or a damaged archive is meant to set failed().
    EXPECT_FALSE(coder.failed());
}

TEST_F(KeyedArchiverTest, AnObjectReferencedTwiceIsOneObject) {
    auto shared = sampleRecord();
    // The same record appears twice in the list and once more under its own top-level key, so
    // sharing is tested within one object and across separate encodeObject() calls.
    ArchiveObject list = ArchiveObject::array({shared, Value("between"), shared, ArchiveObject()});
    KeyedArchiver archiver;
    archiver.encodeObject(list, "list");
    archiver.encodeObject(ArchiveObject(shared), "again");
    ASSERT_TRUE(archiver.finishEncoding());

    KeyedUnarchiver coder(archiver.encodedData(), {SampleRecord::kClassName});
    ArchiveObject back = coder.decodeObjectForKey("list");
    // An array holding an object of our own class cannot become a plain Value, so it comes back as
    // an ArchiveObject array whose items are reached through elements().
    ASSERT_EQ(back.kind(), ArchiveObject::Kind::Array);
    std::vector<ArchiveObject> items = back.elements();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_TRUE(items[0].objectAs<SampleRecord>());
    EXPECT_EQ(items[0].object(), items[2].object());
    EXPECT_EQ(items[1].value(), Value("between"));
    EXPECT_TRUE(items[3].isNull()) << "nil in an array is the null object";
    // The coder keeps what it has decoded between calls, so a later key that refers to the same
    // entry gives the same pointer.
    EXPECT_EQ(coder.decodeObjectForKey("again").object(), items[0].object());
    // Three references, one factory call.
    EXPECT_EQ(SampleRecord::made(), 1);

    // An array of values only reads as a Value array.
    KeyedArchiver plain;
    plain.encodeObject(ArchiveObject::array({Value(1), Value("b")}), "list");
    ASSERT_TRUE(plain.finishEncoding());
    KeyedUnarchiver plainCoder(plain.encodedData());
    EXPECT_EQ(plainCoder.decodeValueForKey("list"), Value::array({1, "b"}));
}

TEST_F(KeyedArchiverTest, ClassNamesMapBothWays) {
    auto record = sampleRecord();
    record->child = sampleRecord();

    // One archiver writes its own name; the chain follows the mapping too.
    KeyedArchiver archiver;
    // The written name comes first and the class second. The unarchiver's setClass() below takes
    // them the other way round: the class first, then the name found in the archive.
    archiver.setClassName("LegacyRecord", SampleRecord::kClassName);
    archiver.encodeObject(ArchiveObject(record), "object");
    ASSERT_TRUE(archiver.finishEncoding());
    Value objects = PropertyList::parse(archiver.encodedData())["$objects"];
    bool sawLegacy = false;
    // Walks the whole table, because a class entry may stand anywhere in it. Entries that are not
    // class entries match neither name and pass through.
    for (const Value& entry : objects.items()) {
        if (entry["$classname"] == Value("LegacyRecord")) {
            sawLegacy = true;
            // Only the mapped name changes; SampleBase has no mapping and stays as it is.
            EXPECT_EQ(entry, classEntry({"LegacyRecord", "SampleBase", "NSObject"}));
        }
        EXPECT_NE(entry["$classname"], Value(SampleRecord::kClassName));
    }
    EXPECT_TRUE(sawLegacy);

    // Unknown by that name, unless the unarchiver maps it.
    KeyedUnarchiver unmapped(archiver.encodedData(), {SampleRecord::kClassName});
    // Accepting SampleRecord does not help, because the archive names LegacyRecord and nothing
    // links the two in this unarchiver.
    EXPECT_TRUE(unmapped.decodeObjectForKey("object").isNull());
    EXPECT_TRUE(unmapped.failed());
    KeyedUnarchiver mapped(archiver.encodedData(), {SampleRecord::kClassName});
    // The mapping must be in place before the object is decoded, as the class is resolved at that
    // point.
    mapped.setClass(SampleRecord::kClassName, "LegacyRecord");
    auto read = mapped.decodeObjectForKey("object").objectAs<SampleRecord>();
    ASSERT_TRUE(read) << mapped.error().message;
    EXPECT_TRUE(read->child);

    // The process-wide names hold for every archive after them.
    KeyedArchiver::setGlobalClassName("KitePluginMetadata", SampleRecord::kClassName);
    KeyedUnarchiver::setGlobalClass(SampleRecord::kClassName, "KitePluginMetadata");
    Bytes data = archive(record);
    EXPECT_NE(PropertyList::parse(data)["$objects"].description().find("KitePluginMetadata"),
              std::string::npos);
    EXPECT_TRUE(KeyedUnarchiver::unarchivedObjectOfClasses({SampleRecord::kClassName}, data)
                    .objectAs<SampleRecord>());
    // An empty name takes a mapping away. Both must go, because they are process-wide and would
    // change the class names of archives in tests that run later.
    KeyedArchiver::setGlobalClassName("", SampleRecord::kClassName);
    KeyedUnarchiver::setGlobalClass("", "KitePluginMetadata");
    EXPECT_EQ(KeyedArchiver::globalClassName(SampleRecord::kClassName), "");
}

namespace {

// Names one class for every class it cannot decode, and remembers what it was asked.
class SubstitutingDelegate final : public core::KeyedUnarchiverDelegate {
public:
    explicit SubstitutingDelegate(std::string substitute)
        : m_substitute(std::move(substitute)) {}
    // Returning an empty string means there is no substitute, and the object is then refused.
    std::string
    unarchiverCannotDecodeObjectOfClassName(KeyedUnarchiver&, const std::string& className,
                                            const std::vector<std::string>& originalClasses) override {
        asked.push_back(className);
        chains.push_back(originalClasses);
        return m_substitute;
    }
    // Both lists grow by one per call, so the same index in each belongs to the same question.
    std::vector<std::string> asked;
    std::vector<std::vector<std::string>> chains;

private:
    std::string m_substitute;
};

// A record of a class this application does not know, as another application writes it.
Bytes foreignRecord() {
    // Table: 1 is the record, 2 its class entry, 3 the title. The count is stored inline while the
    // title is a reference, and both keys are ones SampleRecord reads, so a substitute can decode
    // them.
    return handMade(Value::dictionary({{"object", ref(1)}}),
                    {"$null", Value::dictionary({{"count", 3}, {"title", ref(3)}, {"$class", ref(2)}}),
                     classEntry({"ForeignRecord", "SampleRecord", "NSObject"}), "foreign"});
}

} // namespace

TEST_F(KeyedArchiverTest, TheDelegateNamesASubstituteThatMustBeAccepted) {
    struct Case {
        const char* name;
        std::string substitute; // empty: no delegate answer
        std::vector<std::string> accepted;
        bool decodes;
    };
    // A substitute has to be both registered and accepted. Case three is registered but not
    // accepted, case four accepted but not registered, and the last has an empty accepted list.
    // The first case also shows that a superclass is no fallback: SampleRecord is in the foreign
    // class's chain and is accepted, yet without an answer from the delegate the object is
    // refused.
    const Case cases[] = {
        {"no substitute", "", {SampleRecord::kClassName}, false},
        {"an accepted substitute", SampleRecord::kClassName, {SampleRecord::kClassName}, true},
        {"a registered class that is not accepted",
         OtherRecord::kClassName,
         {SampleRecord::kClassName},
         false},
        {"a class that does not exist", "Nowhere", {"Nowhere"}, false},
        {"a substitute not accepted by this unarchive", SampleRecord::kClassName, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp() runs once per test, not once per case, so the count is cleared here as well.
        SampleRecord::made() = 0;
        // The local pointer keeps the delegate alive during the decode; the coder does not own it,
        // as the orphan case at the end shows.
        auto delegate = std::make_shared<SubstitutingDelegate>(c.substitute);
        KeyedUnarchiver coder(foreignRecord(), c.accepted);
        coder.setDelegate(delegate);
        ArchiveObject read = coder.decodeObjectForKey("object");
        // The question carries the name found in the archive, and it is asked once per object
        // here, even when the answer turns out to be unusable.
        EXPECT_EQ(delegate->asked, std::vector<std::string>{"ForeignRecord"});
        ASSERT_EQ(delegate->chains.size(), 1u);
        EXPECT_EQ(delegate->chains[0],
                  (std::vector<std::string>{"ForeignRecord", "SampleRecord", "NSObject"}));
        if (c.decodes) {
            auto record = read.objectAs<SampleRecord>();
            ASSERT_TRUE(record) << coder.error().message;
            EXPECT_EQ(record->count, 3);
            EXPECT_EQ(record->title, Value("foreign"));
        } else {
            EXPECT_TRUE(read.isNull());
            EXPECT_TRUE(coder.failed());
            EXPECT_EQ(coder.error().code, KeyedUnarchiver::kReadCorruptError);
            EXPECT_NE(coder.error().message.find("ForeignRecord"), std::string::npos)
                << coder.error().message;
            EXPECT_EQ(SampleRecord::made(), 0) << "nothing is made";
        }
    }

    // A value class is a substitute every unarchive accepts.
    auto delegate = std::make_shared<SubstitutingDelegate>("NSNull");
    KeyedUnarchiver coder(foreignRecord());
    coder.setDelegate(delegate);
    // The result is null either way, so failed() is what separates an object replaced by NSNull
    // from a refused one.
    EXPECT_TRUE(coder.decodeObjectForKey("object").isNull());
    EXPECT_FALSE(coder.failed());

    // A delegate that is gone is not asked.
    KeyedUnarchiver orphan(foreignRecord(), {SampleRecord::kClassName});
    // The temporary shared_ptr is the only owner, so the delegate is destroyed at the end of this
    // statement. Had it lived, its answer would have decoded the record, as in the second case
    // above.
    orphan.setDelegate(std::make_shared<SubstitutingDelegate>(SampleRecord::kClassName));
    EXPECT_TRUE(orphan.decodeObjectForKey("object").isNull());
    EXPECT_TRUE(orphan.failed());
}

TEST_F(KeyedArchiverTest, DamagedAndHostileArchivesAreRefused) {
    Bytes good = archive(Value::dictionary({{"k", Value::array({1, 2, "three"})}}));
    Value cls = classEntry({"NSMutableArray", "NSArray", "NSObject"});
    // Builds a chain of arrays, each holding the next. Level i lands at index i + 2, after "$null"
    // and the class entry, so size() + 1 is the index of the following level. With two levels,
    // entry 2 holds ref(3) and entry 3 is empty.
    auto nestedArrays = [&](std::size_t levels) {
        std::vector<Value> objects{"$null", cls};
        for (std::size_t i = 0; i < levels; ++i) {
            Value members = i + 1 < levels ? Value::array({ref(objects.size() + 1)}) : Value::array();
            objects.push_back(Value::dictionary({{"NS.objects", members}, {"$class", ref(1)}}));
        }
        return handMade(Value::dictionary({{"root", ref(2)}}), objects);
    };
    // With "$null" in front this makes kMaxObjects + 1 entries, one too many. The root used with
    // it is a plain 1, so nothing but the number of entries can cause the refusal.
    Value many = Value::array({"$null"});
    for (std::size_t i = 0; i < KeyedUnarchiver::kMaxObjects; ++i)
        many.append(1);

    struct Case {
        const char* name;
        std::string reason; // in the error's message
        Bytes data;
    };
    // Each archive is meant to be sound up to one defect, so that the reason found in the message
    // proves which check refused it. The groups are: bytes that are no keyed archive, bad
    // references and class entries, loops and limits, dictionaries whose keys are wrong, and class
    // names that are not accepted or very long. In the loop case entry 2 holds ref(3) and entry 3
    // holds ref(2).
    const Case cases[] = {
        {"no bytes", "it is empty", Bytes()},
        {"truncated bytes", "not a property list",
         Bytes(good.begin(), good.begin() + static_cast<long>(good.size() / 2))},
        {"an XML property list that is no archive", "no keyed archive",
         PropertyList::serialize(Value::dictionary({{"root", 1}}), PropertyList::Format::Xml).value()},
        {"another archiver", "no keyed archive",
         PropertyList::serialize(Value::dictionary({{"$archiver", "Other"}, {"$version", 100000}}),
                                 PropertyList::Format::Binary)
             .value()},
        {"a reference out of range", "outside", handMade(Value::dictionary({{"root", ref(9)}}), {"$null"})},
        {"a class entry without $classes", "has no \"$classes\"",
         handMade(Value::dictionary({{"root", ref(1)}}),
                  {"$null", Value::dictionary({{"NS.objects", Value::array()}, {"$class", ref(2)}}),
                   Value::dictionary({{"$classname", "NSArray"}})})},
        {"a class reference to a string", "no \"$classname\"",
         handMade(
             Value::dictionary({{"root", ref(1)}}),
             {"$null", Value::dictionary({{"NS.objects", Value::array()}, {"$class", ref(2)}}), "NSArray"})},
        {"an object without a class", "has no class",
         handMade(Value::dictionary({{"root", ref(1)}}), {"$null", Value::dictionary({{"NS.objects", 1}})})},
        {"a reference loop", "loop",
         handMade(Value::dictionary({{"root", ref(2)}}),
                  {"$null", cls,
                   Value::dictionary({{"NS.objects", Value::array({ref(3)})}, {"$class", ref(1)}}),
                   Value::dictionary({{"NS.objects", Value::array({ref(2)})}, {"$class", ref(1)}})})},
        {"513 levels", "nested more than 512", nestedArrays(KeyedUnarchiver::kMaxNestingDepth + 1)},
        {"more than 100,000 objects", "more than 100000 objects",
         PropertyList::serialize(Value::dictionary({{"$version", 100000},
                                                    {"$archiver", "NSKeyedArchiver"},
                                                    {"$top", Value::dictionary({{"root", ref(1)}})},
                                                    {"$objects", many}}),
                                 PropertyList::Format::Binary)
             .value()},
        {"a dictionary key that is no text", "key is no text",
         handMade(Value::dictionary({{"root", ref(1)}}),
                  {"$null",
                   Value::dictionary({{"NS.keys", Value::array({ref(3)})},
                                      {"NS.objects", Value::array({ref(3)})},
                                      {"$class", ref(2)}}),
                   classEntry({"NSDictionary", "NSObject"}), 5})},
        {"keys and objects that do not pair up", "do not pair up",
         handMade(
             Value::dictionary({{"root", ref(1)}}),
             {"$null",
              Value::dictionary(
                  {{"NS.keys", Value::array({ref(3)})}, {"NS.objects", Value::array()}, {"$class", ref(2)}}),
              classEntry({"NSDictionary", "NSObject"}), "k"})},
        {"a class of our own not accepted", "SampleRecord, which is not accepted", archive(sampleRecord())},
        // A name of the archive's own choosing is quoted by its start only.
        {"a class named by 100 KiB", "of class " + std::string(64, 'C') + "…, which is not accepted",
         handMade(Value::dictionary({{"root", ref(1)}}),
                  {"$null", Value::dictionary({{"NS.objects", Value::array()}, {"$class", ref(2)}}),
                   classEntry({std::string(100 * 1024, 'C'), "NSObject"})})},
        {"a class entry of 100 KiB without $classes", "entry of " + std::string(64, 'C') + "… has no",
         handMade(Value::dictionary({{"root", ref(1)}}),
                  {"$null", Value::dictionary({{"NS.objects", Value::array()}, {"$class", ref(2)}}),
                   Value::dictionary({{"$classname", std::string(100 * 1024, 'C')}})})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Error error;
        Value read = KeyedUnarchiver::unarchiveObjectWithData(c.data, &error);
        EXPECT_TRUE(read.isNull());
        EXPECT_EQ(error.domain, "NSCocoaErrorDomain");
        EXPECT_EQ(error.code, KeyedUnarchiver::kReadCorruptError);
        EXPECT_NE(error.message.find(c.reason), std::string::npos) << error.message;
        // Class names come from the archive, and two cases use one of 102,400 bytes. Quoting 64
        // characters of it keeps the message short enough to log.
        EXPECT_LT(error.message.size(), 512u);
    }
    // One case holds a genuine SampleRecord, so this shows that a class is refused before its
    // factory runs.
    EXPECT_EQ(SampleRecord::made(), 0);

    // The limit itself is fine.
    Error error;
    // 512 levels decode and 513 are refused, which fixes the boundary from both sides.
    EXPECT_TRUE(
        KeyedUnarchiver::unarchiveObjectWithData(nestedArrays(KeyedUnarchiver::kMaxNestingDepth), &error)
            .isArray())
        << error.message;
}

TEST_F(KeyedArchiverTest, AnArchiveStandingForMoreThanAMillionValuesIsRefusedCheaply) {
    // Forty arrays, each holding the next one twice: about a kilobyte that
    // stands for 2^40 values once anything walks it as a tree.
    Value cls = classEntry({"NSArray", "NSObject"});
    // Like nestedArrays, but each level names the next one twice, doubling the values at each step
    // while the table grows by one entry. With 40 levels the arrays take entries 2 to 41, and the
    // last one points at the leaf in entry 42.
    auto doublyShared = [&](std::size_t levels) {
        std::vector<Value> objects{"$null", cls};
        for (std::size_t i = 0; i < levels; ++i) {
            const std::uint64_t next = objects.size() + 1;
            objects.push_back(Value::dictionary(
                {{"NS.objects", Value::array({ref(next), ref(next)})}, {"$class", ref(1)}}));
        }
        objects.push_back("leaf");
        return handMade(Value::dictionary({{"root", ref(2)}}), objects);
    };
    const Bytes hostile = doublyShared(40);
    // Reset only after the archive is built, so that building it does not count towards the growth
    // measured for decoding.
    support::HeapPeak::reset();
    Error error;
    Value read = KeyedUnarchiver::unarchiveObjectWithData(hostile, &error);
    const std::int64_t growth = support::HeapPeak::growth();
    EXPECT_TRUE(read.isNull());
    EXPECT_EQ(error.code, KeyedUnarchiver::kReadCorruptError);
    EXPECT_NE(error.message.find("more than 1000000 values"), std::string::npos) << error.message;
    if (support::HeapPeak::available()) {
        // The refusal has to come from counting, not from expanding the tree first: 1 MiB would
        // not hold even a million values of two bytes.
        EXPECT_LT(growth, 1 << 20);
    }
    std::printf("[ figures ] %zu-byte archive refused, heap growth %lld bytes\n", hostile.size(),
                static_cast<long long>(growth));

    // Eighteen levels stand for 2^19 values: within the budget, and the
    // shared arrays read back as one array each.
    Value fine = KeyedUnarchiver::unarchiveObjectWithData(doublyShared(18), &error);
    ASSERT_TRUE(fine.isArray()) << error.message;
    EXPECT_EQ(fine.size(), 2u);
}

TEST_F(KeyedArchiverTest, AnArchiveStandingForMoreThanSixteenMebibytesOfStringsOrDataIsRefused) {
    // One string (or data) of 100 KiB named 10,000 times by one array: about
    // 110 KB that stands for a gigabyte once anything writes it out.
    Value cls = classEntry({"NSArray", "NSObject"});
    // Table: 1 is the class entry, 2 the array, 3 the shared string or data, which is stored once
    // however often the array names it.
    auto naming = [&](Value shared, std::size_t times) {
        Value objects = Value::array();
        for (std::size_t i = 0; i < times; ++i)
            objects.append(ref(3));
        return handMade(Value::dictionary({{"root", ref(2)}}),
                        {"$null", cls, Value::dictionary({{"NS.objects", objects}, {"$class", ref(1)}}),
                         std::move(shared)});
    };
    const std::string text(100 * 1024, 'x');
    const Bytes bytes(100 * 1024, 0x5a);
    for (const Value& shared : {Value(text), Value(bytes)}) {
        SCOPED_TRACE(shared.isString() ? "a string" : "data");
        // 10,000 × 102,400 bytes is 1,024,000,000, far over the 16,777,216 allowed. The number of
        // values stays well below a million, so only the byte budget can refuse this archive.
        const Bytes hostile = naming(shared, 10000);
        Error error;
        Value read = KeyedUnarchiver::unarchiveObjectWithData(hostile, &error);
        EXPECT_TRUE(read.isNull());
        EXPECT_EQ(error.domain, KeyedUnarchiver::kErrorDomain);
        EXPECT_EQ(error.code, KeyedUnarchiver::kReadCorruptError);
        EXPECT_NE(error.message.find("more than 16777216 bytes"), std::string::npos) << error.message;
        std::printf("[ figures ] %zu-byte archive naming 100 KiB 10,000 times: refused\n", hostile.size());

        // 160 names (16,000 KiB) are within the budget and read back.
        Value fine = KeyedUnarchiver::unarchiveObjectWithData(naming(shared, 160), &error);
        ASSERT_TRUE(fine.isArray()) << error.message;
        EXPECT_EQ(fine.size(), 160u);
    }
}

TEST_F(KeyedArchiverTest, ReadsTheImmutableAndObjectFormsOfValues) {
    // Other archivers write immutable class names, strings and data as
    // objects, and times as integers.
    Bytes data = handMade(
        Value::dictionary({{"root", ref(1)}}),
        {"$null",
         Value::dictionary({{"NS.keys", Value::array({ref(2), ref(4), ref(6)})},
                            {"NS.objects", Value::array({ref(3), ref(5), ref(7)})},
                            {"$class", ref(8)}}),
         "text", Value::dictionary({{"NS.string", "可变"}, {"$class", ref(9)}}), "data",
         Value::dictionary({{"NS.data", Value(Bytes{1, 2})}, {"$class", ref(10)}}), "date",
         Value::dictionary({{"NS.time", 60}, {"$class", ref(11)}}), classEntry({"NSDictionary", "NSObject"}),
         classEntry({"NSMutableString", "NSString", "NSObject"}),
         classEntry({"NSMutableData", "NSData", "NSObject"}), classEntry({"NSDate", "NSObject"})});
    Error error;
    Value read = KeyedUnarchiver::unarchiveObjectWithData(data, &error);
    // The wrapper objects vanish on reading: each becomes the same plain Value that an inline
    // string or data would give, and the integer time 60 becomes a date one minute into 2001.
    EXPECT_EQ(read, Value::dictionary({{"text", "可变"},
                                       {"data", Value(Bytes{1, 2})},
                                       {"date", Value(Date(kArchiverEpoch2001 + 60))}}))
        << error.message;
}
