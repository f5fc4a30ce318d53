/*
 * Registers the application with the Kite app and sends messages to that app as URLs. Registration
 * puts ids, a scheme and a plugin record into KiteApiDatastore, and sendMessage does not use the
 * app until the scheme is there. A message passes checks on the app, the registration, its type
 * and its payload before the converter turns it into a URL to open. Links have two detours: the
 * web share when the app cannot take them, and a preview download before sending.
 */
#include "connect/KiteApi.h"

#include "connect/KiteApiAdItem.h"
#include "connect/KiteApiDatastore.h"
#include "connect/KiteApiLog.h"
#include "connect/KiteApiMessage.h"
#include "connect/KiteApiMessageAndUrlConverter.h"
#include "connect/KiteApiTaskDownloadURLObjectPreviewData.h"
#include "connect/KiteApiURLObject.h"
#include "connect/KiteHosts.h"
#include "connect/KiteOpenApiUtility.h"
#include "connect/KitePluginMetadata.h"
#include "connect/KiteSendResult.h"
#include "connect/KiteWebViewKit.h"
#include "core/Bundle.h"
#include "core/FileSystem.h"

namespace lirvo {

namespace {

using Kind = KiteApiObject::Kind;

std::optional<std::string> infoString(const std::string& key) {
    core::Value value = core::Bundle::objectForInfoDictionaryKey(key);
    return value.isString() ? std::optional<std::string>(value.asString()) : std::nullopt;
}

// The first non-empty icon list of the information dictionary.
std::vector<std::string> iconNames() {
    for (const char* key : {"CFBundleIconFiles", "Icon files"}) {
        core::Value list = core::Bundle::objectForInfoDictionaryKey(key);
        std::vector<std::string> names;
        for (const auto& name : list.items())
            if (name.isString())
                names.push_back(name.asString());
        // A list without any non-empty result is skipped, and the next key is tried.
        if (!names.empty())
            return names;
    }
    for (const char* key : {"CFBundleIconFile", "Icon file"})
        if (auto name = infoString(key); name && !name->empty())
            return {*name};
    return {};
}

std::optional<core::Bytes> resource(const std::string& name, const std::string& type) {
    std::string path = core::Bundle::pathForResource(name, type);
    if (path.empty())
        return std::nullopt;
    std::optional<core::Bytes> bytes = core::FileSystem::readFile(path);
    // An empty file counts as missing, so no blank icon is recorded.
    if (!bytes || bytes->empty())
        return std::nullopt;
    return bytes;
}

} // namespace

void KiteApi::registerKiteConnectAppId(const std::optional<std::string>& appId) {
    KiteApiDatastore::instance().appId = appId;
}

void KiteApi::registerKiteConnectOpenId(const std::optional<std::string>& openId) {
    KiteApiDatastore::instance().openId = openId;
}

void KiteApi::registerPluginWithId(const std::string& scheme) {
    auto record = std::make_shared<KitePluginMetadata>();
    record->scheme = scheme;
    record->bundleIdentifier = core::Bundle::identifier();
    record->version = infoString("CFBundleVersion");
    record->displayName = infoString("CFBundleDisplayName");
    for (const auto& name : iconNames()) {
        // Counts icons actually loaded, so a name whose file is missing does not use up one of the
        // two places.
        if (record->iconFiles.size() >= 2)
            break;
        std::size_t dot = name.find('.');
        if (dot == std::string::npos)
            continue;
        // The type is the part between the first and second dot: "logo.png" gives "logo" and
        // "png", and so does "logo.png.bak", though the record keeps the full name as its key.
        std::size_t next = name.find('.', dot + 1);
        std::string type =
            name.substr(dot + 1, next == std::string::npos ? std::string::npos : next - dot - 1);
        if (auto bytes = resource(name.substr(0, dot), type))
            record->iconFiles[name] = *bytes;
    }
    if (record->iconFiles.empty())
        if (auto bytes = resource("icon", "png"))
            record->iconFiles["icon.png"] = *bytes;
    KiteApiDatastore::instance().registerWithMetadata(record);
    // sendMessage tests this value; without it a message bound for the app ends as
    // kKiteSendNotRegistered.
    KiteApiDatastore::instance().scheme = scheme;
}

int KiteApi::sendMessage(const std::shared_ptr<KiteApiMessage>& message) {
    const KiteApiObjectPtr object = message ? message->object : nullptr;
    const bool isLink = object && object->isURL();
    // Links alone have a web route, which needs neither the app nor a registered scheme; anything
    // else gets an error code.
    if (!isKiteInstalled())
        return isLink ? KiteWebViewKit::instance().shareToFriend(message) : kKiteSendNotInstalled;
    // Payments are tested with the wallet probe alone; the general probe is not consulted for
    // them.
    if (object && object->kind() == Kind::Pay) {
        if (!isKiteSupportApiForWallet())
            return kKiteSendUnsupported;
    } else if (!isKiteSupportApi()) {
        return isLink ? KiteWebViewKit::instance().shareToFriend(message) : kKiteSendUnsupported;
    }
    if (!KiteApiDatastore::instance().scheme)
        return kKiteSendNotRegistered;
    if (message->type != 2 && message->type != 4 && message->type != 5) {
        KITE_API_LOG("parame error: illegal message type");
        return kKiteSendIllegalMessageType;
    }
    if (!object) {
        KITE_API_LOG("param error: nil object");
        return kKiteSendNoPayload;
    }
    // This is an allow list: a kind added to the enum is refused until it is named here.
    switch (object->kind()) {
    case Kind::Text:
    case Kind::Extend:
    case Kind::Image:
    case Kind::URL:
    case Kind::Audio:
    case Kind::Video:
    case Kind::News:
    case Kind::CommonContent:
    case Kind::Pay:
        break;
    default:
        KITE_API_LOG("param error: illegal object type");
        return kKiteSendIllegalPayload;
    }
    if (isLink) {
        const auto& link = static_cast<const KiteApiURLObject&>(*object);
        // A link with a picture address but no picture bytes is held back: the task gets the
        // message and the caller gets kKiteSendFetchingPreview, with no URL opened yet. A message
        // already tied to a task skips this step, which keeps it from starting another download.
        if (link.previewImageURL && !link.previewImageData && !message->isAssociatedWithTask()) {
            auto task = std::make_shared<KiteApiTaskDownloadURLObjectPreviewData>(message);
            task->postOnMainThread();
            return kKiteSendFetchingPreview;
        }
    }
    std::optional<std::string> url = KiteApiMessageAndUrlConverter::urlWithMessage(message);
    if (!url) {
        KITE_API_LOG("param error: illegal object param");
        return kKiteSendIllegalPayload;
    }
    // openURL reports success as 0, hence the comparison.
    return KiteOpenApiUtility::openURL(url) == 0 ? kKiteSendHandedOver : kKiteSendNotHandedOver;
}

std::shared_ptr<KiteApiMessage> KiteApi::handleOpenURL(const std::optional<std::string>& url) {
    return KiteApiMessageUtil::messageWithURL(url);
}

std::optional<std::vector<std::shared_ptr<KiteApiAdItem>>> KiteApi::getAdItemArray() {
    return KiteApiDatastore::instance().getAdItemArray();
}

bool KiteApi::isKiteInstalled() {
    return KiteOpenApiUtility::canOpenURL(std::string(kKiteProbe));
}

bool KiteApi::isKiteSupportApi() {
    return KiteOpenApiUtility::canOpenURL(std::string(kApiProbe));
}

bool KiteApi::isKiteSupportApiForWallet() {
    return KiteOpenApiUtility::canOpenURL(std::string(kWalletProbe));
}

std::string KiteApi::getKiteInstallURL() {
    return KiteHosts::storePageAddress();
}

bool KiteApi::openKiteApp() {
    // Without a registered scheme the address simply ends after "=", and opening it is still
    // tried.
    return KiteOpenApiUtility::openURL("mkite://sourceScheme=" +
                                       KiteApiDatastore::instance().scheme.value_or("")) == 0;
}

} // namespace lirvo
