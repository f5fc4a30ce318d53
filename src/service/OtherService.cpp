#include "service/OtherService.h"

#include "core/ValueText.h"
#include "foundation/json/Json.h"
#include "service/ReplyFields.h"

namespace lirvo {

namespace {

// A reply that is not a JSON object is no answer at all; one whose "isok"
// reads as 0 (the number or the text) reports failure.
bool failed(const core::Value& reply) {
    return !reply.isDictionary() || ReplyFields::isFailure(reply);
}

} // namespace

void OtherService::feedBack(const core::Value& dic, std::weak_ptr<ChangeOutcomeDelegate> outcomes) {
    setCallState(kFeedBackState);
    PostInitCommonParamsWithURL(m_constants.feedBack());
    markChangesServiceState(std::move(outcomes));
    postaddParam("content", ReplyFields::percentEncoded(dic["content"]));
    postaddParam("agent_id", core::Value(Constants::kAgentId));
    postaddParam("code", core::Value(Constants::requestCode({Constants::kAgentId})));
    postaddParam("os", core::Value(Constants::kDefaultOs));
    postaddParam("soft_version", dic["soft_version"]);
    for (const char* name : {"app_name", "tem_resol", "tem_no", "tem_title", "mobile", "os_version"})
        postaddParam(name, ReplyFields::percentEncoded(dic[name]));
    sendPost();
}

void OtherService::getSigned(unsigned state, const std::string& path, bool newStyle) {
    setCallState(static_cast<int>(state));
    if (newStyle)
        InitCommonParamsWithURLNew(path);
    else
        InitCommonParamsWithURL(path);
    addParam("os", core::Value(Constants::kDefaultOs));
    addParam("code", core::Value(Constants::requestCode({Constants::kDefaultOs})));
    sendGet();
}

void OtherService::AppList(const core::Value& /*ignored*/) {
    getSigned(kAppListState, m_constants.AppList(), true);
}

void OtherService::AppAppos(const core::Value& /*ignored*/) {
    getSigned(kAppApposState, m_constants.AppAppos());
}

void OtherService::AppActivity(const core::Value& /*ignored*/) {
    getSigned(kAppActivityState, m_constants.AppActivity());
}

void OtherService::AppListActivity(const core::Value& /*ignored*/) {
    getSigned(kAppListActivityState, m_constants.AppListActivity());
}

void OtherService::parseJSON(const std::string& text) {
    const core::Value reply = json::JSONValue(text);
    switch (otherServiceState()) {
    case kFeedBackState:
        parsefeedBack(reply);
        break;
    case kAppListState:
        m_AppList = failed(reply) ? core::Value() : ReplyFields::objectsOnly(reply["result"]);
        judgeRead(reply, m_AppList.isArray());
        break;
    case kAppApposState:
        m_AppAppos = failed(reply) ? core::Value() : reply["result"];
        break;
    case kAppActivityState:
        m_AppActivity = failed(reply) ? core::Value() : reply["result"];
        break;
    case kAppListActivityState:
        parseAppListActivity(reply);
        break;
    default:
        break;
    }
}

void OtherService::parsefeedBack(const core::Value& reply) {
    m_feedBack = failed(reply) ? core::Value() : reply;
    m_feedBackRefusal =
        reply.isDictionary() && m_feedBack.isNull() ? core::textOrEmpty(reply["msg"]) : std::string();
}

void OtherService::parseAppListActivity(const core::Value& reply) {
    judgeRead(reply, reply.isDictionary() && !ReplyFields::isFailure(reply) && reply["result"].isArray());
    // Only a reply that says "isok" 0 takes the list away (the tab asks again
    // next time); one that cannot be read leaves the list as it was (a screen
    // holding it keeps what it shows); an answer fills it with what it holds.
    if (reply.isDictionary() && ReplyFields::isFailure(reply)) {
        m_AppListActivity.reset();
        return;
    }
    if (!readVerdict().isAnswered())
        return;
    if (!m_AppListActivity)
        m_AppListActivity = makeItemList<AppListActivityItem>();
    m_AppListActivity->clear();
    for (const core::Value& entry : reply["result"].itemsView()) {
        if (!entry.isDictionary())
            continue;
        m_AppListActivity->push_back(std::make_shared<AppListActivityItem>(
            AppListActivityItem{entry["activity_name"], entry["activity_url"], entry["activity_starttime"],
                                entry["activity_endtime"]}));
    }
}

} // namespace lirvo
