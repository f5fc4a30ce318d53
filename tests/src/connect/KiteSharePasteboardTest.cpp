/*
 * Stores share data on named pasteboards through KiteApiDatastore and checks what comes back, from
 * plugin records and messages to large data and ad items. KitePasteboardMgr, which hands out
 * boards by name, and KiteDataArray, the list of archived elements, are also tested on their own.
 * The registration board is read a second time by a Python program, so the archive layout is
 * checked without the project's own unarchiver. The fixture empties the boards and resets the
 * singletons before each test, but inside a test later expectations build on earlier writes, so
 * the statements can't be reordered freely.
 */
#include "KiteShareTestSupport.h"

#include "connect/KiteApiAdItem.h"
#include "connect/KiteApiMessage.h"
#include "connect/KiteApiTextObject.h"
#include "connect/KiteArrayPasteboard.h"
#include "connect/KiteDataArray.h"
#include "connect/KiteObjectPasteboard.h"
#include "connect/KitePluginMetadata.h"
#include "core/CodingRegistry.h"
#include "core/KeyedArchiver.h"
#include "core/KeyedUnarchiver.h"
#include "device/Pasteboard.h"

namespace lirvo::testing {
namespace {

using KiteSharePasteboardTest = KiteShareTest;

// The icon is 12 bytes long, which is the 12 that both the Python output and the description's
// iconsize line expect. ApiVersion is left at its default, and the description shows that default
// as 1.
std::shared_ptr<KitePluginMetadata> record(const std::string& bundle, const std::string& scheme) {
    auto metadata = std::make_shared<KitePluginMetadata>();
    metadata->bundleIdentifier = bundle;
    metadata->scheme = scheme;
    metadata->displayName = "Lirvo";
    metadata->version = "3.1";
    metadata->iconFiles["icon.png"] = core::Bytes(12, 7);
    return metadata;
}

// An absent board and a board without this type both give empty bytes. The Python reader can't
// parse those, so python() then returns "unreadable" and the comparison fails with a readable
// message instead of a crash.
core::Bytes registrationBoard() {
    auto board = device::Pasteboard::pasteboardWithName(KiteApiDatastore::kRegisterBoard, false);
    return board ? board->dataForPasteboardType(KiteApiDatastore::kRegisterBoard).value_or(core::Bytes{})
                 : core::Bytes{};
}

TEST_F(KiteSharePasteboardTest, RegisteringOneBundleTwiceLeavesTheSecondRecord) {
    auto& store = KiteApiDatastore::instance();
    // A null record is refused with -1 and leaves nothing behind, as the count of two further down
    // confirms.
    EXPECT_EQ(store.registerWithMetadata(nullptr), -1);
    EXPECT_EQ(store.registerWithMetadata(record("com.other.app", "other1")), 0);
    EXPECT_EQ(store.registerWithMetadata(record("com.lirvo.client", "first")), 0);
    // This has the same bundle identifier as the record before it, so it takes that record's
    // place: three successful calls leave two records, and the one at index 1 carries "second".
    // Records are matched by bundle, not by scheme.
    EXPECT_EQ(store.registerWithMetadata(record("com.lirvo.client", "second")), 0);
    auto records = store.registeredPlugins();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1]->scheme, "second");
    EXPECT_TRUE(
        device::Pasteboard::pasteboardWithName(KiteApiDatastore::kRegisterBoard, false)->isPersistent());

    // Archives are nested here. The outer root is a KiteDataArray whose elements are byte blobs,
    // and each blob is a keyed archive of its own, which is why root() is called again inside the
    // loop. Every record prints as class:bundle:scheme:icon length, so a change to the encoded key
    // names or to the nesting breaks this test.
    std::string program = std::string(kArchiveReader) +
                          "o, arr = root(open(sys.argv[1],'rb').read())\n"
                          "out = [cls(o, arr)]\n"
                          "for u in ref(o, arr['array'])['NS.objects']:\n"
                          "    io, r = root(ref(o, u))\n"
                          "    icons = ref(io, r['iconFiles'])\n"
                          "    out.append('%s:%s:%s:%d' % (cls(io, r), ref(io, r['bundleIdentifier']),"
                          " ref(io, r['scheme']), len(ref(io, icons['NS.objects'][0]))))\n"
                          "print(' '.join(out))\n";
    EXPECT_EQ(python(program, registrationBoard()),
              "KiteDataArray KitePluginMetadata:com.other.app:other1:12 "
              "KitePluginMetadata:com.lirvo.client:second:12");
}

