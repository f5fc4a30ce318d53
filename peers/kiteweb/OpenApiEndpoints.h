#pragma once

#include "kiteweb/KiteLoggedRequest.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kiteweb {

// The Open API cgi paths the stand-in answers on its TLS listener, each with
// invented data in the vendor's reply shape {"ret": 0, "msg": "", ...}.
// Every call must carry the common parameters; a call without them is
// answered {"ret": 100001, "msg": "缺少参数<name>"} (the vendor's "bad
// parameters" range). Later work adds paths with add().
class OpenApiEndpoints final {
public:
    using Handler = std::function<nlohmann::json(const KiteLoggedRequest& request)>;

    struct Endpoint {
        std::string method; // "GET", "POST" or "ANY"
        Handler handle;
    };

    static constexpr int kMissingParameterRet = 100001;
    static constexpr int kWrongMethodRet = 100002;

    // The paths built in: the fourteen operations of the login facade
    // ("/user/get_user_info", "/photo/list_album", "/user/set_user_face", …)
    // and the microblog posts "/t/add_t" and "/t/add_pic_t".
    OpenApiEndpoints();

    void add(const std::string& path, Endpoint endpoint);
    bool knows(const std::string& path) const;
    std::vector<std::string> paths() const;

    // The reply to a request on a known path: the common parameters checked,
    // then the endpoint's answer.
    nlohmann::json answer(const KiteLoggedRequest& request) const;

    // The parameters every call carries (besides the credentials).
    static const std::vector<std::string>& commonParameters();
    // The first common parameter missing or empty, if any: the SDK
    // information, "format" "json", "oauth_consumer_key", and either
    // "access_token" with "openid" or "skey" with "uin".
    static std::optional<std::string> missingCommonParameter(const KiteLoggedRequest& request);

private:
    std::map<std::string, Endpoint> m_endpoints;
};

} // namespace kiteweb
