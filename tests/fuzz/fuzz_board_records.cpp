// The records other applications leave on pasteboards, read by the real
// record classes the way the app reads them: the Kite share board (a
// message with its object, the array board and the registration store),
// the Kite app-to-app records through the parser and its unarchiver
// delegate, the Robin transfer objects and the Finch command dictionaries.
// The first byte picks the reader; the rest is the board's item. No crash,
// no leak, no runaway memory; a record that reads writes back to bytes that
// read as a record of the same class.
#include "connect/HeronApiReq.h"
#include "connect/HeronBaseMessageObj.h"
#include "connect/HeronImageMessageObjV1.h"
#include "connect/HeronMessagePack.h"
#include "connect/HeronMessageParse.h"
#include "connect/HeronTextMessageObjV1.h"
#include "connect/HeronUrlDecoder.h"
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
#include "social/FinchApiUtil.h"
#include "social/RBBaseRequest.h"
#include "social/RBBaseResponse.h"
#include "social/RBMessageObject.h"
#include "social/RBSendMessageToRobinRequest.h"
#include "social/RBSendMessageToRobinResponse.h"

#include <fstream>
#include <memory>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using fuzzing::check;

constexpr const char* kShareBoard = "com.heron.mkite.api.share";
constexpr const char* kRecordType = "com.heron.fuzz.record";
constexpr const char* kRobinId = "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";
constexpr const char* kFinchAppId = "fn5d2a1c7e9b04f3a8";

// A record that read archives again and reads back as the same class.
void rearchives(const std::shared_ptr<core::Coding>& record, const std::vector<std::string>& classes) {
    if (!record)
        return;
    core::Error error;
    std::optional<core::Bytes> again = core::KeyedArchiver::archivedDataWithRootObject(record, &error);
    if (!again) {
        check(!error.message.empty());
        return;
    }
    core::ArchiveObject reread = core::KeyedUnarchiver::unarchivedObjectOfClasses(classes, *again);
    check(reread.isObject());
    check(reread.object()->classChain().front() == record->classChain().front());
}

void shareBoards(const core::Bytes& item, bool array) {
    auto board = device::Pasteboard::pasteboardWithName(kShareBoard, true);
    board->setData(item, kShareBoard);
    device::Pasteboard::generalPasteboard()->setData(item, kShareBoard);
    if (array) {
        lirvo::KiteArrayPasteboard boards(kShareBoard);
        if (auto objects = boards.objectArray())
            for (const auto& object : *objects)
                if (object.isObject())
                    rearchives(object.object(), lirvo::KiteDataArray::elementClasses());
        boards.addObject(core::Value("x")); // a damaged array starts afresh
        check(boards.objectArray().has_value());
        return;
    }
    lirvo::KiteObjectPasteboard boards(kShareBoard);
    for (const core::ArchiveObject& object : {boards.object(), boards.objectFromGeneralPastboard()})
        if (object.isObject())
            rearchives(object.object(), lirvo::KiteObjectPasteboard::acceptedClasses());
    if (auto message = lirvo::KiteApiMessage::unarchive(item))
        rearchives(message, lirvo::KiteObjectPasteboard::acceptedClasses());
}

// Whatever the board held, the app's own registration lands on it. The list
// of records keeps the board's positions: null where an element is not a
// registration record or does not read.
void registrationStore(const core::Bytes& item) {
    auto& store = lirvo::KiteApiDatastore::instance();
    store.resetForTesting();
    auto board = device::Pasteboard::pasteboardWithName(lirvo::KiteApiDatastore::kRegisterBoard, true);
    board->setData(item, lirvo::KiteApiDatastore::kRegisterBoard);
    for (const auto& plugin : store.registeredPlugins())
        if (plugin)
            rearchives(plugin, {lirvo::KitePluginMetadata::kClassName});
    auto own = std::make_shared<lirvo::KitePluginMetadata>();
    own->bundleIdentifier = "com.lirvo.client";
    own->scheme = "heron100392817";
    check(store.registerWithMetadata(own) == 0);
    std::size_t found = 0;
    for (const auto& plugin : store.registeredPlugins())
        if (plugin && plugin->bundleIdentifier == own->bundleIdentifier && plugin->scheme == own->scheme)
            ++found;
    check(found >= 1);
}

void handOver(const core::Bytes& item) {
    device::Pasteboard::generalPasteboard()->setData(item, kRecordType);
    auto decoder = lirvo::HeronUrlDecoder::decoderWithUrl(
        std::string("heronapi://kHeroReqContent/kHeronReqContent?kPastboardName=fuzz&kPastboardType=") +
        kRecordType);
    check(decoder != nullptr);
    rearchives(lirvo::HeronMessageParse::getReqFromUrl(*decoder),
               lirvo::HeronBaseMessageObj::acceptedClasses());
}

