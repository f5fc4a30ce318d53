/*
 * Models the three requests as small classes over one base, whose type number comes from the
 * derived constructor.
 */
#pragma once

#include "connect/KiteApiObject.h"

#include <cstdint>
#include <memory>

namespace lirvo {

// A request between the application and Kite: 0 get-message (from Kite),
// 1 send-message (to Kite), 2 show-message (from Kite).
class KiteBaseReq {
public:
    // Virtual, so a request can be destroyed through a base pointer and told apart by dynamic
    // cast.
    virtual ~KiteBaseReq() = default;
    std::int32_t type{0};

protected:
    // Protected, so a new request is made through a derived class, which passes its own number.
    explicit KiteBaseReq(std::int32_t type)
        : type(type) {}
};

class GetMessageFromKiteReq final : public KiteBaseReq {
public:
    GetMessageFromKiteReq()
        : KiteBaseReq(0) {}
    static std::shared_ptr<GetMessageFromKiteReq> req() { return std::make_shared<GetMessageFromKiteReq>(); }
};

class SendMessageToKiteReq final : public KiteBaseReq {
public:
    SendMessageToKiteReq()
        : KiteBaseReq(1) {}
    // May be null: reqWithContent() stores what it gets without a check.
    KiteApiObjectPtr message;
    static std::shared_ptr<SendMessageToKiteReq> reqWithContent(KiteApiObjectPtr content) {
        auto req = std::make_shared<SendMessageToKiteReq>();
        req->message = std::move(content);
        return req;
    }
};

class ShowMessageFromKiteReq final : public KiteBaseReq {
public:
    ShowMessageFromKiteReq()
        : KiteBaseReq(2) {}
    KiteApiObjectPtr message;
    static std::shared_ptr<ShowMessageFromKiteReq> reqWithContent(KiteApiObjectPtr content) {
        auto req = std::make_shared<ShowMessageFromKiteReq>();
        req->message = std::move(content);
        return req;
    }
};

} // namespace lirvo
