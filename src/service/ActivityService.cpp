#include "service/ActivityService.h"

#include "foundation/json/Json.h"
#include "service/ReplyFields.h"

namespace lirvo {

void ActivityService::getActivity(const core::Value& /*ignored*/) {
    InitCommonParamsWithURL(m_constants.activityImage());
    addParam("os", core::Value(Constants::kDefaultOs));
    addParam("code", core::Value(Constants::requestCode({Constants::kDefaultOs})));
    sendGet2();
}

void ActivityService::parseJSON(const std::string& text) {
    parseActivity(json::JSONValue(text));
}

void ActivityService::parseActivity(const core::Value& reply) {
    const core::Value& result = reply["result"];
    if (!ReplyFields::isSuccess(reply) || result.isNull())
        return;
    // A successful reply without a picture means there is no promotion now:
    // the banner goes back to the built-in picture.
    m_activityArray->clear();
    if (result["pic"].isNull())
        return;
    auto item = std::make_shared<ActivityItem>();
    item->activityName = result["name"];
    item->activityPic = result["pic"];
    item->activityUrl = result["url"];
    m_activityArray->push_back(std::move(item));
}

} // namespace lirvo