TEST_F(KiteSharePasteboardTest, MetadataOfVersionZeroReadsBackEmptyAndDescribesItself) {
    auto metadata = record("com.lirvo.client", "heron1");
    EXPECT_EQ(metadata->description(), "ApiVersion: 1\nscheme: heron1\ndisplayName: Lirvo\nbundleIdentifier: "
                                       "com.lirvo.client\nversion: 3.1\niconFiles:\n{\niconname: icon.png\n"
                                       "iconsize: 12\n}");
    // With version 0 the round trip still yields an object, but its fields come back unset, though
    // the record was full when it was archived. The version therefore decides whether the other
    // fields survive.
    metadata->ApiVersion = 0;
    auto back = core::KeyedUnarchiver::unarchivedObjectOfClasses(
                    {KitePluginMetadata::kClassName},
                    *core::KeyedArchiver::archivedDataWithRootObject(core::ArchiveObject(metadata)))
                    .objectAs<KitePluginMetadata>();
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->scheme);
    EXPECT_FALSE(back->bundleIdentifier);
    EXPECT_FALSE(back->version);
    EXPECT_TRUE(back->iconFiles.empty());
}

TEST_F(KiteSharePasteboardTest, ManagerKeepsOneKindPerName) {
    auto& mgr = KitePasteboardMgr::instance();
    EXPECT_FALSE(mgr.getObjectPasteboardByName(""));
    auto object = mgr.getObjectPasteboardByName("com.heron.test.board");
    ASSERT_TRUE(object);
    // The second lookup must return the same object, not just an equal one. Once a name belongs to
    // an object board, asking for it as an array board gives null.
    EXPECT_EQ(mgr.getObjectPasteboardByName("com.heron.test.board"), object);
    EXPECT_FALSE(mgr.getArrayPasteboardByName("com.heron.test.board"));
}

TEST_F(KiteSharePasteboardTest, DataArrayIndexesAndUnreadableElements) {
    auto item = std::make_shared<KiteApiAdItem>();
    item->title = "ad";
    auto array = KiteDataArray::arrayWithObjectArray({core::ArchiveObject(item)});
    // The array holds one element, so 0 is the only valid index; 1 is the first past the end.
    // Refused calls return false and leave the array as it was, and an empty archive object is
    // refused as a replacement too.
    EXPECT_FALSE(array->removeObjectAtIndex(1));
    EXPECT_FALSE(array->removeObjectAtIndex(-1));
    EXPECT_FALSE(array->replaceObjectAtIndex(0, core::ArchiveObject()));
    EXPECT_EQ(array->count(), 1u);
    // A plain value is an element like any other.
    array->addObject(core::ArchiveObject(core::Value("plain text")));
    auto objects = array->objectArray();
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0].objectAs<KiteApiAdItem>()->title, "ad");
    EXPECT_EQ(objects[1].value().asString(), "plain text");
    // Removing the ad leaves the plain text as the only element.
    EXPECT_TRUE(array->removeObjectAtIndex(0));
    EXPECT_EQ(array->count(), 1u);
}

// A board written by someone else with a class outside the Kite share's
// classes, or with damaged bytes, reads as nothing.
class Stranger final : public core::Coding {
public:
    // This name goes into the archive and has to match the one registered in the test below.
    std::vector<std::string> classChain() const override { return {"KiteStranger"}; }
    void encodeWithCoder(core::KeyedArchiver& coder) const override { coder.encodeInt(1, "x"); }
};

