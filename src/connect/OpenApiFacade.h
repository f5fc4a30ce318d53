#pragma once

#include "core/Date.h"

#include <optional>
#include <string>

namespace lirvo {

// The login facade as the app-to-app login registry (OpenApi) sees it: the
// app id for the login record, the session fields a login reply sets, and
// the URLs the registry passes on.
class OpenApiFacade {
public:
    virtual ~OpenApiFacade() = default;

    virtual std::optional<std::string> appId() const = 0;
    virtual std::optional<std::string> openId() const = 0;
    virtual void setOpenId(std::optional<std::string> openId) = 0;
    virtual std::optional<std::string> accessToken() const = 0;
    virtual void setAccessToken(std::optional<std::string> token) = 0;
    virtual std::optional<core::Date> expirationDate() const = 0;
    virtual void setExpirationDate(std::optional<core::Date> date) = 0;
    // The token the Kite application hands over with a login (optional).
    virtual void setEncryToken(std::optional<std::string> /*token*/) {}

    // The facade's share of the incoming URLs.
    virtual bool handleOpenURL(const std::string& url) = 0;
    virtual bool oldCanhandleOpenURL(const std::string& url) = 0;
};

} // namespace lirvo
