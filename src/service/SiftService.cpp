/*
 * Sends the hotel-filter queries and the crash-record post, and turns each reply into one member.
 * Each call records its own state, starts a request, adds its parameters and sends it. When the
 * reply arrives, parseJSON reads that state back to choose the member to fill, so a new call needs
 * a state of its own and a matching case in the switch.
 */
#include "service/SiftService.h"

#include "foundation/json/Json.h"
#include "service/ReplyFields.h"

namespace lirvo {

using core::Value;

SiftService::SiftService()
    : ServiceBase(kSiftServiceHandle) {}

void SiftService::checkPinpaiByCity(const Value& dic) {
    setCallState(kCheckPinpaiByCity);
    InitCommonParamsWithURLNew(m_constants.checkPinpaiByCity());
    addParam("ecityid", dic["ecityid"]);
    addParam("code", requestCode({dic["ecityid"]}));
    addParam("os", Constants::kDefaultOs);
    sendGet();
}

void SiftService::getLiansuoByCity(const Value& dic) {
    setCallState(kGetLiansuoByCity);
    InitCommonParamsWithURLNew(m_constants.getLiansuoByCity());
    addParam("ecityid", dic["ecityid"]);
    addParam("type", dic["type"]);
    addParam("os", Constants::kDefaultOs);
    addParam("code", requestCode({dic["ecityid"], dic["type"]}));
    sendGet();
}

void SiftService::checkSqDibiao(const Value& dic) {
    setCallState(kCheckSqDibiao);
    InitCommonParamsWithURLNew(m_constants.checkSqDibiao());
    addParam("cityid", dic["cityid"]);
    addParam("os", Constants::kDefaultOs);
    addParam("code", requestCode({dic["cityid"]}));
    sendGet();
}

void SiftService::getSaixuan(const Value& dic) {
    setCallState(kGetSaixuan);
    InitCommonParamsWithURLNew(m_constants.getSaixuan());
    addParam("type", dic["type"]);
    addParam("cityid", dic["cityid"]);
    addParam("os", Constants::kDefaultOs);
    // The type is sent but stays out of the code, unlike in getLiansuoByCity, where both values go
    // in.
    addParam("code", requestCode({dic["cityid"]}));
    sendGet();
}

void SiftService::app_error_feedback(const Value& dic) {
    setCallState(kAppErrorFeedback);
    // Dropping the previous verdict before sending keeps a reader from taking it for the answer to
    // this post.
    m_errorFeedbackAccepted.reset();
    // Resolved once because the same value must go into both the code and the agent_id parameter;
    // a dictionary without one uses the default in both places.
    const Value agentId = ReplyFields::valueOr(dic, "agent_id", Value(Constants::kAgentId));
    PostInitCommonParamsWithURL(m_constants.app_error_feedback());
    markBackgroundPost();
    postaddParam("os", Constants::kDefaultOs);
    postaddParam("code", requestCode({agentId}));
    postaddParam("agent_id", agentId);
    postaddParam("title1", dic["title1"]);
    postaddParam("title2", dic["title2"]);
    postaddParam("body", dic["body"]);
    sendPost();
}

void SiftService::parseJSON(const std::string& text) {
    Value reply = json::JSONValue(text);
    switch (siftServiceState()) {
    case kCheckPinpaiByCity:
        // The member is overwritten before the reply is judged, so an earlier city's list does not
        // outlive a failed call. The judgement asks whether an array came out, not whether it has
        // entries.
        m_checkPinpaiByCityArray = ReplyFields::objectsOnly(ReplyFields::payload(reply));
        judgeRead(reply, m_checkPinpaiByCityArray.isArray());
        break;
    case kGetLiansuoByCity:
        m_getLiansuoByCityArray = ReplyFields::objectsOnly(ReplyFields::payload(reply));
        judgeRead(reply, m_getLiansuoByCityArray.isArray());
        break;
    case kCheckSqDibiao:
        m_arrayCheckSqDibiao = ReplyFields::objectsOnly(ReplyFields::payload(reply));
        judgeRead(reply, m_arrayCheckSqDibiao.isArray());
        break;
    case kGetSaixuan:
        m_arrayGetSaixuan = ReplyFields::objectsOnly(ReplyFields::payload(reply));
        judgeRead(reply, m_arrayGetSaixuan.isArray());
        break;
    case kAppErrorFeedback:
        // The dictionary test comes first, so isFailure is asked only about a JSON object and
        // other replies count as not accepted.
        m_errorFeedbackAccepted = reply.isDictionary() && !ReplyFields::isFailure(reply);
        break;
    default:
        break;
    }
}

} // namespace lirvo
