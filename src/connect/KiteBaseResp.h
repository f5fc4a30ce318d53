/*
 * Models the three responses over one base that carries the type number and the optional result
 * texts. The derived constructors set the number. Each factory fills only the fields it takes and
 * leaves the others unset.
 */
#pragma once

#include "connect/KiteApiObject.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace lirvo {

// A response between the application and Kite: 0 to a show-message request,
// 1 to a get-message request (both from the application), 2 Kite's answer to
// a send.
class KiteBaseResp {
public:
    virtual ~KiteBaseResp() = default;
    // Numbered separately from KiteBaseReq: a get-message request is 0 there while its response is
    // 1 here, and 0 here answers a show-message request, which is 2 there.
    std::int32_t type{0};
    std::optional<std::string> result;
    std::optional<std::string> errorDescription;
    std::optional<std::string> extendInfo;

protected:
    explicit KiteBaseResp(std::int32_t type)
        : type(type) {}
};

class ShowMessageFromKiteResp final : public KiteBaseResp {
public:
    ShowMessageFromKiteResp()
        : KiteBaseResp(0) {}
    // Leaves extendInfo unset; only the factory of SendMessageToKiteResp takes it.
    static std::shared_ptr<ShowMessageFromKiteResp>
    respWithResult(std::optional<std::string> result, std::optional<std::string> errorDescription) {
        auto resp = std::make_shared<ShowMessageFromKiteResp>();
        resp->result = std::move(result);
        resp->errorDescription = std::move(errorDescription);
        return resp;
    }
};

class GetMessageFromKiteResp final : public KiteBaseResp {
public:
    GetMessageFromKiteResp()
        : KiteBaseResp(1) {}
    KiteApiObjectPtr message;
    // Leaves result and errorDescription unset, so the response carries nothing but its message,
    // which is stored without a null check.
    static std::shared_ptr<GetMessageFromKiteResp> respWithContent(KiteApiObjectPtr content) {
        auto resp = std::make_shared<GetMessageFromKiteResp>();
        resp->message = std::move(content);
        return resp;
    }
};

class SendMessageToKiteResp final : public KiteBaseResp {
public:
    SendMessageToKiteResp()
        : KiteBaseResp(2) {}
    static std::shared_ptr<SendMessageToKiteResp> respWithResult(std::optional<std::string> result,
                                                                 std::optional<std::string> errorDescription,
                                                                 std::optional<std::string> extendInfo) {
        auto resp = std::make_shared<SendMessageToKiteResp>();
        resp->result = std::move(result);
        resp->errorDescription = std::move(errorDescription);
        resp->extendInfo = std::move(extendInfo);
        return resp;
    }
};

} // namespace lirvo
