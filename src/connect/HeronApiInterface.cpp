/*
 * Takes in message URLs from the Kite side and sends answers back by URL. An incoming URL is
 * parsed into one record, and the record's runtime type decides what follows: a request goes to
 * the delegate, and one the delegate declines comes back as a HeronApiResp built from it. Sending
 * passes a chain of checks, then archives the response, packs the bytes into a URL and opens it.
 * The methods are static and keep nothing here; the app id is handed to HeronDataMgr, and the
 * probes ask ui::Application.
 */
#include "connect/HeronApiInterface.h"

#include "connect/HeronApiReq.h"
#include "connect/HeronApiResp.h"
#include "connect/HeronDataMgr.h"
#include "connect/HeronMessagePack.h"
#include "connect/HeronMessageParse.h"
#include "connect/HeronUrlDecoder.h"
#include "ui/Application.h"

namespace lirvo {

namespace {

bool canOpenScheme(const char* scheme) {
    return ui::Application::shared().canOpenURL(std::string(scheme) + "://");
}

} // namespace

bool HeronApiInterface::canOpenURL(const std::optional<std::string>& url,
                                   const std::shared_ptr<HeronApiInterfaceDelegate>& /*delegate*/) {
    // A URL that yields no decoder gives false, and the && keeps null from being dereferenced.
    auto decoder = HeronUrlDecoder::decoderWithUrl(url);
    return decoder && HeronMessageParse::isMessageURL(*decoder);
}

bool HeronApiInterface::handleOpenURL(const std::optional<std::string>& url,
                                      const std::shared_ptr<HeronApiInterfaceDelegate>& delegate) {
    std::shared_ptr<core::Coding> message = HeronMessageParse::parseHeronMessage(url);
    if (!message)
        return false;
    if (auto request = std::dynamic_pointer_cast<HeronApiReq>(message)) {
        if (delegate) {
            std::optional<bool> taken = delegate->onHeronReq(request);
            // Both an empty answer and true end without a response; an explicit false alone builds
            // one. Testing just `!taken` would confuse a delegate that gives no answer with one
            // that refuses.
            if (taken && !*taken) {
                auto response = HeronApiResp::respFromReq(request);
                response->setNRetCode(-1);
                // The returned code does not change the outcome: a declined request with platform
                // 0 gets kOpenRefused here, and the caller still sees true.
                sendRespMessageToHeronApp(response);
            }
        }
        return true;
    }
    if (std::dynamic_pointer_cast<HeronApiResp>(message))
        return false;
    return true;
}

int HeronApiInterface::sendRespMessageToHeronApp(const std::shared_ptr<HeronApiResp>& response) {
    if (!response)
        return kNoResponse;
    // A response without a request counts as platform 0, so the next check refuses it.
    const std::int32_t platform = response->objReq() ? response->objReq()->nPlatform() : 0;
    // Only the Kite space application takes responses: anything else would
    // report success for nothing sent.
    if (platform != 1)
        return kOpenRefused;
    if (!installIphoneKitezone())
        return kKitezoneMissing;
    if (!iphoneKitezoneSupportApi())
        return kKitezoneWithoutApi;
    if (!HeronMessagePack::messageVaild(response))
        return kInvalidMessage;
    std::optional<core::Bytes> data = HeronMessagePack::dataWithHeronReqMessage(response);
    // The limit is inclusive: 10485760 bytes pass, 10485761 give kInvalidMessage. Testing before
    // packing keeps an oversized archive out of packHeronRespMessage.
    if (!data || data->size() > kMaxArchiveBytes)
        return kInvalidMessage;
    std::optional<std::string> url = HeronMessagePack::packHeronRespMessage(*data, platform);
    // kSent means that openURL accepted the URL; nothing here waits for the other application to
    // read it.
    if (!url || !ui::Application::shared().openURL(*url))
        return kOpenRefused;
    return kSent;
}

int HeronApiInterface::sendRespMessaageToThirdApp(const std::shared_ptr<HeronApiResp>& /*response*/,
                                                  const std::optional<std::string>& /*appId*/) {
    return 2;
}

std::optional<std::string> HeronApiInterface::getHeronAppInstallUrl(std::int32_t /*platform*/) {
    return std::nullopt;
}

bool HeronApiInterface::installIphoneKitezone() {
    return canOpenScheme("mkitezone");
}

bool HeronApiInterface::iphoneKitezoneSupportApi() {
    return canOpenScheme(HeronMessagePack::kKitezoneScheme);
}

bool HeronApiInterface::isHeronAppInstall(std::int32_t platform) {
    if (platform == 0)
        return canOpenScheme("mkite");
    if (platform == 1)
        return canOpenScheme("mkitezone");
    return false;
}

bool HeronApiInterface::isHeronAppSupportHeronApi(std::int32_t platform) {
    if (platform == 0)
        return canOpenScheme("heronapi.kite.reqContent");
    if (platform == 1)
        return canOpenScheme(HeronMessagePack::kKitezoneScheme);
    return false;
}

void HeronApiInterface::openThirdApp(const std::optional<std::string>& appId) {
    ui::Application::shared().openURL("heron" + appId.value_or("(null)") + ".content://");
}

void HeronApiInterface::registApp(const std::optional<std::string>& appId) {
    HeronDataMgr::dataCenter().setAppId(appId);
}

} // namespace lirvo
