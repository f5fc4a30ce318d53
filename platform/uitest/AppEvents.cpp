/*
 * Plays the phone's part towards the application by forwarding each call to the shared Application
 * object, which does the work. Nothing is stored here, and no call adds the steps that usually
 * surround it: a test wanting both resignActive and enterBackground makes both calls, in the order
 * it wants to check.
 */
#include "uitest/AppEvents.h"

namespace ui::test {

bool launch(std::shared_ptr<ApplicationDelegate> delegate, const core::Value& launchOptions) {
    // The delegate pointer is moved on; a caller that needs it later keeps its own copy.
    return Application::shared().launch(std::move(delegate), launchOptions);
}

void resignActive() {
    Application::shared().resignActive();
}

void becomeActive() {
    Application::shared().becomeActive();
}

void enterBackground() {
    Application::shared().enterBackground();
}

void enterForeground() {
    Application::shared().enterForeground();
}

void terminate() {
    Application::shared().terminate();
}

void receiveRemoteNotification(const core::Value& userInfo) {
    Application::shared().receiveRemoteNotification(userInfo);
}

void deliverRemoteNotification(const core::Value& userInfo, const std::function<void()>& whileInactive) {
    Application::shared().deliverRemoteNotification(userInfo, whileInactive);
}

void deliverDeviceToken(const core::Bytes& token) {
    Application::shared().registerDeviceToken(token);
}

void failDeviceTokenRegistration(const core::Error& error) {
    Application::shared().failToRegisterForRemoteNotifications(error);
}

bool openURLFromApplication(const std::string& url, const std::string& sourceApplication,
                            const core::Value& annotation) {
    return Application::shared().openURLFromApplication(url, sourceApplication, annotation);
}

const std::vector<OpenedURL>& openedURLs() {
    // Hands on a reference, not a snapshot, so copy the list before comparing it with a later
    // state.
    return Application::shared().openedURLs();
}

std::size_t vibrations() {
    return Application::shared().vibrationCount();
}

} // namespace ui::test
