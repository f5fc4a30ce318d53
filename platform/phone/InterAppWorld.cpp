/*
 * Connects the client to the phone's pasteboard and list of installed apps. setUp() picks the
 * pasteboard's storage, installs the client under the name and URL schemes of its bundle, and
 * routes the URLs it opens to InstalledApps. URLs for the client come back through ClientReceiver
 * to the current application object. tearDown() removes these connections, and clientDidEnd()
 * tells the pasteboard that the client ended and brings it to the foreground again.
 */
#include "phone/InterAppWorld.h"

#include "core/Bundle.h"
#include "core/Value.h"
#include "device/ActingApplication.h"
#include "device/InstalledApps.h"
#include "device/PasteboardServer.h"
#include "ui/Application.h"

#include <memory>

namespace phone {

namespace {

// The client as the phone reaches it: always the application object of the
// moment, so a URL on its way when the app is made anew reaches the new one.
class ClientReceiver final : public device::URLReceiver {
public:
    bool receiveURL(const std::string& url, const std::string& sourceApplication) override {
        return ui::Application::shared().openURLFromApplication(url, sourceApplication);
    }
    void applicationDidLeaveForeground() override { ui::Application::shared().enterBackground(); }
    void applicationDidReturnToForeground() override { ui::Application::shared().enterForeground(); }
};

// The holder is never destroyed, so it stays usable while statics are being destroyed. setUp()
// fills it and tearDown() empties it.
std::shared_ptr<ClientReceiver>& clientReceiver() {
    static auto* receiver = new std::shared_ptr<ClientReceiver>();
    return *receiver;
}

} // namespace

bool InterAppWorld::setUp(const Options& options, core::Error* error) {
    bool ok = true;
    // A folder that fails only makes the result false; the rest is still set up.
    if (options.pasteboardFolder.empty())
        device::PasteboardServer::useMemory();
    else
        ok = device::PasteboardServer::useFolder(options.pasteboardFolder, error);

    // The reset comes before the setting and the install below, or it could undo them.
    device::InstalledApps::resetForTesting();
    device::InstalledApps::setAppSwitching(options.appSwitching);
    clientReceiver() = std::make_shared<ClientReceiver>();
    device::InstalledApps::install({device::ActingApplication::clientBundleIdentifier(), clientDisplayName(),
                                    clientURLSchemes(), clientReceiver()});

    const std::string client = device::ActingApplication::clientBundleIdentifier();
    // The identifier is captured by value because the functions outlive this call; it names the
    // client as the app that opens the URL.
    ui::Application::setURLOpeningSystem({
        [](const std::string& url) { return device::InstalledApps::canOpenURL(url); },
        [client](const std::string& url) { return device::InstalledApps::openURL(url, client); },
    });
    return ok;
}

void InterAppWorld::tearDown() {
    // Unhooked first, so the application no longer routes URLs to InstalledApps when that is
    // reset.
    ui::Application::setURLOpeningSystem({});
    device::InstalledApps::resetForTesting();
    device::PasteboardServer::useMemory();
    clientReceiver().reset();
}

void InterAppWorld::clientDidEnd() {
    const std::string client = device::ActingApplication::clientBundleIdentifier();
    device::PasteboardServer::shared()->applicationDidEnd(client);
    device::InstalledApps::bringToForeground(client);
}

std::vector<std::string> InterAppWorld::clientURLSchemes() {
    std::vector<std::string> schemes;
    const core::Value types = core::Bundle::objectForInfoDictionaryKey("CFBundleURLTypes");
    // Schemes from all types are joined in order: one type with "a" and "b" and another with "c"
    // give a, b, c. Empty and non-string entries are skipped, and duplicates are kept.
    for (const core::Value& type : types.items()) {
        for (const core::Value& scheme : type["CFBundleURLSchemes"].items()) {
            if (scheme.isString() && !scheme.asString().empty())
                schemes.push_back(scheme.asString());
        }
    }
    return schemes;
}

std::string InterAppWorld::clientDisplayName() {
    const core::Value display = core::Bundle::objectForInfoDictionaryKey("CFBundleDisplayName");
    // A display name that is an empty string still wins; CFBundleName is used only when the first
    // value is not a string.
    if (display.isString())
        return display.asString();
    const core::Value name = core::Bundle::objectForInfoDictionaryKey("CFBundleName");
    return name.isString() ? name.asString() : std::string();
}

} // namespace phone
