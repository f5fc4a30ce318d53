// The records other applications leave on pasteboards, read by the real
// record classes the way the app reads them: the Kite share board (a
// message with its object, the array board and the registration store),
// the Kite app-to-app records through the parser and its unarchiver
// delegate, the Robin transfer objects and the Finch command dictionaries,
// and the other keyed records the layers read (the Open API's answer to a
// story, Kite's ad items, the Finch app's registered apps and their
// settings). The first byte picks the reader; the rest is the board's item. No crash,
// no leak, no runaway memory; a record that reads writes back to bytes that
// read as a record of the same class.
#include "connect/APIResponse.h"
#include "connect/HeronApiReq.h"
#include "connect/HeronApiResp.h"
#include "connect/HeronAudioMessageObjV1.h"
#include "connect/HeronBaseMessageObj.h"
#include "connect/HeronImageAndVideoMessageObjV1.h"
#include "connect/HeronImageMessageObjV1.h"
#include "connect/HeronMessagePack.h"
#include "connect/HeronMessageParse.h"
#include "connect/HeronTextMessageObjV1.h"
#include "connect/HeronUrlDecoder.h"
#include "connect/HeronVideoMessageV1.h"
#include "connect/KiteApiAdItem.h"
#include "connect/KiteApiDatastore.h"
#include "connect/KiteApiMessage.h"
#include "connect/KiteApiNewsObject.h"
#include "connect/KiteApiObjectCoderImpl.h"
#include "connect/KiteApiTextObject.h"
#include "connect/KiteArrayPasteboard.h"
#include "connect/KiteDataArray.h"
#include "connect/KiteObjectPasteboard.h"
#include "connect/KitePasteboardMgr.h"
#include "connect/KitePluginMetadata.h"
#include "core/KeyedArchiver.h"
#include "core/KeyedUnarchiver.h"
#include "core/Settings.h"
#include "device/DeviceFacts.h"
#include "device/Pasteboard.h"
#include "device/PasteboardServer.h"
#include "fuzz/FuzzCheck.h"
#include "social/AppCommunicate.h"
#include "social/AppCommunicateData.h"
#include "social/AppRegisterInfo.h"
#include "social/AppSettingItem.h"
#include "social/FinchApiUtil.h"
#include "social/RBAuthorizeRequest.h"
#include "social/RBAuthorizeResponse.h"
#include "social/RBBaseRequest.h"
#include "social/RBBaseResponse.h"
#include "social/RBImageObject.h"
#include "social/RBMessageObject.h"
#include "social/RBMusicObject.h"
#include "social/RBProvideMessageForRobinResponse.h"
#include "social/RBSendMessageToRobinRequest.h"
#include "social/RBSendMessageToRobinResponse.h"
#include "social/RBVideoObject.h"
#include "social/RBWebpageObject.h"

#include <fstream>
#include <initializer_list>
#include <memory>
#include <utility>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using fuzzing::check;

// Serves both as the pasteboard's name and as the type of the item on it.
constexpr const char* kShareBoard = "com.heron.mkite.api.share";
// The type handOver files the item under; the URL it builds names the same type, so the decoder
// can find the item.
constexpr const char* kRecordType = "com.heron.fuzz.record";
// The ID that names Robin's pasteboard. The robin seeds carry it too, since an object read back
// has to have this ID.
constexpr const char* kRobinId = "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";
// The key finch() asks for and the finch seed is stored under; if the two differed, the seed would
// not reach the message readers.
constexpr const char* kFinchAppId = "fn5d2a1c7e9b04f3a8";

// A record that read archives again and reads back as the same class.
void rearchives(const std::shared_ptr<core::Coding>& record, const std::vector<std::string>& classes) {
    // A record that did not read arrives as null, which is a normal outcome for damaged input and
    // leaves nothing to compare.
    if (!record)
        return;
    core::Error error;
    std::optional<core::Bytes> again = core::KeyedArchiver::archivedDataWithRootObject(record, &error);
    // A record that read may still refuse to be archived, but then the archiver has to say why: a
    // failure with an empty message breaks the check.
    if (!again) {
        check(!error.message.empty());
        return;
    }
    // Read back with the same class list that admitted the record the first time, so a record that
    // writes itself as something outside that list is caught here.
    core::ArchiveObject reread = core::KeyedUnarchiver::unarchivedObjectOfClasses(classes, *again);
    check(reread.isObject());
    // Only the first name of each class chain is compared. Field values may differ between the two
    // without failing.
    check(reread.object()->classChain().front() == record->classChain().front());
}

