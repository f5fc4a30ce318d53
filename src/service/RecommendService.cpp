/*
 * Requests the recommended apps and turns the reply text into list items; InitCommonParamsWithURL
 * must run before sendGet, which sends the address it prepared.
 */
#include "service/RecommendService.h"

#include "foundation/json/Json.h"

namespace lirvo {

void RecommendService::getRecommendApp() {
    InitCommonParamsWithURL(m_constants.recommendApp());
    sendGet();
}

void RecommendService::parseJSON(const std::string& text) {
    parseRecommendApp(json::JSONValue(text));
}

void RecommendService::parseRecommendApp(const core::Value& reply) {
    // The older reply shape: the kind of "data" decides, "status" and
    // "message" do not.
    const core::Value& data = reply["data"];
    if (!data.isArray())
        return;
    // Cleared only after the array check: an empty array empties the list, a reply without one
    // leaves it.
    m_recommendAppList->clear();
    for (const core::Value& entry : data.itemsView()) {
        if (!entry.isDictionary())
            continue;
        m_recommendAppList->push_back(std::make_shared<RecommendApp>(RecommendApp{
            entry["id"], entry["app_name"], entry["app_desc"], entry["app_icon"], entry["app_downurl"]}));
    }
}

} // namespace lirvo
