#pragma once

#include "src/user/AccountTestSupport.h"

#include "user/AppListActivityViewController.h"
#include "user/GuideViewController.h"
#include "user/HelpCenterViewController.h"
#include "user/InPageLink.h"
#include "user/NotificationViewController.h"
#include "web/WebView.h"

#include "support/TempDir.h"

namespace lirvo::testing {

// The account screens' phone, with the pages of the side menu and the guide
// tab registered and the mobile web host on the booking stand-in.
class ExtrasScreenTest : public AccountScreenTest {
protected:
    void SetUp() override {
        AccountScreenTest::SetUp();
        core::Settings::setOverride(InPageLink::kMobileWebHostKey, core::Value(server.baseAddress()));
        GuideViewController::registerScreen();
        HelpCenterViewController::registerScreen();
        AppListActivityViewController::registerScreen();
        NotificationViewController::registerScreen();
    }

    // Runs the main loop until no page loads and no request is out.
    bool settlePages() {
        bool idle = support::spinMainUntil(
            [] {
                ui::test::settle();
                return web::WebView::loadsInFlight() == 0 && HTTPRequest::sharedQueue().operationCount() == 0;
            },
            10);
        ui::test::settle();
        return idle;
    }

    // The placeholder on top of the stack, or nullptr.
    std::shared_ptr<PlaceholderScreen> topPlaceholder() const {
        return std::dynamic_pointer_cast<PlaceholderScreen>(top());
    }

    // python's urllib.parse.unquote of the text.
    static std::string pythonUnquote(const std::string& text) {
        int status = -1;
        std::string out = support::runCommand(
            "python3 -c 'import sys, urllib.parse; sys.stdout.write(urllib.parse.unquote(sys.argv[1]))' '" +
                text + "'",
            &status);
        return status == 0 ? out : "python failed";
    }
    // python's urllib.parse.quote of the text (nothing kept but letters, digits and "-._~").
    static std::string pythonQuote(const std::string& text) {
        int status = -1;
        std::string out =
            support::runCommand("python3 -c 'import sys, urllib.parse; "
                                "sys.stdout.write(urllib.parse.quote(sys.argv[1], safe=\"\"))' '" +
                                    text + "'",
                                &status);
        return status == 0 ? out : "python failed";
    }
};

} // namespace lirvo::testing
