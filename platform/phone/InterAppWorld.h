#pragma once

#include "core/Error.h"

#include <string>
#include <vector>

namespace phone {

// The client among the phone's other applications: installed under its
// bundle identifier with the URL schemes of its Info.plist, taking the URLs
// opened for it through the kit's application object (on the main loop's next
// turn, going to the background and coming back as the phone switches
// applications), and opening URLs through the phone's installed applications.
//
// The launcher and tests set the world up once per phone; peer applications
// install themselves beside the client (peers/apps).
class InterAppWorld final {
public:
    InterAppWorld() = delete;

    struct Options {
        // Where the pasteboards outlive the process; empty keeps them in memory.
        std::string pasteboardFolder;
        // Whether opening another application's URL sends the client to the background.
        bool appSwitching{true};
    };

    // A fresh phone: the system's applications and the client installed, the
    // kit opening URLs through them, the pasteboards in memory or over the
    // folder. False with the error when the folder cannot be used (the
    // pasteboards then stay in memory).
    static bool setUp(const Options& options, core::Error* error = nullptr);
    // Back to a phone without a world: the kit answers URLs by itself again.
    static void tearDown();

    // The client's process ended (a relaunch): its pasteboards that are not
    // persistent go, and it starts again in front.
    static void clientDidEnd();

    // The schemes the Info.plist declares ("CFBundleURLTypes"), in order.
    static std::vector<std::string> clientURLSchemes();
    // "CFBundleDisplayName", else "CFBundleName".
    static std::string clientDisplayName();
};

} // namespace phone
