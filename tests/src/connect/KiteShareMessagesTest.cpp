/*
 * Takes share messages and their payload objects through archive and unarchive, and common content
 * through its dictionary form, checking which fields survive and which are dropped. Hand-written
 * archive classes supply old versions, a shortened archive and plain text supply damaged input,
 * and a python program reads the nested archive independently of the C++ reader. Some payload
 * classes come back as themselves, others only as the plain base object.
 */
#include "KiteShareTestSupport.h"

#include "connect/KiteApiAdItem.h"
#include "connect/KiteApiCommonContentObject.h"
#include "connect/KiteApiImageObject.h"
#include "connect/KiteApiMessage.h"
#include "connect/KiteApiNewsObject.h"
#include "connect/KiteApiPayObject.h"
#include "connect/KiteApiResultObject.h"
#include "connect/KiteApiTextObject.h"
#include "core/KeyedArchiver.h"
#include "core/KeyedUnarchiver.h"

namespace lirvo::testing {
namespace {

using KiteShareMessagesTest = KiteShareTest;

TEST_F(KiteShareMessagesTest, NewsConstructorSetsContentTypeThree) {
    auto news = KiteApiNewsObject::objectWithURL("http://h.example/1", "T", "D", core::Bytes{1, 2});
    EXPECT_EQ(news->targetContentType, 3);
    EXPECT_EQ(news->url, "http://h.example/1");
    EXPECT_EQ(news->title, "T");
    EXPECT_EQ(news->description, "D");
    EXPECT_EQ(news->previewImageData, (core::Bytes{1, 2}));
    EXPECT_TRUE(news->isURL());
}

// The payload is held as a base object, so the casts are what show that its concrete class was
// restored and not just its fields.
TEST_F(KiteShareMessagesTest, MessageArchiveKeepsTypeAndPayloadFields) {
    auto text = KiteApiTextObject::objectWithText("酒店 hello");
    text->title = "标题";
    text->description = "desc";
    // The explicit type 4 has to come back as given; the link below is given no type and comes
    // back with 5.
    auto message = KiteApiMessage::messageWithObject(text, 4);
    auto back = KiteApiMessage::unarchive(*KiteApiMessage::archive(message));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->type, 4u);
    auto backText = std::dynamic_pointer_cast<KiteApiTextObject>(back->object);
    ASSERT_TRUE(backText);
    EXPECT_EQ(backText->text, "酒店 hello");
    EXPECT_EQ(backText->title, "标题");
    EXPECT_EQ(backText->description, "desc");

    // A link loses its preview address; the payload's class is kept.
    auto news =
        KiteApiNewsObject::objectWithPreviewURL("http://h.example/2", "T", "D", "http://p.example/a.png");
    // This factory takes a preview address instead of image bytes, so the bytes are set by hand.
    // The archive then holds both kinds of preview, and only the bytes may return.
    news->previewImageData = core::Bytes{9};
    auto backNews =
        KiteApiMessage::unarchive(*KiteApiMessage::archive(KiteApiMessage::messageWithObject(news)));
    auto link = std::dynamic_pointer_cast<KiteApiNewsObject>(backNews->object);
    ASSERT_TRUE(link);
    EXPECT_EQ(backNews->type, 5u);
    EXPECT_EQ(link->targetContentType, 3);
    EXPECT_EQ(link->url, "http://h.example/2");
    EXPECT_EQ(link->previewImageData, core::Bytes{9});
    EXPECT_FALSE(link->previewImageURL);
}

// A pay object loses its class on the way through the coder: the title it shares with other
// objects survives, but the kind read back is the base one. A result object keeps its class.
TEST_F(KiteShareMessagesTest, PayAndCommonContentComeBackAsPlainObjects) {
    auto pay = KiteApiPayObject::objectWithOrderNo("NO1");
    pay->title = "pay";
    auto back = KiteApiObjectCoderImpl::unarchive(*KiteApiObjectCoderImpl::archive(pay));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->kind(), KiteApiObject::Kind::Object);
    EXPECT_EQ(back->title, "pay");

    auto result = std::make_shared<KiteApiResultObject>();
    result->error = "-4";
    result->errorDescription = "gone";
    // Set so that its absence after reading proves the archive leaves it out; an unset field would
    // prove nothing.
    result->extendInfo = "never written";
    auto backResult = std::dynamic_pointer_cast<KiteApiResultObject>(
        KiteApiObjectCoderImpl::unarchive(*KiteApiObjectCoderImpl::archive(result)));
    ASSERT_TRUE(backResult);
    EXPECT_EQ(backResult->error, "-4");
    EXPECT_EQ(backResult->errorDescription, "gone");
    EXPECT_FALSE(backResult->extendInfo);
}

