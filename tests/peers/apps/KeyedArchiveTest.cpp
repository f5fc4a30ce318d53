// The peer applications' archive code and the platform's archiver check each
// other: each reads what the other writes.
#include "apps/KeyedArchive.h"
#include "apps/PropertyListCodec.h"
#include "core/KeyedArchiver.h"
#include "core/KeyedUnarchiver.h"
#include "core/PropertyList.h"
#include "platform/core/ArchiveTestRecord.h"

#include <gtest/gtest.h>

#include <cstdio>

using apps::KeyedArchive;
using archivetest::SampleRecord;
using core::ArchiveObject;
using core::Bytes;
using core::Date;
using core::Error;
using core::KeyedArchiver;
using core::KeyedUnarchiver;
using core::Value;

namespace {

constexpr double k2001 = 978307200.0;

// A message dictionary as the messenger app's interface hands it over.
Value message() {
    Value list = Value::array({1, Value(), "二", Value(Date(k2001 + 0.75))});
    Value made = Value::dictionary({
        {"__class", "RBSendMessageToRobinRequest"},
        {"text", "分享 青禾之舍 😀"},
        {"thumb", Value(Bytes{0x89, 'P', 'N', 'G'})},
        {"statusCode", -99},
        {"ratio", 0.125},
        {"yes", true},
        {"list", list},
        {"again", list},
        {"empty", Value::dictionary()},
    });
    made.setEntry("nothing", Value());
    return made;
}

} // namespace

TEST(PeerKeyedArchiveTest, ThePlatformReadsWhatThePeerWrites) {
    std::string reason;
    std::optional<Bytes> data = KeyedArchive::writeRoot(message(), &reason);
    ASSERT_TRUE(data) << reason;
    Error error;
    Value read = KeyedUnarchiver::unarchiveObjectWithData(*data, &error);
    EXPECT_EQ(read, message()) << error.message;
    EXPECT_TRUE(read.contains("nothing"));
    EXPECT_TRUE(read["list"].isSameObject(read["again"])) << "the peer writes a shared array once";

    // An object of a class of ours, with its fields inline or by reference.
    SampleRecord::registerClass();
    Value child = KeyedArchive::object({"SampleRecord", "SampleBase"},
                                       Value::dictionary({{"count", 2}, {"title", "child"}}));
    Value record = KeyedArchive::object({"SampleRecord", "SampleBase"},
                                        Value::dictionary({{"count", -7},
                                                           {"small", -3},
                                                           {"large", 1LL << 40},
                                                           {"flag", true},
                                                           {"ratio", 1.5},
                                                           {"precise", 0.1},
                                                           {"title", "上海"},
                                                           {"info", Value::dictionary({{"stars", 5}})},
                                                           {"child", child}}));
    data = KeyedArchive::write(Value::dictionary({{"object", record}}), &reason);
    ASSERT_TRUE(data) << reason;
    KeyedUnarchiver coder(*data, {SampleRecord::kClassName});
    auto sample = coder.decodeObjectForKey("object").objectAs<SampleRecord>();
    ASSERT_TRUE(sample) << coder.error().message;
    EXPECT_EQ(sample->count, -7);
    EXPECT_EQ(sample->small, -3);
    EXPECT_EQ(sample->large, 1LL << 40);
    EXPECT_TRUE(sample->flag);
    EXPECT_EQ(sample->ratio, 1.5f);
    EXPECT_EQ(sample->precise, 0.1);
    EXPECT_EQ(sample->title, Value("上海"));
    EXPECT_EQ(sample->info, Value::dictionary({{"stars", 5}}));
    ASSERT_TRUE(sample->child);
    EXPECT_EQ(sample->child->count, 2);
    EXPECT_EQ(sample->child->title, Value("child"));
}

