/*
 * Sends the older feedback call and keeps three members of its reply. The state set before sending
 * is what parseJSON checks when the reply arrives.
 */
#include "service/FeedBackService.h"

#include "foundation/encoding/UrlEncoding.h"
#include "foundation/json/Json.h"
#include "service/ReplyFields.h"

namespace lirvo {

void FeedBackService::sendFeedBack(const core::Value& content, const core::Value& phones,
                                   const core::Value& mails, std::weak_ptr<ChangeOutcomeDelegate> outcomes) {
    setCallState(0);
    InitCommonParamsWithURL(m_constants.feedBack());
    markChangesServiceState(std::move(outcomes));
    addParam("u", core::Value(Constants::kAgentId), true);
    // Signs the same agent id that goes out as "u"; the two must change together.
    addParam("m", core::Value(Constants::feedBackSign(Constants::kAgentId)), true);
    addParam("lx", core::Value(encoding::URLEncodedString(kFeedBackKind)), true);
    addParam("mobile", phones, true);
    addParam("content", ReplyFields::percentEncoded(content), true);
    addParam("email", mails, true);
    sendGet();
}

void FeedBackService::parseJSON(const std::string& text) {
    if (feedBackServiceState() == 0)
        parseFeedBack(json::JSONValue(text));
}

void FeedBackService::parseFeedBack(const core::Value& reply) {
    // All three are overwritten together, so no member of an earlier reply survives beside newer
    // ones.
    m_retmsg = reply["retmsg"];
    m_error = reply["error"];
    m_reqdata = reply["reqdata"];
}

} // namespace lirvo
