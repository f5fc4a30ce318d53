#pragma once

#include "core/Value.h"
#include "service/Constants.h"
#include "service/ServiceBase.h"

#include <string>

namespace lirvo {

// The older client of the feedback call: a signed GET. No screen makes one;
// the feedback screen posts through OtherService.
class FeedBackService final : public ServiceBase {
public:
    // The feedback kind the older call sends ("lx"), percent-encoded.
    static constexpr const char* kFeedBackKind = "意见建议";

    FeedBackService()
        : ServiceBase(kFeedBackServiceHandle) {}

    unsigned feedBackServiceState() const { return static_cast<unsigned>(callState()); }
    void setFeedBackServiceState(unsigned state) { setCallState(static_cast<int>(state)); }

    // Sends the feedback text with the phone number and the e-mail address
    // (each may be null, then sent as "(null)").
    void sendFeedBack(const core::Value& content, const core::Value& phones, const core::Value& mails,
                      std::weak_ptr<ChangeOutcomeDelegate> outcomes);

    // Members of the last reply (null when it had none), kept until the next.
    const core::Value& feedBack_retmsg() const { return m_retmsg; }
    const core::Value& feedBack_error() const { return m_error; }
    const core::Value& feedBack_reqdata() const { return m_reqdata; }

    const Constants& constants() const { return m_constants; }

protected:
    void parseJSON(const std::string& text) override;

private:
    void parseFeedBack(const core::Value& reply);

    Constants m_constants;
    core::Value m_retmsg;
    core::Value m_error;
    core::Value m_reqdata;
};

} // namespace lirvo
