#pragma once

#include <memory>
#include <optional>

namespace lirvo {

class HeronApiReq;
class HeronApiResp;

// Hears the requests the Kite side sends through app-to-app messages.
class HeronApiInterfaceDelegate {
public:
    virtual ~HeronApiInterfaceDelegate() = default;

    // YES when the delegate takes the request; NO makes the interface answer
    // it with return code -1. None: the delegate does not take requests at
    // all (the request is consumed without an answer).
    virtual std::optional<bool> onHeronReq(const std::shared_ptr<HeronApiReq>& /*request*/) {
        return std::nullopt;
    }
    virtual void onHeronResp(const std::shared_ptr<HeronApiResp>& /*response*/) {}
};

} // namespace lirvo
