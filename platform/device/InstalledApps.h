#pragma once

#include "device/URLReceiver.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace device {

// An application installed on the phone.
struct InstalledApp {
    std::string bundleIdentifier;
    std::string displayName;
    std::vector<std::string> urlSchemes; // compared without regard to case
    // Held weakly: an application whose receiver is gone is still installed
    // but nothing reaches it.
    std::weak_ptr<URLReceiver> receiver;
};

// One opening of a URL on the phone: who asked, what, who owns it, the answer
// and what became of the hand-over.
struct OpenedURLRecord {
    enum class Delivery {
        None,      // refused: nothing to deliver
        Pending,   // handed over on the next turn of the main loop
        Delivered, // the owner got it; `handled` is its answer
        Dropped,   // the owner was uninstalled (or the phone reset) before it arrived
    };

    std::string opener; // bundle identifier of the application that opened it
    std::string url;
    std::string owner; // bundle identifier of the application it went to; empty when none
    bool opened{false};
    Delivery delivery{Delivery::None};
    bool handled{false};
};

// The applications installed on the phone and the system's URL opening.
//
// An application declares URL schemes; a URL opens when some installed
// application declares its scheme. The system's own applications are always
// there unless uninstalled: the browser (http, https; see Browser), the phone
// (tel, telprompt), messages (sms), mail (mailto), maps (maps) and the store
// (itms, itms-apps). A URL that opens is logged with its opener and owner and
// handed to the owner on the main loop's next turn, with the opener's bundle
// identifier as source; the owner then acts as itself (ActingApplication).
//
// Applications switch as on the phone: a URL that reaches another application
// brings it to the front, and the application that had the front leaves it
// (the client goes to the background; a URL reaching it later brings it
// back). setAppSwitching(false) keeps every application where it is.
//
// Main thread only: opening, installing and the hand-over run there.
class InstalledApps final {
public:
    InstalledApps() = delete;

    static constexpr const char* kBrowserBundleIdentifier = "com.phone.browser";
    static constexpr const char* kTelephoneBundleIdentifier = "com.phone.telephone";
    static constexpr const char* kMessagesBundleIdentifier = "com.phone.messages";
    static constexpr const char* kMailBundleIdentifier = "com.phone.mail";
    static constexpr const char* kMapsBundleIdentifier = "com.phone.maps";
    static constexpr const char* kStoreBundleIdentifier = "com.phone.store";

    // Installs (or reinstalls, replacing the earlier entry) an application.
    // A URL still on its way to the earlier installation is dropped.
    static void install(InstalledApp app);
    // False when no application of that identifier is installed.
    static bool uninstall(const std::string& bundleIdentifier);
    static bool isInstalled(const std::string& bundleIdentifier);
    static std::optional<InstalledApp> app(const std::string& bundleIdentifier);
    // In the order they were installed (the system's applications first).
    static std::vector<InstalledApp> installed();

    // The installed application that declares the URL's scheme; none for text
    // that is no absolute URL.
    static std::optional<InstalledApp> ownerOfURL(const std::string& url);
    static bool canOpenURL(const std::string& url);
    // Opens the URL on behalf of `opener` (a bundle identifier): YES when an
    // owner takes it; the hand-over follows on the next turn.
    static bool openURL(const std::string& url, const std::string& opener);
    // Every opening since the phone was reset, oldest first.
    static std::vector<OpenedURLRecord> openedURLs();

    // Application switching (on unless turned off).
    static void setAppSwitching(bool enabled);
    static bool appSwitching();
    // The application in front (the client after a reset).
    static std::string foregroundApplication();
    // The user switches to that application (nothing when it is in front
    // already, switching is off or it is not installed).
    static void bringToForeground(const std::string& bundleIdentifier);

    // A phone with only the system's applications: nothing else installed,
    // the log empty, the client in front, switching on; URLs still on their
    // way are dropped. The browser's pages are forgotten too.
    static void resetForTesting();
};

} // namespace device
