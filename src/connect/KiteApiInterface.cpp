/*
 * Translates between the public request and response objects and the numbered messages that
 * KiteApi exchanges. Outgoing objects are checked by type number and by actual class, wrapped in a
 * message and passed to KiteApi::sendMessage, whose result is returned. Incoming URLs are decoded
 * by KiteApi and then dispatched by message type to the delegate. The remaining calls forward
 * directly to KiteApi.
 */
#include "connect/KiteApiInterface.h"

#include "connect/KiteApi.h"
#include "connect/KiteApiInterfaceDelegate.h"
#include "connect/KiteApiMessage.h"
#include "connect/KiteApiResultObject.h"
#include "connect/KiteBaseReq.h"
#include "connect/KiteBaseResp.h"

namespace lirvo {

int KiteApiInterface::sendReq(const std::shared_ptr<KiteBaseReq>& req) {
    if (!req || req->type != 1)
        return -1;
    // The type number alone does not prove the class, so the cast is checked too before the
    // message is read.
    auto send = std::dynamic_pointer_cast<SendMessageToKiteReq>(req);
    if (!send)
        return -1;
    return KiteApi::sendMessage(KiteApiMessage::messageWithObject(send->message, 5));
}

int KiteApiInterface::sendResp(const std::shared_ptr<KiteBaseResp>& resp) {
    if (!resp)
        return -1;
    // Response types differ from message types: response 0 goes out as message 2, and response 1
    // as message 4.
    if (resp->type == 0) {
        auto show = std::dynamic_pointer_cast<ShowMessageFromKiteResp>(resp);
        if (!show)
            return -1;
        // The answer to a show request has no content of its own, so its result code and text
        // travel as a result object.
        auto result = std::make_shared<KiteApiResultObject>();
        result->error = show->result;
        result->errorDescription = show->errorDescription;
        return KiteApi::sendMessage(KiteApiMessage::messageWithObject(result, 2));
    }
    if (resp->type == 1) {
        auto get = std::dynamic_pointer_cast<GetMessageFromKiteResp>(resp);
        if (!get)
            return -1;
        return KiteApi::sendMessage(KiteApiMessage::messageWithObject(get->message, 4));
    }
    return -1;
}

bool KiteApiInterface::handleOpenURL(const std::optional<std::string>& url,
                                     KiteApiInterfaceDelegate* delegate) {
    std::shared_ptr<KiteApiMessage> message = KiteApi::handleOpenURL(url);
    if (!message)
        return false;
    switch (message->type) {
    case 1:
        // The delegate is optional. Without one the request is dropped, yet the URL still counts
        // as handled.
        if (delegate)
            delegate->onReq(ShowMessageFromKiteReq::reqWithContent(message->object));
        return true;
    case 3:
        if (delegate)
            delegate->onReq(GetMessageFromKiteReq::req());
        return true;
    case 6: {
        auto result = std::dynamic_pointer_cast<KiteApiResultObject>(message->object);
        // Checked before the delegate, so an answer with a missing or different payload is
        // reported as not handled, whether or not anyone listens.
        if (!result || result->kind() != KiteApiObject::Kind::Result)
            return false;
        if (delegate)
            delegate->onResp(SendMessageToKiteResp::respWithResult(result->error, result->errorDescription,
                                                                   result->extendInfo));
        return true;
    }
    case 2:
    case 4:
    case 5:
        // These are outgoing types, so the message is passed on to KiteApi, and the URL counts as
        // handled only when that send returns 0.
        return KiteApi::sendMessage(message) == 0;
    default:
        return false;
    }
}

bool KiteApiInterface::isKiteInstalled() {
    return KiteApi::isKiteInstalled();
}

bool KiteApiInterface::isKiteSupportApi() {
    return KiteApi::isKiteSupportApi();
}

bool KiteApiInterface::openKite() {
    return KiteApi::openKiteApp();
}

std::string KiteApiInterface::getKiteInstallUrl() {
    return KiteApi::getKiteInstallURL();
}

} // namespace lirvo