TEST(PeerKeyedArchiveTest, ThePeerReadsWhatThePlatformWrites) {
    std::optional<Bytes> data = KeyedArchiver::archivedDataWithRootObject(message());
    ASSERT_TRUE(data);
    std::string reason;
    Value read = KeyedArchive::readRoot(*data, &reason);
    EXPECT_EQ(read, message()) << reason;
    EXPECT_TRUE(read["list"].isSameObject(read["again"]));

    auto record = std::make_shared<SampleRecord>();
    record->count = 12;
    record->large = -(1LL << 50);
    record->flag = true;
    record->ratio = 0.5f;
    record->title = "标题";
    record->info = Value::array({"a"});
    KeyedArchiver archiver;
    archiver.setClassName("LegacyRecord", SampleRecord::kClassName);
    archiver.encodeObject(ArchiveObject(record), "object");
    archiver.encodeInt(3, "ApiVersion");
    ASSERT_TRUE(archiver.finishEncoding());

    Value top = KeyedArchive::read(archiver.encodedData(), &reason);
    ASSERT_TRUE(top.isDictionary()) << reason;
    EXPECT_EQ(top["ApiVersion"], Value(3)) << "a top-level scalar sits inline";
    const Value& object = top["object"];
    EXPECT_EQ(KeyedArchive::className(object), "LegacyRecord");
    EXPECT_EQ(object[KeyedArchive::kClassesKey], Value::array({"LegacyRecord", "SampleBase", "NSObject"}));
    EXPECT_EQ(object["count"], Value(12));
    EXPECT_EQ(object["large"], Value(-(1LL << 50)));
    EXPECT_EQ(object["flag"], Value(true));
    EXPECT_TRUE(object["flag"].isBool());
    EXPECT_EQ(object["ratio"], Value(0.5));
    EXPECT_EQ(object["title"], Value("标题"));
    EXPECT_EQ(object["info"], Value::array({"a"}));
    EXPECT_TRUE(object.contains("child") && object["child"].isNull()) << "nil is the nil reference";
}

TEST(PeerKeyedArchiveTest, ThePeerRefusesWhatItCannotRead) {
    auto ref = [](long long uid) { return Value::dictionary({{"CF$UID", uid}}); };
    auto archive = [](Value top, Value objects) {
        return core::PropertyList::serialize(Value::dictionary({{"$version", 100000},
                                                                {"$archiver", "NSKeyedArchiver"},
                                                                {"$top", std::move(top)},
                                                                {"$objects", std::move(objects)}}),
                                             core::PropertyList::Format::Binary)
            .value();
    };
    Value arrayClass =
        Value::dictionary({{"$classname", "NSArray"}, {"$classes", Value::array({"NSArray", "NSObject"})}});
    const std::pair<const char*, Bytes> cases[] = {
        {"garbage", Bytes{'b', 'p', 'l', 'i', 's', 't', '0', '0', 1, 2, 3}},
        {"no archive",
         core::PropertyList::serialize(Value::array({1}), core::PropertyList::Format::Xml).value()},
        {"out of range", archive(Value::dictionary({{"root", ref(5)}}), Value::array({"$null"}))},
        // Written back, the object would be of another class (found by fuzzing).
        {"a chain that does not begin with its class's name",
         archive(Value::dictionary({{"root", ref(1)}}),
                 Value::array({"$null", Value::dictionary({{"$class", ref(2)}}),
                               Value::dictionary({{"$classname", "HeronApiReq"},
                                                  {"$classes", Value::array({"", "NSObject"})}})}))},
        {"a loop", archive(Value::dictionary({{"root", ref(1)}}),
                           Value::array({"$null",
                                         Value::dictionary(
                                             {{"NS.objects", Value::array({ref(1)})}, {"$class", ref(2)}}),
                                         arrayClass}))},
    };
    for (const auto& [name, data] : cases) {
        std::string reason;
        EXPECT_TRUE(KeyedArchive::read(data, &reason).isNull()) << name;
        EXPECT_FALSE(reason.empty()) << name;
    }

    // Text that is not UTF-8 is not written, nor a class name holding NUL
    // (it was written cut short, as another class).
    for (const Value& unwritable :
         {Value(std::string("\xc3")), KeyedArchive::object({std::string("Heron\0Req", 9)})}) {
        std::string reason;
        EXPECT_FALSE(KeyedArchive::writeRoot(unwritable, &reason));
        EXPECT_FALSE(reason.empty());
    }
}

namespace {

// An object whose fields each reference the one below, `fanOut` times,
// `levels` deep: a few hundred bytes that stand for about fanOut^levels values.
Value sharedLevels(int levels, int fanOut, const std::string& leaf = "leaf") {
    Value below = Value(leaf);
    for (int level = 0; level < levels; ++level) {
        Value fields = Value::dictionary();
        for (int i = 0; i < fanOut; ++i)
            fields.setEntry("f" + std::to_string(i), below);
        below = KeyedArchive::object({"SharedNode"}, fields);
    }
    return below;
}

} // namespace

