/*
 * Answers Open API calls with invented JSON by looking up the request's path in a table that the
 * constructor fills through add(). Requests enter at answer(), which finds the path, then checks
 * the method, then the common parameters and credentials, and only then runs the endpoint's
 * handler. The built-in handlers keep no state between calls: what varies in a reply comes from
 * the request's parameters, files and sequence number. The table is a plain map without a lock, so
 * add() must not run while another thread is answering.
 */
#include "kiteweb/OpenApiEndpoints.h"

namespace kiteweb {

namespace {

// The base object each handler extends with its own fields. Both inner lists are pairs that start
// with a string, which is why the JSON library builds an object here and not an array.
nlohmann::json ok() {
    return {{"ret", 0}, {"msg", ""}};
}

nlohmann::json userInfo(const KiteLoggedRequest&) {
    nlohmann::json reply = ok();
    reply["is_lost"] = 0;
    reply["nickname"] = "小风筝";
    reply["gender"] = "女";
    reply["figureurl"] = "http://kite.example/face/30";
    reply["vip"] = "0";
    reply["level"] = "0";
    return reply;
}

nlohmann::json vipInfo(const KiteLoggedRequest&) {
    nlohmann::json reply = ok();
    reply["is_vip"] = 1;
    reply["vip_level"] = 3;
    reply["is_year_vip"] = 0;
    return reply;
}

nlohmann::json albums(const KiteLoggedRequest&) {
    nlohmann::json reply = ok();
    reply["albumnum"] = 2;
    reply["album"] = nlohmann::json::array({
        {{"albumid", "a-1001"}, {"name", "西湖"}, {"picnum", 12}, {"priv", 1}},
        {{"albumid", "a-1002"}, {"name", "Hotel rooms"}, {"picnum", 3}, {"priv", 1}},
    });
    return reply;
}

nlohmann::json uploadPicture(const KiteLoggedRequest& request) {
    nlohmann::json reply = ok();
    reply["albumid"] = request.param("albumid");
    // The request's number makes the identifier differ from one upload to the next: request 7 gets
    // "p-7".
    reply["lloc"] = "p-" + std::to_string(request.sequence);
    reply["height"] = 0;
    reply["width"] = 0;
    // Set before the loop so that an upload without files still answers an empty array instead of
    // lacking the key. Only names and sizes are reported; the bytes are not copied into the reply.
    reply["files"] = nlohmann::json::array();
    for (const auto& file : request.files)
        reply["files"].push_back(
            {{"name", file.field}, {"filename", file.fileName}, {"size", file.data.size()}});
    return reply;
}

nlohmann::json addShare(const KiteLoggedRequest& request) {
    nlohmann::json reply = ok();
    reply["share_id"] = "s-" + std::to_string(request.sequence);
    return reply;
}

// The answers of the further cgi paths: an identifier made of the path's last
// word and the request's number, beside "ret" 0.
OpenApiEndpoints::Handler withId(std::string key) {
    // The key is captured by value because the handler outlives this call. With "albumid", request
    // 12 is answered "albumid": "albumid-12" beside "ret" and "msg".
    return [key](const KiteLoggedRequest& request) {
        nlohmann::json reply = ok();
        reply[key] = key + "-" + std::to_string(request.sequence);
        return reply;
    };
}

nlohmann::json photos(const KiteLoggedRequest& request) {
    nlohmann::json reply = ok();
    reply["albumid"] = request.param("albumid");
    // The braces are the argument list, the one photo object and its first pair. With one level
    // less the result would be an array of two string arrays.
    reply["photos"] = nlohmann::json::array({{{"lloc", "p-2001"}, {"name", "湖边"}}});
    return reply;
}

nlohmann::json vipRichInfo(const KiteLoggedRequest&) {
    nlohmann::json reply = ok();
    reply["is_high_vip"] = 0;
    reply["vip_start"] = "1765555200";
    reply["vip_end"] = "1797091200";
    return reply;
}

nlohmann::json friendList(const KiteLoggedRequest&) {
    nlohmann::json reply = ok();
    reply["data"] = {{"info", nlohmann::json::array({{{"nick", "西风"}, {"openid", "F00D0001"}},
                                                     {{"nick", "Kite friend"}, {"openid", "F00D0002"}}})}};
    return reply;
}

nlohmann::json pageFans(const KiteLoggedRequest& request) {
    nlohmann::json reply = ok();
    // No fan list is consulted: a page_id with any text counts as a fan, an absent or empty one
    // does not.
    reply["isfans"] = request.param("page_id").empty() ? 0 : 1;
    return reply;
}

nlohmann::json userFace(const KiteLoggedRequest& request) {
    nlohmann::json reply = ok();
    reply["files"] = nlohmann::json::array();
    for (const auto& file : request.files)
        reply["files"].push_back(
            {{"name", file.field}, {"filename", file.fileName}, {"size", file.data.size()}});
    return reply;
}

} // namespace

OpenApiEndpoints::OpenApiEndpoints() {
    add("/photo/list_photo", {"GET", photos});
    add("/photo/add_album", {"POST", withId("albumid")});
    add("/blog/add_one_blog", {"POST", withId("blogid")});
    add("/user/check_page_fans", {"GET", pageFans});
    add("/talktalk/add_topic", {"POST", withId("topicid")});
    add("/user/get_vip_rich_info", {"GET", vipRichInfo});
    add("/friends/match_nick_tips_robin", {"GET", friendList});
    add("/friends/get_intimate_friends_robin", {"GET", friendList});
    add("/user/set_user_face", {"POST", userFace});
    add("/t/add_t", {"POST", withId("id")});
    add("/t/add_pic_t", {"POST", withId("id")});
    add("/user/get_user_info", {"GET", userInfo});
    add("/user/get_vip_info", {"GET", vipInfo});
    add("/photo/list_album", {"GET", albums});
    add("/photo/upload_pic", {"POST", uploadPicture});
    add("/share/add_share", {"POST", addShare});
}

void OpenApiEndpoints::add(const std::string& path, Endpoint endpoint) {
    // Assignment through the index replaces an existing entry, so adding a built-in path again
    // overrides its method and handler.
    m_endpoints[path] = std::move(endpoint);
}

bool OpenApiEndpoints::knows(const std::string& path) const {
    return m_endpoints.count(path) != 0;
}

std::vector<std::string> OpenApiEndpoints::paths() const {
    std::vector<std::string> out;
    // The map is ordered by key, so the paths come out sorted, not in the order they were added.
    for (const auto& [path, endpoint] : m_endpoints)
        out.push_back(path);
    return out;
}

const std::vector<std::string>& OpenApiEndpoints::commonParameters() {
    static const std::vector<std::string> names = {
        "sdkv", "sdkp", "status_os", "status_machine", "status_version", "format", "oauth_consumer_key"};
    return names;
}

// Reports one name at a time, in a fixed order: the listed parameters, the value of "format", then
// the credentials.
std::optional<std::string> OpenApiEndpoints::missingCommonParameter(const KiteLoggedRequest& request) {
    for (const std::string& name : commonParameters()) {
        if (request.param(name).empty())
            return name;
    }
    // A format that is present but not "json", such as "xml", is reported like a missing one.
    if (request.param("format") != "json")
        return std::string("format");
    const bool byToken = !request.param("access_token").empty();
    const bool byKey = !request.param("skey").empty();
    // The token takes precedence over the key: with access_token but no openid the answer is
    // "openid", even when skey and uin are both there.
    if (byToken)
        return request.param("openid").empty() ? std::optional<std::string>("openid") : std::nullopt;
    if (byKey)
        return request.param("uin").empty() ? std::optional<std::string>("uin") : std::nullopt;
    return std::string("access_token");
}

nlohmann::json OpenApiEndpoints::answer(const KiteLoggedRequest& request) const {
    auto found = m_endpoints.find(request.path);
    // An unknown path yields a JSON null rather than an error object, so a caller can tell it from
    // a refusal, which has a "ret".
    if (found == m_endpoints.end())
        return nullptr;
    const Endpoint& endpoint = found->second;
    // The method is compared before the parameters, so a POST without parameters to a GET path
    // gets kWrongMethodRet, not kMissingParameterRet.
    if (endpoint.method != "ANY" && endpoint.method != request.method)
        return {{"ret", kWrongMethodRet}, {"msg", "请求方式错误"}};
    if (std::optional<std::string> missing = missingCommonParameter(request))
        return {{"ret", kMissingParameterRet}, {"msg", "缺少参数" + *missing}};
    return endpoint.handle(request);
}

} // namespace kiteweb
