/*
 * Translates between request and response objects and the flat dictionary that travels between
 * apps. On the way out ReqToData or RespToData picks the command, initCommonField starts a fresh
 * dictionary and the Make methods add the message to it. On the way in the constructor reads the
 * common fields and keeps the dictionary, and the readers check m_command before they build an
 * object from it. Object bytes are read from m_fileData, which the owner must set after
 * construction.
 */
#include "social/AppCommunicateData.h"

#include "social/FNAppExtendObject.h"
#include "social/FNEmoticonObject.h"
#include "social/FNFileObject.h"
#include "social/FNImageObject.h"
#include "social/FNMessageLimits.h"
#include "social/FNMusicObject.h"
#include "social/FNVideoObject.h"
#include "social/FNWebpageObject.h"
#include "social/FinchApiUtil.h"
#include "social/GetMessageFromFNReq.h"
#include "social/GetMessageFromFNResp.h"
#include "social/LaunchFromFNReq.h"
#include "social/SendMessageToFNReq.h"
#include "social/SendMessageToFNResp.h"
#include "social/ShowMessageFromFNReq.h"
#include "social/ShowMessageFromFNResp.h"

namespace lirvo {

// Without a dictionary that has a "command" nothing is read, and the members keep their initial
// values.
AppCommunicateData::AppCommunicateData(const core::Value& propertList) {
    if (!propertList.isDictionary() || !propertList.contains("command"))
        return;
    // initCommonField writes this number as text, so intValue has to read a string such as "4" as
    // well.
    m_command = static_cast<std::uint32_t>(propertList["command"].intValue());
    if (propertList["account"].isString())
        m_conversationAccount = propertList["account"].asString();
    // Only the text "1" counts as true; a number 1 or a missing key gives false.
    m_returnFromApp =
        propertList["returnFromApp"].isString() && propertList["returnFromApp"].asString() == "1";
    if (propertList["openID"].isString())
        m_openID = propertList["openID"].asString();
    if (propertList["sdkver"].isString())
        m_sdkVer = propertList["sdkver"].asString();
    // Tested for presence first, so a missing key leaves the member's initial value in place.
    if (propertList.contains("result"))
        m_result = propertList["result"].intValue();
    if (propertList.contains("scene"))
        m_scene = propertList["scene"].intValue();
    // The rest of the message, such as title and addresses, stays in this copy until a reader asks
    // for it.
    m_dictionaryData = propertList.mutableCopy();
}

// Has to run before other fields are written, because it replaces the dictionary and drops what
// was there. The account, result and returnFromApp members are read here, so a value set on them
// later does not reach the dictionary.
void AppCommunicateData::initCommonField(std::uint32_t command) {
    m_command = command;
    m_dictionaryData = core::Value::dictionary();
    // Numbers go in as decimal text: a result of -2 is stored as "-2".
    m_dictionaryData.set("command", std::to_string(command));
    m_dictionaryData.set("returnFromApp", m_returnFromApp ? "1" : "0");
    m_dictionaryData.set("result", std::to_string(m_result));
    if (m_conversationAccount)
        m_dictionaryData.set("account", *m_conversationAccount);
    m_dictionaryData.set("sdkver", kSdkVersion);
}

bool AppCommunicateData::MakeCommand(std::uint32_t command) {
    initCommonField(command);
    return true;
}

// Text and media exclude each other: with bText set the media message is ignored. On false the
// dictionary may already hold the common fields or part of the message, so callers must go by the
// result and not by the contents.
bool AppCommunicateData::writeMessage(bool bText, const std::optional<std::string>& text,
                                      const FNMediaMessage* message) {
    if (bText) {
        initCommonField(kTextMessage);
        return MakeTextMessage(text);
    }
    initCommonField(kMediaMessage);
    return message && MakeMediaMessage(*message);
}

bool AppCommunicateData::ReqToData(const BaseReq* request, const FNMediaInternalMessage* internalMessage) {
    // The request's dynamic type picks the command. A null request fails each cast and ends in
    // false.
    if (const auto* send = dynamic_cast<const SendMessageToFNReq*>(request)) {
        const bool written = writeMessage(send->bText, send->text, send->message.get());
        // The scene must follow writeMessage, whose initCommonField would otherwise wipe it out.
        // It is set even when the message was refused.
        m_dictionaryData.set("scene", std::to_string(send->scene));
        return written;
    }
    if (dynamic_cast<const GetMessageFromFNReq*>(request))
        return MakeCommand(kGetRequest);
    if (dynamic_cast<const ShowMessageFromFNReq*>(request)) {
        initCommonField(kMediaMessage);
        // With no internal message the command goes out with its common fields alone and still
        // counts as written.
        if (internalMessage)
            MakeMediaInternalMessage(internalMessage);
        return true;
    }
    if (dynamic_cast<const LaunchFromFNReq*>(request))
        return MakeCommand(kLaunch);
    return false;
}

bool AppCommunicateData::RespToData(const BaseResp* response) {
    // An answer that carries a message uses the same text and media commands as a sent one, but
    // has no scene.
    if (const auto* get = dynamic_cast<const GetMessageFromFNResp*>(response))
        return writeMessage(get->bText, get->text, get->message.get());
    if (dynamic_cast<const ShowMessageFromFNResp*>(response))
        return MakeCommand(kShowAnswer);
    if (dynamic_cast<const SendMessageToFNResp*>(response))
        return MakeCommand(kSendAnswer2);
    return false;
}

bool AppCommunicateData::MakeTextMessage(const std::optional<std::string>& text) {
    // isValidText must refuse a missing text, since the text is dereferenced right after.
    if (!FNMessageLimits::isValidText(text))
        return false;
    // The text travels under "title", where textMessage looks for it.
    m_dictionaryData.set("title", *text);
    return true;
}

// A missing value leaves the key out instead of storing an empty one, so that the other side reads
// none and not "".
void AppCommunicateData::setIfPresent(const char* key, const std::optional<std::string>& value) {
    if (value)
        m_dictionaryData.set(key, *value);
}

void AppCommunicateData::setIfPresent(const char* key, const std::optional<core::Bytes>& value) {
    if (value)
        m_dictionaryData.set(key, *value);
}

// From system 7 the object's data travels in the dictionary; before, on the
// file pasteboard (cleared when the object has none).
void AppCommunicateData::putObjectData(const std::optional<core::Bytes>& data) {
    // On the older route none is assigned too, so bytes of an earlier object don't stay in
    // m_fileData and go out with this one.
    if (FinchApiUtil::isiOS7plus())
        setIfPresent("fileData", data);
    else
        m_fileData = data;
}

bool AppCommunicateData::MakeMediaMessage(const FNMediaMessage& message) {
    // Checked before the first field is written, so a refused message adds nothing to the
    // dictionary.
    if (!FNMessageLimits::isValidMediaMessage(message))
        return false;
    setIfPresent("title", message.title);
    setIfPresent("description", message.description);
    setIfPresent("thumbData", message.thumbData);
    setIfPresent("mediaTagName", message.mediaTagName);
    return MakeLinkObject(message.mediaObject.get());
}

// Stores the object under keys that several types share: "mediaUrl" holds the address of an image,
// a song, a video, a page or an app extension. "objectType" is therefore what tells mediaMessage
// which object to rebuild; a new type needs a branch in both methods. A null or unknown object
// gives false.
bool AppCommunicateData::MakeLinkObject(const FNObject* object) {
    auto type = [this](std::uint32_t objectType) {
        m_dictionaryData.set("objectType", std::to_string(objectType));
    };
    if (const auto* image = dynamic_cast<const FNImageObject*>(object)) {
        type(FNImageObject::kObjectType);
        setIfPresent("mediaUrl", image->imageUrl);
        putObjectData(image->imageData);
    } else if (const auto* music = dynamic_cast<const FNMusicObject*>(object)) {
        type(FNMusicObject::kObjectType);
        setIfPresent("mediaUrl", music->musicUrl);
        setIfPresent("mediaLowBandUrl", music->musicLowBandUrl);
        setIfPresent("mediaDataUrl", music->musicDataUrl);
        setIfPresent("mediaLowBandDataUrl", music->musicLowBandDataUrl);
        // Music, video and page objects have addresses but no bytes; passing none clears what an
        // earlier object left in m_fileData.
        putObjectData(std::nullopt);
    } else if (const auto* video = dynamic_cast<const FNVideoObject*>(object)) {
        type(FNVideoObject::kObjectType);
        setIfPresent("mediaUrl", video->videoUrl);
        setIfPresent("mediaLowBandUrl", video->videoLowBandUrl);
        putObjectData(std::nullopt);
    } else if (const auto* page = dynamic_cast<const FNWebpageObject*>(object)) {
        type(FNWebpageObject::kObjectType);
        setIfPresent("mediaUrl", page->webpageUrl);
        putObjectData(std::nullopt);
    } else if (const auto* file = dynamic_cast<const FNFileObject*>(object)) {
        type(FNFileObject::kObjectType);
        setIfPresent("fileExt", file->fileExtension);
        putObjectData(file->fileData);
    } else if (const auto* extend = dynamic_cast<const FNAppExtendObject*>(object)) {
        type(FNAppExtendObject::kObjectType);
        setIfPresent("mediaUrl", extend->url);
        setIfPresent("extInfo", extend->extInfo);
        putObjectData(extend->fileData);
    } else if (const auto* emoticon = dynamic_cast<const FNEmoticonObject*>(object)) {
        type(FNEmoticonObject::kObjectType);
        putObjectData(emoticon->emoticonData);
    } else {
        return false;
    }
    return true;
}

bool AppCommunicateData::MakeMediaInternalMessage(const FNMediaInternalMessage* message) {
    if (!message)
        return false;
    // Zero means that no command has been started. After ReqToData the dictionary is already
    // begun, and starting it again would only repeat the work.
    if (m_command == 0)
        initCommonField(kMediaMessage);
    setIfPresent("title", message->title);
    setIfPresent("description", message->description);
    setIfPresent("thumbData", message->thumbData);
    setIfPresent("mediaTagName", message->mediaTagName);
    // The internal message is flat, so its fields are copied whatever the object type; those that
    // are not set are left out.
    setIfPresent("mediaUrl", message->mediaUrl);
    setIfPresent("mediaLowBandUrl", message->mediaLowBandUrl);
    setIfPresent("mediaDataUrl", message->mediaDataUrl);
    setIfPresent("mediaLowBandDataUrl", message->mediaLowBandDataUrl);
    setIfPresent("extInfo", message->extInfo);
    setIfPresent("fileExt", message->fileExt);
    m_dictionaryData.set("objectType", std::to_string(message->objectType));
    putObjectData(message->fileData);
    return true;
}

// A value of another kind reads as none, the same as a missing key: a number under "title" is not
// turned into text.
std::optional<std::string> AppCommunicateData::stringFor(const char* key) const {
    const core::Value& value = m_dictionaryData[key];
    if (!value.isString())
        return std::nullopt;
    return value.asString();
}

std::optional<core::Bytes> AppCommunicateData::dataFor(const char* key) const {
    const core::Value& value = m_dictionaryData[key];
    if (!value.isData())
        return std::nullopt;
    return value.asData();
}

// Text and authorisation commands have no request object here and fall to the default; textMessage
// and authRequest read those.
std::shared_ptr<BaseReq> AppCommunicateData::DataToReq() const {
    switch (m_command) {
    case kLaunch:
        return std::make_shared<LaunchFromFNReq>();
    case kGetRequest:
        return std::make_shared<GetMessageFromFNReq>();
    case kMediaMessage: {
        std::shared_ptr<FNMediaMessage> message = mediaMessage();
        // Only a media message with an app extension object becomes a request; one with an image,
        // for example, gives nullptr here but can still be read through mediaMessage.
        if (!message || !dynamic_cast<const FNAppExtendObject*>(message->mediaObject.get()))
            return nullptr;
        auto request = std::make_shared<ShowMessageFromFNReq>();
        request->message = std::move(message);
        return request;
    }
    default:
        return nullptr;
    }
}

std::shared_ptr<BaseResp> AppCommunicateData::DataToResp() const {
    // Both answer codes are accepted, although RespToData writes only kSendAnswer2.
    if (m_command != kSendAnswer && m_command != kSendAnswer2)
        return nullptr;
    auto response = std::make_shared<SendMessageToFNResp>();
    response->errCode = m_result;
    return response;
}

// The reverse of MakeMediaMessage and MakeLinkObject: the shared texts come first, then
// "objectType" picks the object and which of the shared keys belong to it. The keys must match
// those two methods name for name, or a field silently reads as none.
std::shared_ptr<FNMediaMessage> AppCommunicateData::mediaMessage() const {
    if (m_command != kMediaMessage || !m_dictionaryData.contains("objectType"))
        return nullptr;
    auto message = FNMediaMessage::message();
    message->title = stringFor("title");
    message->description = stringFor("description");
    message->thumbData = dataFor("thumbData");
    message->mediaTagName = stringFor("mediaTagName");
    switch (m_dictionaryData["objectType"].intValue()) {
    case FNImageObject::kObjectType: {
        auto object = FNImageObject::object();
        object->imageUrl = stringFor("mediaUrl");
        // The bytes come from m_fileData and not from the dictionary's "fileData", so this stays
        // empty until setFileData has been called; AppCommunicate does that for both routes when
        // it reads a command.
        object->imageData = m_fileData;
        message->mediaObject = object;
        break;
    }
    case FNMusicObject::kObjectType: {
        auto object = FNMusicObject::object();
        object->musicUrl = stringFor("mediaUrl");
        object->musicLowBandUrl = stringFor("mediaLowBandUrl");
        object->musicDataUrl = stringFor("mediaDataUrl");
        object->musicLowBandDataUrl = stringFor("mediaLowBandDataUrl");
        message->mediaObject = object;
        break;
    }
    case FNVideoObject::kObjectType: {
        auto object = FNVideoObject::object();
        object->videoUrl = stringFor("mediaUrl");
        object->videoLowBandUrl = stringFor("mediaLowBandUrl");
        message->mediaObject = object;
        break;
    }
    case FNWebpageObject::kObjectType: {
        auto object = FNWebpageObject::object();
        object->webpageUrl = stringFor("mediaUrl");
        message->mediaObject = object;
        break;
    }
    case FNFileObject::kObjectType: {
        auto object = FNFileObject::object();
        object->fileExtension = stringFor("fileExt");
        object->fileData = m_fileData;
        message->mediaObject = object;
        break;
    }
    case FNAppExtendObject::kObjectType: {
        auto object = FNAppExtendObject::object();
        object->url = stringFor("mediaUrl");
        object->extInfo = stringFor("extInfo");
        object->fileData = m_fileData;
        message->mediaObject = object;
        break;
    }
    case FNEmoticonObject::kObjectType: {
        auto object = FNEmoticonObject::object();
        object->emoticonData = m_fileData;
        message->mediaObject = object;
        break;
    }
    default:
        // An unknown type drops the whole message, including the title and thumbnail already read.
        return nullptr;
    }
    return message;
}

// Reads the same dictionary as mediaMessage into the flat form. There is no switch on the type:
// the number is passed through, and fields that don't belong to the type are simply none if the
// sender left them out.
std::shared_ptr<FNMediaInternalMessage> AppCommunicateData::mediaInternalMessage() const {
    if (m_command != kMediaMessage || !m_dictionaryData.contains("objectType"))
        return nullptr;
    auto message = FNMediaInternalMessage::message();
    message->title = stringFor("title");
    message->description = stringFor("description");
    message->thumbData = dataFor("thumbData");
    message->mediaTagName = stringFor("mediaTagName");
    message->objectType = static_cast<std::uint32_t>(m_dictionaryData["objectType"].intValue());
    message->mediaUrl = stringFor("mediaUrl");
    message->mediaLowBandUrl = stringFor("mediaLowBandUrl");
    message->mediaDataUrl = stringFor("mediaDataUrl");
    message->mediaLowBandDataUrl = stringFor("mediaLowBandDataUrl");
    message->extInfo = stringFor("extInfo");
    message->fileExt = stringFor("fileExt");
    message->fileData = m_fileData;
    // The validity check comes last because it needs the filled message; a refused one is dropped
    // whole.
    if (!FNMessageLimits::isValidInternalMessage(*message))
        return nullptr;
    return message;
}

std::optional<std::string> AppCommunicateData::textMessage() const {
    if (m_command != kTextMessage)
        return std::nullopt;
    std::optional<std::string> text = stringFor("title");
    // Incoming text has a check of its own, apart from the isValidText used when writing, so a
    // change to one limit does not move the other.
    if (!text || !FNMessageLimits::isValidIncomingText(text))
        return std::nullopt;
    return text;
}

std::shared_ptr<FNAuthInternal> AppCommunicateData::authRequest() const {
    if (m_command != kAuthRequest)
        return nullptr;
    auto request = std::make_shared<FNAuthInternal>();
    // Either field may be none at this point; whether that is acceptable is left to
    // isValidAuthRequest below.
    request->scope = stringFor("scope");
    request->state = stringFor("state");
    if (!FNMessageLimits::isValidAuthRequest(*request))
        return nullptr;
    return request;
}

} // namespace lirvo