TEST_F(KiteSharePasteboardTest, BoardsDecodeOnlyTheirOwnClasses) {
    // Registering the class makes it known to the unarchiver. The refusal below then comes from
    // the message board's own list of accepted classes and not from an unknown name.
    core::CodingRegistry::registerClass(
        "KiteStranger",
        [](core::KeyedUnarchiver&) -> std::shared_ptr<core::Coding> { return std::make_shared<Stranger>(); });
    auto board = device::Pasteboard::pasteboardWithName(KiteApiDatastore::kApiMessageBoard, true);
    board->setData(
        *core::KeyedArchiver::archivedDataWithRootObject(core::ArchiveObject(std::make_shared<Stranger>())),
        KiteApiDatastore::kApiMessageBoard);
    EXPECT_FALSE(KiteApiDatastore::instance().getApiMessage());
    // The bytes begin with the binary property list header but have no valid body, so looking at
    // the header alone would not catch them.
    board->setData(core::bytesFromString("bplist00 damaged"), KiteApiDatastore::kApiMessageBoard);
    EXPECT_FALSE(KiteApiDatastore::instance().getApiMessage());

    auto message = KiteApiMessage::messageWithObject(KiteApiTextObject::objectWithText("hi"));
    // The same board takes a proper message afterwards, so unreadable content left there does not
    // block the next write.
    EXPECT_EQ(KiteApiDatastore::instance().setApiMessage(message), 0);
    auto back = KiteApiDatastore::instance().getApiMessage();
    ASSERT_TRUE(back);
    EXPECT_EQ(std::dynamic_pointer_cast<KiteApiTextObject>(back->object)->text, "hi");
    KiteApiDatastore::instance().clearApiMessage();
    EXPECT_FALSE(KiteApiDatastore::instance().getApiMessage());
}

TEST_F(KiteSharePasteboardTest, LargeDataGoesToTheNamedBoardOrClearsBoth) {
    auto& store = KiteApiDatastore::instance();
    // An empty dictionary is a value of its own: it reads back as a dictionary of size 0, while a
    // cleared board reads back as null. The general board stays null because this call writes to
    // the named board only.
    EXPECT_EQ(store.setApiLargeData(core::Value::dictionary()), 0);
    EXPECT_TRUE(store.getApiLargeData().isDictionary());
    EXPECT_EQ(store.getApiLargeData().size(), 0u);
    EXPECT_TRUE(store.getApiLargeDataByGeneralPastboard().isNull());
    EXPECT_EQ(
        store.setApiLargeData(core::Value::dictionary({{"previewimagedata", core::Value(core::Bytes{1})}})),
        0);
    EXPECT_EQ(store.getApiLargeData().get("previewimagedata").asData(), core::Bytes{1});
    // Something of the user's is put on the general board first, so the clearing below also runs
    // against a board that is in use.
    device::Pasteboard::generalPasteboard()->setString("the user's copy");
    // Passing no value clears both boards, but they end up different. The named board reads as
    // null, while the general board holds this type with empty data; a type that was not there
    // would give an empty optional, which does not equal Bytes{}.
    EXPECT_EQ(store.setApiLargeData(std::nullopt), 0);
    EXPECT_TRUE(store.getApiLargeData().isNull());
    EXPECT_EQ(
        device::Pasteboard::generalPasteboard()->dataForPasteboardType(KiteApiDatastore::kApiLargeDataBoard),
        core::Bytes{});
}

TEST_F(KiteSharePasteboardTest, AdItemsReplaceEachOther) {
    auto& store = KiteApiDatastore::instance();
    // Before the first write the result is null and not an empty list.
    EXPECT_FALSE(store.getAdItemArray());
    auto first = std::make_shared<KiteApiAdItem>();
    first->title = "one";
    first->target = "http://ad.example/1";
    auto second = std::make_shared<KiteApiAdItem>();
    second->title = "two";
    EXPECT_EQ(store.setAdItemArray({first, second}), 0);
    // A second write replaces the list instead of adding to it. Two items followed by one leave
    // one, although the same item was in both writes.
    EXPECT_EQ(store.setAdItemArray({second}), 0);
    auto items = store.getAdItemArray();
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 1u);
    EXPECT_EQ((*items)[0]->title, "two");
}

} // namespace
} // namespace lirvo::testing