// Puts the same bytes on the named board and on the general one, then reads them either as an
// array of records (`array` true) or as a single object. The two ways need different classes,
// which is why they have separate reader bytes.
void shareBoards(const core::Bytes& item, bool array) {
    auto board = device::Pasteboard::pasteboardWithName(kShareBoard, true);
    board->setData(item, kShareBoard);
    // The general board needs its own copy because objectFromGeneralPastboard() below is tried on
    // the same input as object().
    device::Pasteboard::generalPasteboard()->setData(item, kShareBoard);
    if (array) {
        lirvo::KiteArrayPasteboard boards(kShareBoard);
        if (auto objects = boards.objectArray())
            for (const auto& object : *objects)
                if (object.isObject())
                    rearchives(object.object(), lirvo::KiteDataArray::elementClasses());
        boards.addObject(core::Value("x")); // a damaged array starts afresh
        // Whatever the item was, the board has to read as an array once an element has been added,
        // even when objectArray() gave nothing a moment ago.
        check(boards.objectArray().has_value());
        return;
    }
    lirvo::KiteObjectPasteboard boards(kShareBoard);
    // Both readings are taken before either is archived again. Each may fail on its own, and only
    // one that holds an object goes on.
    for (const core::ArchiveObject& object : {boards.object(), boards.objectFromGeneralPastboard()})
        if (object.isObject())
            rearchives(object.object(), lirvo::KiteObjectPasteboard::acceptedClasses());
    // The bytes also go straight to the message's own unarchiver, a path that passes no
    // pasteboard.
    if (auto message = lirvo::KiteApiMessage::unarchive(item))
        rearchives(message, lirvo::KiteObjectPasteboard::acceptedClasses());
}

// Whatever the board held, the app's own registration lands on it. The list
// of records keeps the board's positions: null where an element is not a
// registration record or does not read.
void registrationStore(const core::Bytes& item) {
    // The store is one instance for the whole process, so it is reset first; otherwise what an
    // earlier input registered could decide the result of this one and a crash would not repeat
    // from its file alone.
    auto& store = lirvo::KiteApiDatastore::instance();
    store.resetForTesting();
    auto board = device::Pasteboard::pasteboardWithName(lirvo::KiteApiDatastore::kRegisterBoard, true);
    board->setData(item, lirvo::KiteApiDatastore::kRegisterBoard);
    // The list is walked once before the registration below, so the records checked here come from
    // the input and not from the app's own entry.
    for (const auto& plugin : store.registeredPlugins())
        if (plugin)
            rearchives(plugin, {lirvo::KitePluginMetadata::kClassName});
    auto own = std::make_shared<lirvo::KitePluginMetadata>();
    own->bundleIdentifier = "com.lirvo.client";
    own->scheme = "heron100392817";
    // Zero is the result the check takes as success, and it is demanded for any board content: a
    // damaged board must not keep the app from registering.
    check(store.registerWithMetadata(own) == 0);
    std::size_t found = 0;
    // Read again from the store, so the check covers what was kept and not just the returned code.
    // Null positions are passed over.
    for (const auto& plugin : store.registeredPlugins())
        if (plugin && plugin->bundleIdentifier == own->bundleIdentifier && plugin->scheme == own->scheme)
            ++found;
    // At least one, not exactly one: the input may itself hold a record with this bundle
    // identifier and scheme, as the "registration" seed does.
    check(found >= 1);
}

// Follows a hand-over between apps: the record lies on the general pasteboard and a URL tells the
// receiver which type to fetch.
void handOver(const core::Bytes& item) {
    device::Pasteboard::generalPasteboard()->setData(item, kRecordType);
    auto decoder = lirvo::HeronUrlDecoder::decoderWithUrl(
        std::string("heronapi://kHeroReqContent/kHeronReqContent?kPastboardName=fuzz&kPastboardType=") +
        kRecordType);
    // The URL is the same for every input, so a null decoder points at the URL reading and never
    // at the fuzzed bytes.
    check(decoder != nullptr);
    rearchives(lirvo::HeronMessageParse::getReqFromUrl(*decoder),
               lirvo::HeronBaseMessageObj::acceptedClasses());
}

