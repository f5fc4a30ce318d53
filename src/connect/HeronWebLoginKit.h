#pragma once

#include "core/Date.h"
#include "core/Error.h"
#include "core/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lirvo {

class HeronLoginDelegate;

// The web login screen as the login facade drives it: the vendor's
// authorisation page in the layer's own web screen (or a browser it hands
// over to). The facade makes one through the maker set here; the default
// maker wraps the layer's HRLoginViewKit (HRLoginViewKitAdapter). Tests may
// set another; without a maker the web login does not start (the facade
// answers NO).
class HeronWebLoginKit {
public:
    // What the screen reports to the facade (its login view delegate).
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void loginViewKitDidSucceedLogin(HeronWebLoginKit& kit,
                                                 const std::optional<std::string>& serial) = 0;
        // No error: the user cancelled.
        virtual void loginViewKitDidFailuredWithError(HeronWebLoginKit& kit,
                                                      const std::optional<core::Error>& error,
                                                      const std::optional<std::string>& serial) = 0;
    };

    // initWithAppId:redirectURI:permissions:loginDelegate:
    using Maker = std::function<std::shared_ptr<HeronWebLoginKit>(
        const std::string& appId, const std::string& redirectURI, const std::vector<std::string>& permissions,
        std::weak_ptr<Listener> listener)>;
    static void setMaker(Maker maker);
    // Back to the default maker.
    static void resetMaker();
    static const Maker& maker();

    virtual ~HeronWebLoginKit() = default;

    virtual void clearData() = 0;
    virtual void setAuthorData(const std::string& appId, const std::string& redirectURI,
                               const std::vector<std::string>& permissions) = 0;
    virtual void setSerial(std::optional<std::string> serial) = 0;
    // The delegate the facade waits for (not owned by the screen).
    virtual void setNewloginDelegate(std::weak_ptr<HeronLoginDelegate> delegate) = 0;
    virtual void setExtraParams(core::Value extraParams) = 0;
    // Shows the page; NO only without an app id.
    virtual bool openWithExtraParams(const core::Value& extraParams) = 0;

    virtual std::optional<std::string> accessToken() const = 0;
    virtual std::optional<std::string> openId() const = 0;
    virtual std::optional<core::Date> expirationDate() const = 0;

    // The browser's login reply.
    virtual bool canHandleOpenURL(const std::string& url) = 0;
    virtual bool handleOpenURL(const std::string& url) = 0;
};

} // namespace lirvo