void robin(const core::Bytes& item, bool response) {
    const std::string type = response ? "response" : "request";
    const std::string name = lirvo::RBDataTransferObject::pasteboardNameWithID(type, kRobinId);
    auto board = lirvo::RBDataTransferObject::pasteboardWithName(name, true);
    board->setItems({device::PasteboardItem{{lirvo::RBDataTransferObject::kTransferObjectItem, item},
                                            {lirvo::RBDataTransferObject::kUserInfoItem, item},
                                            {lirvo::RBDataTransferObject::kAppItem, item},
                                            {lirvo::RBDataTransferObject::kSDKVersionItem, item}}});
    std::shared_ptr<lirvo::RBDataTransferObject> object;
    if (response)
        object = lirvo::RBBaseResponse::objectFromPasteboardWithID(kRobinId, "2.2");
    else
        object = lirvo::RBBaseRequest::objectFromPasteboardWithID(kRobinId, "2.2");
    if (!object)
        return;
    check(object->objectID() == kRobinId);
    (void)object->validateAfterReceive();
    (void)object->userInfo();
    core::Value dictionary = object->dictionary();
    check(dictionary.isDictionary());
    (void)lirvo::RBDataTransferObject::archive(dictionary);
}

void finch(const core::Bytes& item) {
    device::Pasteboard::generalPasteboard()->setData(item, lirvo::AppCommunicate::kContentType);
    if (auto board = lirvo::AppCommunicate::getDataPasteboard())
        board->setData(item, lirvo::AppCommunicate::kContentType);
    std::unique_ptr<lirvo::AppCommunicateData> answer =
        lirvo::AppCommunicate::appCommunicateDataForAppID(std::string(kFinchAppId));
    if (!answer)
        return;
    (void)answer->DataToReq();
    (void)answer->DataToResp();
    (void)answer->mediaMessage();
    (void)answer->mediaInternalMessage();
    (void)answer->textMessage();
    (void)answer->authRequest();
}

// ---- seeds ----
// LIRVO_FUZZ_WRITE_SEEDS=<folder> makes the target write its seed corpus
// there (the records as the app and the tests make them) and stop: the
// corpus follows the record formats when they change.

void seed(const std::string& folder, const std::string& name, std::uint8_t reader, const core::Bytes& item) {
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.put(static_cast<char>(reader));
    out.write(reinterpret_cast<const char*>(item.data()), static_cast<std::streamsize>(item.size()));
}

void writeSeeds(const std::string& folder) {
    auto text =
        lirvo::KiteApiMessage::messageWithObject(lirvo::KiteApiTextObject::objectWithText("上海外滩酒店"));
    auto news = lirvo::KiteApiMessage::messageWithObject(lirvo::KiteApiNewsObject::objectWithURL(
        "http://m.lirvo.example/hotel/90101", "外滩酒店", "¥398 起", core::Bytes{0x89, 'P', 'N', 'G'}));
    seed(folder, "share_text", 0, *lirvo::KiteApiMessage::archive(text));
    seed(folder, "share_news", 0, *lirvo::KiteApiMessage::archive(news));
    auto array =
        lirvo::KiteDataArray::arrayWithObjectArray({core::ArchiveObject(text), core::ArchiveObject(news)});
    seed(folder, "share_array", 1,
         *core::KeyedArchiver::archivedDataWithRootObject(core::ArchiveObject(array)));

    auto plugin = std::make_shared<lirvo::KitePluginMetadata>();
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
    core::KeyedArchiver archiver;
    archiver.encodeObject(core::ArchiveObject(request), lirvo::HeronMessagePack::kRootKey);
    if (archiver.finishEncoding())
        seed(folder, "hand_over_request", 3, archiver.encodedData());

    auto message = lirvo::RBMessageObject::message();
    message->text = "外滩酒店 ¥398";
    auto robinRequest = lirvo::RBSendMessageToRobinRequest::requestWithMessage(message);
    robinRequest->setObjectID(kRobinId);
    robinRequest->setUserInfo(core::Value::dictionary({{"hotel", core::Value("90101")}}));
    seed(folder, "robin_request", 4, *lirvo::RBDataTransferObject::archive(robinRequest->dictionary()));
    auto robinResponse = std::make_shared<lirvo::RBSendMessageToRobinResponse>();
    robinResponse->setObjectID(kRobinId);
    robinResponse->statusCode = lirvo::RBBaseResponse::kUserCancel;
    seed(folder, "robin_response", 5, *lirvo::RBDataTransferObject::archive(robinResponse->dictionary()));

    lirvo::AppCommunicateData command;
    command.MakeCommand(lirvo::AppCommunicateData::kSendAnswer);
    command.MakeTextMessage(std::string("上海外滩酒店"));
    seed(folder, "finch_text", 6,
         *lirvo::FinchApiUtil::dataFromPropertyList(
             core::Value::dictionary({{kFinchAppId, command.propertList()}})));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* folder = std::getenv("LIRVO_FUZZ_WRITE_SEEDS")) {
        device::PasteboardServer::useMemory();
        lirvo::KiteApiObjectCoderImpl::registerClasses();
        lirvo::HeronBaseMessageObj::registerClasses();
        writeSeeds(folder);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        device::PasteboardServer::useMemory();
        core::Settings::setOverride(device::DeviceFacts::kSystemVersionKey, core::Value("7.0"));
        lirvo::KiteApiObjectCoderImpl::registerClasses();
        lirvo::HeronBaseMessageObj::registerClasses();
        return true;
    }();
    (void)ready;
    if (size == 0)
        return 0;
    core::Bytes item(data + 1, data + size);
    switch (data[0] % 7) {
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
    default:
        finch(item);
        break;
    }
    return 0;
}