// Objects that reference shared objects many times stand for far more than
// their bytes: the reader counts what it reads as a tree, as the client's
// unarchiver does, and refuses past the bound with its reason (a reader that
// walked the result, the launcher's `boards`, took seconds and hundreds of
// megabytes on an item of 800 bytes).
TEST(PeerKeyedArchiveTest, ThePeerCountsSharedReferencesAsATreeAndRefusesPastItsBound) {
    const std::string pastValues =
        "it stands for more than 1000000 values (an object referenced many times counts each time)";
    // Counted in bytes too: 2^18 references of a 4 KiB text (4,700 bytes) stood for a gigabyte, and
    // `peer robin registered` printed all of it (217 s, 5.1 GB).
    const std::string pastBytes =
        "it stands for more than 16777216 bytes of text and data (an object referenced "
        "many times counts each time)";
    struct Case {
        const char* name;
        int levels;
        int fanOut;
        std::size_t leafBytes;
        std::string refusal; // "" when read
    };
    const Case cases[] = {
        {"3^11, within the bound", 11, 3, 4, ""},
        {"2^17, within the bound", 17, 2, 4, ""},
        {"2^18, past it (each object's class chain counts too)", 18, 2, 4, pastValues},
        {"2^19, past it", 19, 2, 4, pastValues},
        {"4^20, far past it", 20, 4, 4, pastValues},
        {"2^11 over 4 KiB, within the bytes", 11, 2, 4096, ""},
        {"2^18 over 4 KiB, past them", 18, 2, 4096, pastBytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Bytes> bytes =
            KeyedArchive::writeRoot(sharedLevels(c.levels, c.fanOut, std::string(c.leafBytes, 'l')));
        ASSERT_TRUE(bytes);
        EXPECT_LT(bytes->size(), 2000u + c.leafBytes);
        std::string reason;
        const Value root = KeyedArchive::readRoot(*bytes, &reason);
        if (c.refusal.empty()) {
            EXPECT_EQ(KeyedArchive::className(root), "SharedNode") << reason;
            EXPECT_TRUE(reason.empty()) << reason;
        } else {
            EXPECT_TRUE(root.isNull());
            EXPECT_EQ(reason, c.refusal);
        }
        std::printf("[ figures ] %s: %zu bytes\n", c.name, bytes->size());
    }
}

// A string holding NUL, in a plain list or an archive another app left on a
// board (a UTF-16 string, as python's plistlib writes "é\0b"): the library's
// reader of a string stopped the whole process (the launcher's `boards`) on
// its check that the string's length is its C length. The peers read the
// string whole.
TEST(PeerKeyedArchiveTest, AStringHoldingNulIsReadWhole) {
    const std::string text("\xc3\xa9\0b", 4);
    // {"k": "é\0b"}
    const Bytes list = {0x62, 0x70, 0x6c, 0x69, 0x73, 0x74, 0x30, 0x30, 0xd1, 0x01, 0x02, 0x51, 0x6b, 0x63,
                        0x00, 0xe9, 0x00, 0x00, 0x00, 0x62, 0x08, 0x0b, 0x0d, 0x00, 0x00, 0x00, 0x00, 0x00,
                        0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,
                        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x14};
    EXPECT_EQ(apps::PropertyListCodec::read(list)["k"].asString(), text);
    // An archive whose root is that string.
    const Bytes archive = {
        0x62, 0x70, 0x6c, 0x69, 0x73, 0x74, 0x30, 0x30, 0xd4, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x09,
        0x0c, 0x59, 0x24, 0x61, 0x72, 0x63, 0x68, 0x69, 0x76, 0x65, 0x72, 0x58, 0x24, 0x6f, 0x62, 0x6a,
        0x65, 0x63, 0x74, 0x73, 0x54, 0x24, 0x74, 0x6f, 0x70, 0x58, 0x24, 0x76, 0x65, 0x72, 0x73, 0x69,
        0x6f, 0x6e, 0x5f, 0x10, 0x0f, 0x4e, 0x53, 0x4b, 0x65, 0x79, 0x65, 0x64, 0x41, 0x72, 0x63, 0x68,
        0x69, 0x76, 0x65, 0x72, 0xa2, 0x07, 0x08, 0x55, 0x24, 0x6e, 0x75, 0x6c, 0x6c, 0x63, 0x00, 0xe9,
        0x00, 0x00, 0x00, 0x62, 0xd1, 0x0a, 0x0b, 0x54, 0x72, 0x6f, 0x6f, 0x74, 0x80, 0x01, 0x12, 0x00,
        0x01, 0x86, 0xa0, 0x08, 0x11, 0x1b, 0x24, 0x29, 0x32, 0x44, 0x47, 0x4d, 0x54, 0x57, 0x5c, 0x5e,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0d,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x63};
    std::string reason;
    EXPECT_EQ(KeyedArchive::readRoot(archive, &reason).asString(), text) << reason;
}