// Reads the item as a Robin request or response. Both kinds share the transfer object's base, so
// after the read the same checks serve the two.
void robin(const core::Bytes& item, bool response) {
    const std::string type = response ? "response" : "request";
    // The board's name is made from the kind and the ID, and the reader below is given the same
    // ID; a board filled under any other name would not be the one it opens.
    const std::string name = lirvo::RBDataTransferObject::pasteboardNameWithID(type, kRobinId);
    auto board = lirvo::RBDataTransferObject::pasteboardWithName(name, true);
    // The same bytes fill all four entries, so one input can reach the decoding of the object, the
    // user info, the app entry and the SDK version. The entries cannot differ from one another
    // within one input.
    board->setItems({device::PasteboardItem{{lirvo::RBDataTransferObject::kTransferObjectItem, item},
                                            {lirvo::RBDataTransferObject::kUserInfoItem, item},
                                            {lirvo::RBDataTransferObject::kAppItem, item},
                                            {lirvo::RBDataTransferObject::kSDKVersionItem, item}}});
    std::shared_ptr<lirvo::RBDataTransferObject> object;
    if (response)
        object = lirvo::RBBaseResponse::objectFromPasteboardWithID(kRobinId, "2.2");
    else
        object = lirvo::RBBaseRequest::objectFromPasteboardWithID(kRobinId, "2.2");
    // Null means the board did not read as an object of the kind asked for, which is allowed.
    if (!object)
        return;
    // An object that is handed out has to carry the ID it was asked for. The validation and
    // user-info calls that follow are run for crashes and leaks only; their answers are dropped.
    check(object->objectID() == kRobinId);
    (void)object->validateAfterReceive();
    (void)object->userInfo();
    core::Value dictionary = object->dictionary();
    // Whatever fields were read, the object has to turn back into a dictionary. Archiving that
    // dictionary is then only exercised, not compared.
    check(dictionary.isDictionary());
    (void)lirvo::RBDataTransferObject::archive(dictionary);
}

// The records read as a class of their own: the Open API's answer to a
// story (the Kite app's board), an ad item (Kite's registration store), the
// Finch app's registered apps and their settings.
const std::vector<std::string>& otherRecordClasses() {
    // Built once and used both to admit a record and to read it back. A class added here also
    // needs to be registered and should get a seed with reader byte 7.
    static const std::vector<std::string> classes{
        lirvo::APIResponse::kClassName, lirvo::KiteApiAdItem::kClassName, lirvo::AppRegisterInfo::kClassName,
        lirvo::AppSettingItem::kClassName};
    return classes;
}

void otherRecords(const core::Bytes& item) {
    // The root may be a record of any of the four classes; the input's own class name decides
    // which, so one reader byte covers them all.
    core::ArchiveObject record = core::KeyedUnarchiver::unarchivedObjectOfClasses(otherRecordClasses(), item);
    if (record.isObject())
        rearchives(record.object(), otherRecordClasses());
    // Null unless the record is a registered app, the one class whose description is exercised
    // here.
    if (auto info = record.objectAs<lirvo::AppRegisterInfo>())
        (void)info->description();
}

// Puts the item on the general board and, where there is one, on the data pasteboard too, so the
// lookup by app ID meets the fuzzed bytes on either.
void finch(const core::Bytes& item) {
    device::Pasteboard::generalPasteboard()->setData(item, lirvo::AppCommunicate::kContentType);
    if (auto board = lirvo::AppCommunicate::getDataPasteboard())
        board->setData(item, lirvo::AppCommunicate::kContentType);
    std::unique_ptr<lirvo::AppCommunicateData> answer =
        lirvo::AppCommunicate::appCommunicateDataForAppID(std::string(kFinchAppId));
    // No command under this app ID. When there is one, each of the readers below is tried on it
    // whatever kind it is, so a text command is also read as a request, a response, a media
    // message and an authorization.
    if (!answer)
        return;
    (void)answer->DataToReq();
    (void)answer->DataToResp();
    (void)answer->mediaMessage();
    (void)answer->mediaInternalMessage();
    (void)answer->textMessage();
    (void)answer->authRequest();
}

// Called on both ways in, fuzzing and seed writing, before the first record is archived or read.
void registerOtherRecordClasses() {
    lirvo::APIResponse::registerClass();
    lirvo::AppRegisterInfo::registerClass();
    lirvo::AppSettingItem::registerClass();
}

