#pragma once

#include "device/URLReceiver.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace device {

// The phone's web browser, the owner of http and https URLs. It loads
// nothing: it records the pages opened in it, and a page a test scripts may
// answer by opening a URL itself (a vendor's page sending the user back to
// the application, for example).
class Browser final : public URLReceiver {
public:
    static constexpr const char* kBundleIdentifier = "com.phone.browser";

    struct Page {
        std::string url;
        std::string opener; // bundle identifier of the application that opened it
    };
    // What a page does: the URL it opens (as the browser), or none.
    using PageScript = std::function<std::optional<std::string>(const std::string& url)>;

    static std::shared_ptr<Browser> shared();

    std::vector<Page> pages() const;
    // A page whose address starts with `prefix` opens `answerURL`.
    void answerPagesStartingWith(std::string prefix, std::string answerURL);
    // Replaces every script; empty: pages answer nothing.
    void setPageScript(PageScript script);
    // Forgets pages and scripts.
    void reset();

    bool receiveURL(const std::string& url, const std::string& sourceApplication) override;

private:
    mutable std::mutex m_lock;
    std::vector<Page> m_pages;
    std::vector<PageScript> m_scripts;
};

} // namespace device
