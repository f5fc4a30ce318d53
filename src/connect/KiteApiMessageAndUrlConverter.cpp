/*
 * Turns a share payload into a URL, and incoming URLs back into messages. Going out,
 * urlWithMessage checks title and description, then picks a builder by kind; the builder checks
 * its own fields, starts a query, hands large bytes to the datastore and closes the query into a
 * URL. Coming in, messageWithUrl chooses by host and path, and getObjectByUrl joins the query's
 * strings with the bytes held in the datastore. A URL that refers to large bytes is therefore
 * complete only together with what the datastore holds at that moment.
 */
#include "connect/KiteApiMessageAndUrlConverter.h"

#include "connect/KiteApiAudioObject.h"
#include "connect/KiteApiCommonContentObject.h"
#include "connect/KiteApiDatastore.h"
#include "connect/KiteApiImageObject.h"
#include "connect/KiteApiLog.h"
#include "connect/KiteApiMessage.h"
#include "connect/KiteApiNewsObject.h"
#include "connect/KiteApiPayObject.h"
#include "connect/KiteApiResultObject.h"
#include "connect/KiteApiTextObject.h"
#include "connect/KiteApiURLDecoder.h"
#include "connect/KiteApiURLEncoder.h"
#include "connect/KiteApiVideoObject.h"
#include "connect/KiteOpenApiUtility.h"
#include "connect/KiteWebViewKit.h"
#include "core/KeyedArchiver.h"
#include "core/Text.h"