// ---- seeds ----
// LIRVO_FUZZ_WRITE_SEEDS=<folder> makes the target write its seed corpus
// there (the records as the app and the tests make them) and stop: the
// corpus follows the record formats when they change.

void seed(const std::string& folder, const std::string& name, std::uint8_t reader, const core::Bytes& item) {
    // The file has the layout the fuzz entry expects: one reader byte, then the item. A seed with
    // reader 7 is therefore handed to otherRecords() with everything after its first byte.
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.put(static_cast<char>(reader));
    out.write(reinterpret_cast<const char*>(item.data()), static_cast<std::streamsize>(item.size()));
}

// Builds records with the real classes and stores each in its own file. The reader numbers passed
// to seed() have to agree with the cases in LLVMFuzzerTestOneInput: if a case moved, a seed would
// still load but would exercise the wrong reader.
void writeSeeds(const std::string& folder) {
    auto text =
        lirvo::KiteApiMessage::messageWithObject(lirvo::KiteApiTextObject::objectWithText("上海外滩酒店"));
    auto news = lirvo::KiteApiMessage::messageWithObject(lirvo::KiteApiNewsObject::objectWithURL(
        "http://m.lirvo.example/hotel/90101", "外滩酒店", "¥398 起", core::Bytes{0x89, 'P', 'N', 'G'}));
    seed(folder, "share_text", 0, *lirvo::KiteApiMessage::archive(text));
    seed(folder, "share_news", 0, *lirvo::KiteApiMessage::archive(news));
    // The two messages already written singly are reused as elements, so the array reader starts
    // from records the single reader also knows.
    auto array =
        lirvo::KiteDataArray::arrayWithObjectArray({core::ArchiveObject(text), core::ArchiveObject(news)});
    seed(folder, "share_array", 1,
         *core::KeyedArchiver::archivedDataWithRootObject(core::ArchiveObject(array)));

    auto plugin = std::make_shared<lirvo::KitePluginMetadata>();
    // The same bundle identifier and scheme as the app's own registration in registrationStore(),
    // so this seed makes that function meet an entry equal to its own.
    plugin->bundleIdentifier = "com.lirvo.client";
    plugin->scheme = "heron100392817";
    plugin->displayName = "Lirvo";
    plugin->version = "3.1";
    plugin->iconFiles["icon.png"] = core::Bytes(12, 7);
    auto plugins = lirvo::KiteDataArray::arrayWithObjectArray({core::ArchiveObject(plugin)});
    seed(folder, "registration", 2,
         *core::KeyedArchiver::archivedDataWithRootObject(core::ArchiveObject(plugins)));

    auto request = std::make_shared<lirvo::HeronApiReq>(); // the factories give nil: requests only decode
    request->setArrMessage({lirvo::HeronTextMessageObjV1::initWithText("上海酒店"),
                            lirvo::HeronImageMessageObjV1::initWithImageData(core::Bytes{0xff, 0xd8, 0xff})});
    // Archived by hand, not with archivedDataWithRootObject as the records above, because a
    // hand-over keeps its object under HeronMessagePack's root key.
    core::KeyedArchiver archiver;
    archiver.encodeObject(core::ArchiveObject(request), lirvo::HeronMessagePack::kRootKey);
    // Encoding is finished before the bytes are taken, and a request that cannot be encoded leaves
    // no seed file.
    if (archiver.finishEncoding())
        seed(folder, "hand_over_request", 3, archiver.encodedData());

    auto message = lirvo::RBMessageObject::message();
    message->text = "外滩酒店 ¥398";
    auto robinRequest = lirvo::RBSendMessageToRobinRequest::requestWithMessage(message);
    // Without this ID the seed would fail to match the board robin() reads.
    robinRequest->setObjectID(kRobinId);
    robinRequest->setUserInfo(core::Value::dictionary({{"hotel", core::Value("90101")}}));
    seed(folder, "robin_request", 4, *lirvo::RBDataTransferObject::archive(robinRequest->dictionary()));
    auto robinResponse = std::make_shared<lirvo::RBSendMessageToRobinResponse>();
    robinResponse->setObjectID(kRobinId);
    // A status other than plain success, so the seed also carries a value in this field.
    robinResponse->statusCode = lirvo::RBBaseResponse::kUserCancel;
    seed(folder, "robin_response", 5, *lirvo::RBDataTransferObject::archive(robinResponse->dictionary()));

    lirvo::AppCommunicateData command;
    command.MakeCommand(lirvo::AppCommunicateData::kSendAnswer);
    command.MakeTextMessage(std::string("上海外滩酒店"));
    // The command lies in a property list under the app ID, the place where
    // appCommunicateDataForAppID() looks for it.
    seed(folder, "finch_text", 6,
         *lirvo::FinchApiUtil::dataFromPropertyList(
             core::Value::dictionary({{kFinchAppId, command.propertList()}})));

    // Every kind of message a hand-over carries, and the answer to one.
    auto video = lirvo::HeronVideoMessageV1::initWithVideoUrl("http://m.lirvo.example/v/90101.mp4", 1);
    auto both = lirvo::HeronImageAndVideoMessageObjV1::initWithMessage(core::Bytes{0xff, 0xd8, 0xff},
                                                                       "http://m.lirvo.example/v/90101.mp4");
    auto every = std::make_shared<lirvo::HeronApiReq>();
    // Text, video, audio and the combined image and video; the image on its own is in the first
    // hand-over seed.
    every->setArrMessage(
        {lirvo::HeronTextMessageObjV1::initWithText("外滩酒店"), video,
         lirvo::HeronAudioMessageObjV1::initWithAudioUrl("http://m.lirvo.example/a/90101.mp3"), both});
    core::KeyedArchiver everyKind;
    everyKind.encodeObject(core::ArchiveObject(every), lirvo::HeronMessagePack::kRootKey);
    if (everyKind.finishEncoding())
        seed(folder, "hand_over_every_kind", 3, everyKind.encodedData());
    // Made from the request above, so the answer belongs to a request with every message in it. It
    // uses reader 3 as well, since handOver() reads requests and answers alike.
    auto answer = lirvo::HeronApiResp::respFromReq(every);
    answer->setSRetMsg(std::string("ok"));
    core::KeyedArchiver answered;
    answered.encodeObject(core::ArchiveObject(answer), lirvo::HeronMessagePack::kRootKey);
    if (answered.finishEncoding())
        seed(folder, "hand_over_answer", 3, answered.encodedData());

    // Robin's other requests and answers, its media kinds among them.
    auto authorize = std::make_shared<lirvo::RBAuthorizeRequest>();
    authorize->redirectURI = "http://m.lirvo.example/robin/back";
    authorize->scope = "all";
    // Each Robin object needs the shared ID. Requests go to reader 4 and responses to reader 5,
    // which choose the board's name and the class that reads it.
    authorize->setObjectID(kRobinId);
    seed(folder, "robin_authorize_request", 4,
         *lirvo::RBDataTransferObject::archive(authorize->dictionary()));
    auto authorized = std::make_shared<lirvo::RBAuthorizeResponse>();
    authorized->setObjectID(kRobinId);
    authorized->userID = "1888";
    authorized->accessToken = "token";
    authorized->expirationDate = core::Date(1400000000);
    seed(folder, "robin_authorize_response", 5,
         *lirvo::RBDataTransferObject::archive(authorized->dictionary()));
    // Each media object is made by a lambda called on the spot, which sets the one field of its
    // own kind and returns it as the base type. The loop then fills the shared fields and writes
    // one seed for each.
    for (const auto& [name, media] :
         std::initializer_list<std::pair<const char*, std::shared_ptr<lirvo::RBBaseMediaObject>>>{
             {"robin_webpage",
              [] {
                  auto page = lirvo::RBWebpageObject::object();
                  page->webpageUrl = "http://m.lirvo.example/hotel/90101";
                  return std::shared_ptr<lirvo::RBBaseMediaObject>(page);
              }()},
             {"robin_music",
              [] {
                  auto music = lirvo::RBMusicObject::object();
                  music->musicUrl = "http://m.lirvo.example/a/90101.mp3";
                  return std::shared_ptr<lirvo::RBBaseMediaObject>(music);
              }()},
             {"robin_video", [] {
                  auto video = lirvo::RBVideoObject::object();
                  video->videoUrl = "http://m.lirvo.example/v/90101.mp4";
                  return std::shared_ptr<lirvo::RBBaseMediaObject>(video);
              }()}}) {
        media->objectID = "90101";
        media->title = "外滩酒店";
        media->description = "¥398 起";
        media->thumbnailData = core::Bytes{0xff, 0xd8, 0xff};
        auto provided = lirvo::RBMessageObject::message();
        provided->mediaObject = media;
        // An image is set beside the media object, so the seed takes the reader through both
        // branches of a message.
        provided->imageObject = lirvo::RBImageObject::object();
        provided->imageObject->imageData = core::Bytes{0xff, 0xd8, 0xff};
        auto response = lirvo::RBProvideMessageForRobinResponse::responseWithMessage(provided);
        response->setObjectID(kRobinId);
        seed(folder, name, 5, *lirvo::RBDataTransferObject::archive(response->dictionary()));
    }

    // The records read as a class of their own.
    auto story = lirvo::APIResponse::create();
    story->setDetailRetCode(0);
    story->setSeq(7);
    story->setMessage(std::string("{\"ret\":0}"));
    story->setJsonResponse(core::Value::dictionary({{"ret", core::Value(0)}}));
    seed(folder, "story_answer", 7,
         *core::KeyedArchiver::archivedDataWithRootObject(core::ArchiveObject(story)));
    auto ad = std::make_shared<lirvo::KiteApiAdItem>();
    ad->title = "外滩酒店";
    ad->description = "¥398 起";
    ad->imageData = core::Bytes{0x89, 'P', 'N', 'G'};
    ad->target = "http://m.lirvo.example/hotel/90101";
    seed(folder, "ad_item", 7, *core::KeyedArchiver::archivedDataWithRootObject(core::ArchiveObject(ad)));
    auto app = std::make_shared<lirvo::AppRegisterInfo>();
    // The same app ID as in the finch seed, though this record is read by its class and not looked
    // up by ID.
    app->appID = kFinchAppId;
    app->appName = "Lirvo";
    app->appName4EnUs = "Lirvo";
    app->appDescription = "酒店预订";
    app->appInstallUrl = "http://m.lirvo.example/app";
    app->appInfoVer = 3;
    seed(folder, "registered_app", 7,
         *core::KeyedArchiver::archivedDataWithRootObject(core::ArchiveObject(app)));
    auto setting = std::make_shared<lirvo::AppSettingItem>();
    setting->appID = kFinchAppId;
    setting->openID = "o8Kq2";
    setting->flag = 1;
    seed(folder, "app_setting", 7,
         *core::KeyedArchiver::archivedDataWithRootObject(core::ArchiveObject(setting)));
}

} // namespace

