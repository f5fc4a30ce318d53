/*
 * Sits between the login facade and one web login kit: calls go down to the kit almost unchanged,
 * and the kit's outcome comes back up to the listener. The work done here is at the edges, where
 * the facade's "none" and the kit's empty or null forms are turned into each other. An outcome
 * travels from the kit through the weak delegate set in make, then through the weak listener. An
 * adapter is usable only once make has given it a kit, because the forwarding methods use the kit
 * without a check.
 */
#include "connect/HRLoginViewKitAdapter.h"

#include "connect/HRLoginViewKit.h"

namespace lirvo {

namespace {

std::optional<core::Value> orNone(const core::Value& value) {
    return value.isNull() ? std::nullopt : std::optional<core::Value>(value);
}

// The way back from setSerial, which hands the kit "" for a missing serial. A login begun with
// nullopt is therefore reported with nullopt, and so is one begun with "".
std::optional<std::string> serialOrNone(const std::string& serial) {
    return serial.empty() ? std::nullopt : std::optional<std::string>(serial);
}

} // namespace

HRLoginViewKitAdapter::HRLoginViewKitAdapter(Private) {}

HRLoginViewKitAdapter::~HRLoginViewKitAdapter() = default;

std::shared_ptr<HeronWebLoginKit> HRLoginViewKitAdapter::make(const std::string& appId,
                                                              const std::string& redirectURI,
                                                              const std::vector<std::string>& permissions,
                                                              std::weak_ptr<Listener> listener) {
    // The adapter must already be held by a shared_ptr before the kit is made, since the kit's
    // weak delegate is built from that pointer.
    auto adapter = std::make_shared<HRLoginViewKitAdapter>(Private{});
    adapter->m_listener = std::move(listener);
    // The redirect string becomes a filled optional even when it is empty, so the kit gets "" here
    // and not nullopt.
    adapter->m_kit = HRLoginViewKit::initWithAppId(appId, redirectURI, permissions,
                                                   std::weak_ptr<HRLoginViewDelegate>(adapter));
    return adapter;
}

void HRLoginViewKitAdapter::clearData() {
    m_kit->clearData();
}

void HRLoginViewKitAdapter::setAuthorData(const std::string& appId, const std::string& redirectURI,
                                          const std::vector<std::string>& permissions) {
    m_kit->setAuthorData(appId, redirectURI, permissions);
}

void HRLoginViewKitAdapter::setSerial(std::optional<std::string> serial) {
    m_kit->setSerial(serial.value_or(""));
}

void HRLoginViewKitAdapter::setNewloginDelegate(std::weak_ptr<HeronLoginDelegate> delegate) {
    m_kit->setNewloginDelegate(std::move(delegate));
}

void HRLoginViewKitAdapter::setExtraParams(core::Value extraParams) {
    m_kit->setExtraParams(orNone(extraParams));
}

bool HRLoginViewKitAdapter::openWithExtraParams(const core::Value& extraParams) {
    return m_kit->openWithExtraParams(orNone(extraParams));
}

std::optional<std::string> HRLoginViewKitAdapter::accessToken() const {
    return m_kit->accessToken();
}

std::optional<std::string> HRLoginViewKitAdapter::openId() const {
    return m_kit->openId();
}

std::optional<core::Date> HRLoginViewKitAdapter::expirationDate() const {
    return m_kit->expirationDate();
}

bool HRLoginViewKitAdapter::canHandleOpenURL(const std::string& url) {
    return m_kit->canHandleOpenURL(url);
}

bool HRLoginViewKitAdapter::handleOpenURL(const std::string& url) {
    return m_kit->handleOpenURL(url);
}

void HRLoginViewKitAdapter::loginViewKitDidSucceedLogin(HRLoginViewKit& /*kit*/, const std::string& serial) {
    // The listener may let go of the adapter while it handles the outcome; this reference keeps
    // the object alive until the call returns.
    auto keep = shared_from_this();
    if (auto listener = m_listener.lock())
        listener->loginViewKitDidSucceedLogin(*this, serialOrNone(serial));
}

void HRLoginViewKitAdapter::loginViewKitDidFailuredWithError(HRLoginViewKit& /*kit*/,
                                                             const std::optional<core::Error>& error,
                                                             const std::string& serial) {
    auto keep = shared_from_this();
    if (auto listener = m_listener.lock())
        listener->loginViewKitDidFailuredWithError(*this, error, serialOrNone(serial));
}

} // namespace lirvo