namespace lirvo {

namespace {

using Kind = KiteApiObject::Kind;
using Query = core::Value;

// Lengths are counted in UTF-16 units, not in bytes: "é" is two UTF-8 bytes but one unit, and an
// emoji outside the basic plane is two units. An absent text counts as 0 and so passes every
// length limit; the builders test for required fields separately.
std::size_t units(const std::optional<std::string>& text) {
    return text ? core::text::utf16Length(*text) : 0;
}

// Lets a check log its reason and leave the builder in one return statement.
std::optional<std::string> refuse(const char* text) {
    KITE_API_LOG("%s", text);
    return std::nullopt;
}

// The fields common to all outgoing URLs, set as plain values while the payload's own texts go
// through setString. callback_name is added only when the datastore has a scheme.
Query startQuery(const char* fileType) {
    Query query = core::Value::dictionary();
    query.set("src_type", core::Value("app"));
    query.set("version", core::Value("1"));
    query.set("callback_type", core::Value("scheme"));
    query.set("file_type", core::Value(fileType));
    if (const auto& scheme = KiteApiDatastore::instance().scheme)
        query.set("callback_name", core::Value(*scheme));
    return query;
}

void setString(const std::optional<std::string>& text, const char* key, Query& query) {
    // When the encoder yields nothing the key is left out of the query, so a reader sees a missing
    // field and not an empty one.
    if (auto encoded = KiteOpenApiUtility::base64EncodedStringWithUTF8String(text))
        query.set(key, core::Value(*encoded));
}

void setTitle(const KiteApiObject& object, Query& query) {
    setString(object.title, "title", query);
    setString(object.description, "description", query);
}

// The last step of the share builders. The query is taken by value, so the additions made here
// stay out of the caller's copy. Message type 4 is the one marked as an answer from the app; other
// types carry no messagetype.
std::optional<std::string> urlWithQueryItem(Query query, std::uint32_t type) {
    if (type == 4)
        query.set("messagetype", core::Value("responsefromapp"));
    if (const auto& openId = KiteApiDatastore::instance().openId)
        query.set("openId", core::Value(*openId));
    if (KiteApiDatastore::isKiteSupportApiGeneralPastboard())
        query.set("generalpastboard", core::Value("1"));
    return KiteApiURLEncoder::urlWithScheme("mkiteapi", "share", "/to_fri", query);
}

// The wallet counterpart of urlWithQueryItem: same mark for type 4, but another scheme, host and
// path, and neither openId nor generalpastboard.
std::optional<std::string> urlWithQueryItemForPay(Query query, std::uint32_t type) {
    if (type == 4)
        query.set("messagetype", core::Value("responsefromapp"));
    return KiteApiURLEncoder::urlWithScheme("mkiteapiwallet", "wallet", "/pay", query);
}

bool emptyData(const std::optional<core::Bytes>& data) {
    return !data || data->empty();
}

// The text itself travels Base64 in the query under file_data, so this builder leaves the large
// data alone. getObjectByUrl relies on that: for "text" it reads file_data from the query, for
// images and files from the datastore.
std::optional<std::string> urlWithTextObject(const KiteApiTextObject& object, std::uint32_t type) {
    if (!object.text || object.text->empty())
        return refuse("param error: text is nil");
    // The limit is inclusive: 1536 units pass and 1537 are refused. A text of 768 two-unit emoji
    // is exactly 1536 and still goes out.
    if (units(object.text) > KiteApiMessageAndUrlConverter::kMaxText)
        return refuse("param error: text is too long");
    Query query = startQuery("text");
    setString(object.text, "file_data", query);
    setTitle(object, query);
    return urlWithQueryItem(query, type);
}

// Serves both images and plain files; the flag changes only the log texts and the file_type, "img"
// or "file". The preview is optional, the data is not.
std::optional<std::string> urlWithExtendObject(const KiteApiExtendObject& object, std::uint32_t type,
                                               bool image) {
    if (emptyData(object.data))
        return refuse(image ? "param error: image data is nil" : "param error: data is nil");
    if (object.data->size() > KiteApiMessageAndUrlConverter::kMaxData)
        return refuse(image ? "param error: image data is too big" : "param error: data is too big");
    if (object.previewImageData &&
        object.previewImageData->size() > KiteApiMessageAndUrlConverter::kMaxPreview)
        return refuse("param error: preview image data is too big");
    Query query = startQuery(image ? "img" : "file");
    query.set("objectlocation", core::Value("pasteboard"));
    setTitle(object, query);
    // The datastore is written only after all checks have passed, so a refused payload leaves the
    // bytes of an earlier share in place.
    KiteApiMessageAndUrlConverter::setPasteBoardPrevImageData(object.previewImageData, object.data);
    return urlWithQueryItem(query, type);
}

// The file_type of a link follows its targetContentType, not its kind(): a plain URL object with
// content type 3 goes out as "news". Numbers outside 0 to 3 become "unknown", for which
// getObjectByUrl returns null.
const char* fileTypeOf(std::int32_t contentType) {
    switch (contentType) {
    case 0:
        return "url";
    case 1:
        return "audio";
    case 2:
        return "video";
    case 3:
        return "news";
    default:
        return "unknown";
    }
}

// A link needs both a title and an address, and the first failing check decides which reason is
// logged. The address goes in the query; only the preview bytes go to the datastore.
std::optional<std::string> urlWithURLObject(const KiteApiURLObject& object, std::uint32_t type) {
    if (object.previewImageData &&
        object.previewImageData->size() > KiteApiMessageAndUrlConverter::kMaxPreview)
        return refuse("param error: preview image data is too big");
    if (!object.title || object.title->empty())
        return refuse("param error: title is nil");
    if (!object.url || object.url->empty())
        return refuse("param error: url is nil");
    if (units(object.url) > KiteApiMessageAndUrlConverter::kMaxURL)
        return refuse("param error: url is too long");
    Query query = startQuery(fileTypeOf(object.targetContentType));
    setString(object.url, "url", query);
    query.set("objectlocation", core::Value("pasteboard"));
    if (object.previewImageURL)
        setString(object.previewImageURL, "previewimageUrl", query);
    setTitle(object, query);
    // Called even without a preview: an empty dictionary is then handed over in place of this
    // link's bytes.
    KiteApiMessageAndUrlConverter::setPasteBoardPrevImageData(object.previewImageData, std::nullopt);
    return urlWithQueryItem(query, type);
}

std::optional<std::string> urlWithCommonContentObject(const KiteApiCommonContentObject& object,
                                                      std::uint32_t type) {
    // An absent array counts as 0 entries, the same as an empty one, so the checks below need no
    // separate null test.
    std::size_t texts = object.textArray ? object.textArray->size() : 0;
    std::size_t pictures = object.pictureDataArray ? object.pictureDataArray->size() : 0;
    // The preview is mandatory here, unlike in the other builders, and at least one text or
    // picture must come with it. One log text covers both cases.
    if (emptyData(object.previewImageData) || (texts == 0 && pictures == 0))
        return refuse("param error: image data is nil");
    if (object.previewImageData->size() > KiteApiMessageAndUrlConverter::kMaxPreview)
        return refuse("param error: preview image data is too big");
    // At most one text and one picture are accepted, so a payload holds one text, one picture or
    // one of each. These refusals and the two size checks after them return without a log line.
    // The title limit repeats the one in urlWithMessage, which has already run when the call comes
    // from there.
    if (units(object.title) > KiteApiMessageAndUrlConverter::kMaxTitle || texts > 1 || pictures > 1)
        return std::nullopt;
    // The count test comes first because front() needs an entry and the optional array needs a
    // value; a count of 1 proves both.
    if (texts == 1 && units(object.textArray->front()) > KiteApiMessageAndUrlConverter::kMaxText)
        return std::nullopt;
    if (pictures == 1 && object.pictureDataArray->front().size() > KiteApiMessageAndUrlConverter::kMaxData)
        return std::nullopt;
    Query query = startQuery("common");
    query.set("objectlocation", core::Value("pasteboard"));
    setTitle(object, query);
    // Texts and pictures travel together as one keyed archive of the object's dictionary, stored
    // under file_data. No separate preview is passed along with it.
    std::optional<core::Bytes> archive =
        core::KeyedArchiver::archivedDataWithRootObject(core::ArchiveObject(object.toDictionary()));
    KiteApiMessageAndUrlConverter::setPasteBoardPrevImageData(std::nullopt, archive);
    return urlWithQueryItem(query, type);
}

std::optional<std::string> urlWithPayObject(const KiteApiPayObject& object, std::uint32_t type) {
    if (!object.OrderNo || object.OrderNo->empty())
        return refuse("param error: PayID is nil");
    // startQuery always sets file_type, so the empty one is removed again: a wallet URL has no
    // such field. The order number is set as it is, not in Base64, while title and description are
    // encoded as usual.
    Query query = startQuery("");
    query.remove("file_type");
    query.set("order_no", core::Value(*object.OrderNo));
    setTitle(object, query);
    return urlWithQueryItemForPay(query, type);
}

} // namespace

void KiteApiMessageAndUrlConverter::setPasteBoardPrevImageData(const std::optional<core::Bytes>& preview,
                                                               const std::optional<core::Bytes>& fileData) {
    // Starts from a fresh dictionary, so an absent argument means its key is absent too, with
    // nothing carried over from an earlier share. The key names must match those getObjectByUrl
    // looks up.
    core::Value large = core::Value::dictionary();
    if (preview)
        large.set("previewimagedata", core::Value(*preview));
    if (fileData)
        large.set("file_data", core::Value(*fileData));
    KiteApiDatastore::instance().setApiLargeData(large);
}

std::optional<std::string>
KiteApiMessageAndUrlConverter::urlWithMessage(const std::shared_ptr<KiteApiMessage>& message) {
    // A null message is refused without a log line; a message without an object is logged.
    if (!message)
        return std::nullopt;
    if (!message->object)
        return refuse("param error: object is nil");
    const KiteApiObject& object = *message->object;
    // Checked before the dispatch, so the builders can take both lengths as settled. Absent title
    // and description pass here; whether a title is required is up to the builder.
    if (units(object.title) > kMaxTitle)
        return refuse("param error: title is too long");
    if (units(object.description) > kMaxDescription)
        return refuse("param error: description is too long");
    // The casts are unchecked and trust kind() to name the real class, so a new subclass must
    // return a kind whose case casts to one of its bases. Kinds without a case, such as Result,
    // give no URL.
    switch (object.kind()) {
    case Kind::Text:
        return urlWithTextObject(static_cast<const KiteApiTextObject&>(object), message->type);
    case Kind::Extend:
        return urlWithExtendObject(static_cast<const KiteApiExtendObject&>(object), message->type, false);
    case Kind::Image:
        return urlWithExtendObject(static_cast<const KiteApiExtendObject&>(object), message->type, true);
    case Kind::URL:
    case Kind::Audio:
    case Kind::Video:
    case Kind::News:
        return urlWithURLObject(static_cast<const KiteApiURLObject&>(object), message->type);
    case Kind::CommonContent:
        return urlWithCommonContentObject(static_cast<const KiteApiCommonContentObject&>(object),
                                          message->type);
    case Kind::Pay:
        return urlWithPayObject(static_cast<const KiteApiPayObject&>(object), message->type);
    default:
        return std::nullopt;
    }
}

// The inverse of the builders: names and addresses come from the query, bytes from the datastore.
// A missing field becomes an absent optional and does not stop the object from being made; only a
// missing or unknown file_type gives null.
std::shared_ptr<KiteApiObject> KiteApiMessageAndUrlConverter::getObjectByUrl(const core::Value& queryItem) {
    auto text = [&](const char* key) -> std::optional<std::string> {
        const core::Value& value = queryItem.get(key);
        if (!value.isString())
            return std::nullopt;
        return KiteOpenApiUtility::UTF8StringWithBase64String(value.asString());
    };
    const std::string fileType = queryItem.get("file_type").stringValue();
    if (!queryItem.get("file_type").isString())
        return nullptr;
    std::optional<std::string> title = text("title");
    std::optional<std::string> description = text("description");
    std::optional<std::string> link = text("url");
    // Fetched once and kept in a local, so that the preview and the data of one object come from
    // the same snapshot.
    core::Value large = KiteApiDatastore::instance().getApiLargeData();
    auto bytes = [&](const char* key) -> std::optional<core::Bytes> {
        const core::Value& value = large.get(key);
        return value.isData() ? std::optional<core::Bytes>(value.asData()) : std::nullopt;
    };
    if (fileType == "text") {
        auto object = KiteApiTextObject::objectWithText(text("file_data"));
        object->title = title;
        object->description = description;
        return object;
    }
    // The builders here write "img"; "image" is accepted on reading as well.
    if (fileType == "img" || fileType == "image")
        return KiteApiExtendObject::objectWithData<KiteApiImageObject>(
            bytes("file_data"), bytes("previewimagedata"), title, description);
    if (fileType == "file")
        return KiteApiExtendObject::objectWithData(bytes("file_data"), bytes("previewimagedata"), title,
                                                   description);
    if (fileType == "audio")
        return KiteApiAudioObject::objectWithURL(link, title, description, bytes("previewimagedata"));
    if (fileType == "video")
        return KiteApiVideoObject::objectWithURL(link, title, description, bytes("previewimagedata"));
    if (fileType == "news")
        return KiteApiNewsObject::objectWithURL(link, title, description, bytes("previewimagedata"));
    // The 0 is the content type that fileTypeOf turns back into "url".
    if (fileType == "url")
        return KiteApiURLObject::objectWithURL(link, title, description, bytes("previewimagedata"), 0);
    if (fileType == "common")
        return KiteApiCommonContentObject::objectWithDictionary(large);
    return nullptr;
}

std::shared_ptr<KiteApiMessage>
KiteApiMessageAndUrlConverter::messageWithUrl(const std::optional<std::string>& url) {
    // Tested before decoding, because these URLs are read by KiteWebViewKit and not by the host
    // and path rules below.
    if (KiteWebViewKit::canHanleOpenUrlFromSafari(url))
        return KiteWebViewKit::messageWithSafariUrl(url);
    auto decoder = KiteApiURLDecoder::decoderWithUrl(url);
    // An empty query ends the call even for "/pick", which reads nothing from the query but still
    // needs at least one item in it.
    if (!decoder || decoder->host.empty() || decoder->queryItem().size() == 0)
        return nullptr;
    const core::Value& query = decoder->queryItem();
    if (decoder->host == "request_from_kite") {
        if (decoder->path == "/pick")
            return KiteApiMessage::messageWithObject(nullptr, 3);
        // getObjectByUrl may return null here, for example on an unknown file_type; that null is
        // passed on as the message's object.
        if (decoder->path == "/view")
            return KiteApiMessage::messageWithObject(getObjectByUrl(query), 1);
        return nullptr;
    }
    if (decoder->host == "response_from_kite") {
        // Each field is optional, and an answer without any of them still becomes a message of
        // type 6. error is taken as it stands, while the description and the extra info are
        // decoded from Base64.
        auto result = std::make_shared<KiteApiResultObject>();
        if (query.get("error").isString())
            result->error = query.get("error").asString();
        if (query.get("error_description").isString())
            result->errorDescription =
                KiteOpenApiUtility::UTF8StringWithBase64String(query.get("error_description").asString());
        if (query.get("error_extend_info").isString())
            result->extendInfo =
                KiteOpenApiUtility::UTF8StringWithBase64String(query.get("error_extend_info").asString());
        return KiteApiMessage::messageWithObject(result, 6);
    }
    return nullptr;
}

std::shared_ptr<KiteApiMessage>
KiteApiMessageAndUrlConverter::messageWithUrlUsedClipboard(const std::optional<std::string>& url) {
    if (KiteWebViewKit::canHanleOpenUrlFromSafari(url))
        return KiteWebViewKit::messageWithSafariUrl(url);
    auto decoder = KiteApiURLDecoder::decoderWithUrl(url);
    // The comparison is exact, so "TRUE" or "1" gives null. The query only signals that a message
    // is waiting; its content comes from the datastore.
    if (!decoder || decoder->queryItem().get("NeedToGetData").stringValue() != "true")
        return nullptr;
    return KiteApiDatastore::instance().getApiMessage();
}

} // namespace lirvo
