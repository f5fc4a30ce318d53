#pragma once

#include "core/Error.h"

namespace lirvo {

// What a failed request tells of its delivery, recorded on its error (core::Error::note) by the
// HTTP engine on its connection failures and time-outs: whether the whole request (head and body)
// was written to the connection, and whether any byte of a reply came back. Nothing of it is in
// the error's userInfo, so no screen can read it there: only RequestDelivery, the service layer's
// decision on it, links this folder beside the engine.
class DeliveryRecord final : public core::ErrorNote {
public:
    DeliveryRecord(bool requestSentWhole, bool replyStarted)
        : m_requestSentWhole(requestSentWhole)
        , m_replyStarted(replyStarted) {}

    bool requestSentWhole() const { return m_requestSentWhole; }
    bool replyStarted() const { return m_replyStarted; }

    // `error` with these facts recorded on it (replacing a record it held).
    static core::Error recordedOn(core::Error error, bool requestSentWhole, bool replyStarted);
    // The facts `error` carries; null when nothing recorded them.
    static const DeliveryRecord* of(const core::Error& error);

private:
    bool m_requestSentWhole;
    bool m_replyStarted;
};

} // namespace lirvo
