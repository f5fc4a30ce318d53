#pragma once

#include "connect/HRLoginViewDelegate.h"
#include "connect/HeronWebLoginKit.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lirvo {

class HRLoginViewKit;

// The web login screen as the login facade drives it: wraps one
// HRLoginViewKit (the vendor's page in the layer's web window, or the
// browser it hands over to) and passes the kit's outcome on to the facade
// with itself as the screen. It is the default web login of every facade.
//
// The facade owns it and it owns the kit; the kit reports to it, and it to
// the facade, through weak references, so a facade let go of while its page
// is up takes the page with it and is told nothing. Main thread only.
class HRLoginViewKitAdapter final : public HeronWebLoginKit,
                                    public HRLoginViewDelegate,
                                    public std::enable_shared_from_this<HRLoginViewKitAdapter> {
    struct Private {};

public:
    explicit HRLoginViewKitAdapter(Private);
    ~HRLoginViewKitAdapter() override;

    // The facade's maker: a kit made with initWithAppId:redirectURI:permissions:loginDelegate:.
    static std::shared_ptr<HeronWebLoginKit> make(const std::string& appId, const std::string& redirectURI,
                                                  const std::vector<std::string>& permissions,
                                                  std::weak_ptr<Listener> listener);

    const std::shared_ptr<HRLoginViewKit>& kit() const { return m_kit; }

    // ---- HeronWebLoginKit ----
    void clearData() override;
    void setAuthorData(const std::string& appId, const std::string& redirectURI,
                       const std::vector<std::string>& permissions) override;
    void setSerial(std::optional<std::string> serial) override;
    void setNewloginDelegate(std::weak_ptr<HeronLoginDelegate> delegate) override;
    void setExtraParams(core::Value extraParams) override;
    bool openWithExtraParams(const core::Value& extraParams) override;
    std::optional<std::string> accessToken() const override;
    std::optional<std::string> openId() const override;
    std::optional<core::Date> expirationDate() const override;
    bool canHandleOpenURL(const std::string& url) override;
    bool handleOpenURL(const std::string& url) override;

    // ---- the kit's outcome ----
    void loginViewKitDidSucceedLogin(HRLoginViewKit& kit, const std::string& serial) override;
    void loginViewKitDidFailuredWithError(HRLoginViewKit& kit, const std::optional<core::Error>& error,
                                          const std::string& serial) override;

private:
    std::shared_ptr<HRLoginViewKit> m_kit;
    std::weak_ptr<Listener> m_listener;
};

} // namespace lirvo