// Archives written by hand with a lower version, or a damaged one, read empty.
class OldMessage final : public core::Coding {
public:
    // Archiving under the real class name makes the reader build a KiteApiMessage from these
    // fields.
    std::vector<std::string> classChain() const override { return {"KiteApiMessage"}; }
    void encodeWithCoder(core::KeyedArchiver& coder) const override {
        // Current messages are written with ApiVersion 1, as the python test below shows. The type
        // 5 is there to be ignored: reading it back as 0 shows that the version decided.
        coder.encodeInt(0, "ApiVersion");
        coder.encodeInt(5, "type");
    }
};
class OldAdItem final : public core::Coding {
public:
    std::vector<std::string> classChain() const override { return {"KiteApiAdItem"}; }
    void encodeWithCoder(core::KeyedArchiver& coder) const override {
        // Ad items keep their version under a different key from messages. The title is present in
        // the archive, so an empty one after reading comes from the version check.
        coder.encodeInt(2, "version");
        coder.encodeObject(core::Value("t"), "title");
    }
};

// The two failures differ: an older version still yields an object, with its fields left at their
// defaults, while a damaged archive yields null.
TEST_F(KiteShareMessagesTest, OlderOrDamagedArchivesReadEmpty) {
    auto old = KiteApiMessage::unarchive(*core::KeyedArchiver::archivedDataWithRootObject(
        core::ArchiveObject(std::make_shared<OldMessage>())));
    ASSERT_TRUE(old);
    EXPECT_EQ(old->type, 0u);
    EXPECT_FALSE(old->object);

    auto ad = core::KeyedUnarchiver::unarchivedObjectOfClasses(
                  {"KiteApiAdItem"}, *core::KeyedArchiver::archivedDataWithRootObject(
                                         core::ArchiveObject(std::make_shared<OldAdItem>())))
                  .objectAs<KiteApiAdItem>();
    ASSERT_TRUE(ad);
    EXPECT_FALSE(ad->title);

    core::Bytes archive =
        *KiteApiMessage::archive(KiteApiMessage::messageWithObject(KiteApiTextObject::objectWithText("x")));
    // Half an archive still begins like a real one, unlike the plain text below, so the reader has
    // to cope with data that breaks off midway.
    archive.resize(archive.size() / 2);
    EXPECT_FALSE(KiteApiMessage::unarchive(archive));
    EXPECT_FALSE(KiteApiMessage::unarchive(core::bytesFromString("not an archive")));
}

// An empty dictionary gives no object, but a textArray alone is enough, with layoutType falling
// back to 0. The second half goes from object to dictionary and back with pictures and no text.
TEST_F(KiteShareMessagesTest, CommonContentDictionary) {
    EXPECT_FALSE(KiteApiCommonContentObject::objectWithDictionary(core::Value::dictionary()));
    auto onlyText = KiteApiCommonContentObject::objectWithDictionary(
        core::Value::dictionary({{"textArray", core::Value::array({core::Value("a")})}}));
    ASSERT_TRUE(onlyText);
    EXPECT_EQ(onlyText->layoutType, 0u);
    EXPECT_EQ(onlyText->textArray, (std::vector<std::string>{"a"}));

    auto object = KiteApiCommonContentObject::objectWithLayoutType(
        2, std::nullopt, std::vector<core::Bytes>{{1, 2, 3}}, core::Bytes{7});
    core::Value dictionary = object->toDictionary();
    EXPECT_TRUE(dictionary.get("textArray").isNull());
    EXPECT_EQ(dictionary.get("layoutType").intValue(), 2);
    // The key is spelled with a small i in image, unlike the previewImageData key of the archives.
    EXPECT_EQ(dictionary.get("previewimageData").asData(), core::Bytes{7});
    auto back = KiteApiCommonContentObject::objectWithDictionary(dictionary);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pictureDataArray->front(), (core::Bytes{1, 2, 3}));
}

// The archive inside the archive as another program reads it.
TEST_F(KiteShareMessagesTest, PythonReadsTheMessageAndItsInnerArchive) {
    auto news = KiteApiNewsObject::objectWithURL("http://h.example/9", "上海酒店", "D", core::Bytes{1, 2, 3});
    core::Bytes archive = *KiteApiMessage::archive(KiteApiMessage::messageWithObject(news));
    // Each archive has its own object table, so references in the message resolve against o and
    // those in the payload against io; mixing them would pick unrelated entries. Numbers are
    // stored in place and need no ref.
    std::string program =
        std::string(kArchiveReader) +
        "o, m = root(open(sys.argv[1],'rb').read())\n"
        "io, c = root(ref(o, m['object']))\n"
        "print(cls(o, m), m['ApiVersion'], m['type'], cls(io, c), ref(io, c['objectType']),"
        " ref(io, c['title']), c['targetContentType'], len(ref(io, c['previewImageData'])))\n";
    // In order: message class, ApiVersion 1, type 5, the class wrapping the payload, the payload's
    // own class name, title, targetContentType 3, and the 3 bytes of the preview image.
    EXPECT_EQ(python(program, archive),
              "KiteApiMessage 1 5 KiteApiObjectCoderImpl KiteApiNewsObject 上海酒店 3 3");
}

} // namespace
} // namespace lirvo::testing