// libFuzzer calls this once before the first input, which lets seed writing happen and end the
// process without any fuzzing.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // An unset or empty variable means a normal fuzzing run.
    if (const char* folder = std::getenv("LIRVO_FUZZ_WRITE_SEEDS"); folder && *folder) {
        // The seed run never reaches the setup in LLVMFuzzerTestOneInput, so it makes its own: the
        // pasteboards in memory and the classes registered before the records are archived.
        device::PasteboardServer::useMemory();
        lirvo::KiteApiObjectCoderImpl::registerClasses();
        lirvo::HeronBaseMessageObj::registerClasses();
        registerOtherRecordClasses();
        writeSeeds(folder);
        // Ends the process here; returning would let libFuzzer go on to run inputs.
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A static's initializer runs once, at the first input, so later inputs skip the setup and
    // share its result.
    static const bool ready = [] {
        device::PasteboardServer::useMemory();
        // Pins the system version for the whole run, so a record cannot read differently because
        // of the version set elsewhere.
        core::Settings::setOverride(device::DeviceFacts::kSystemVersionKey, core::Value("7.0"));
        lirvo::KiteApiObjectCoderImpl::registerClasses();
        lirvo::HeronBaseMessageObj::registerClasses();
        registerOtherRecordClasses();
        return true;
    }();
    (void)ready;
    // An empty input has no reader byte to look at.
    if (size == 0)
        return 0;
    // The item starts after the reader byte; an input of a single byte gives an empty item, which
    // the readers have to bear too.
    core::Bytes item(data + 1, data + size);
    // The remainder gives every byte value a reader: 3 and 11 both lead to handOver(), and 255
    // leads to 7, otherRecords().
    switch (data[0] % 8) {
    case 0:
        shareBoards(item, false);
        break;
    case 1:
        shareBoards(item, true);
        break;
    case 2:
        registrationStore(item);
        break;
    case 3:
        handOver(item);
        break;
    case 4:
        robin(item, false);
        break;
    case 5:
        robin(item, true);
        break;
    case 6:
        finch(item);
        break;
    // Only a remainder of 7 gets here.
    default:
        otherRecords(item);
        break;
    }
    return 0;
}
