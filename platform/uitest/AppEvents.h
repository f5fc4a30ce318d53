#pragma once

#include "core/Bytes.h"
#include "core/Error.h"
#include "core/Value.h"
#include "ui/Application.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui::test {

// What the phone does to the application: launch it, send it to the
// background and back, hand it notifications, tokens and URLs.
bool launch(std::shared_ptr<ApplicationDelegate> delegate, const core::Value& launchOptions = {});
void resignActive();
void becomeActive();
void enterBackground();
void enterForeground();
void terminate();
void receiveRemoteNotification(const core::Value& userInfo);
// A notification as the phone hands it over: at once to an active app, else
// through the user's tap that opens the app (see
// Application::deliverRemoteNotification).
void deliverRemoteNotification(const core::Value& userInfo, const std::function<void()>& whileInactive = {});
void deliverDeviceToken(const core::Bytes& token);
void failDeviceTokenRegistration(const core::Error& error);
bool openURLFromApplication(const std::string& url, const std::string& sourceApplication,
                            const core::Value& annotation = {});

// What the application asked the phone to do.
const std::vector<OpenedURL>& openedURLs();
std::size_t vibrations();

} // namespace ui::test
