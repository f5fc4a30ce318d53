/*
 * Records the URLs handed to the browser and lets the first script that answers open another URL
 * in turn. One mutex guards pages and scripts, and it is released before the answer goes out
 * through InstalledApps.
 */
#include "device/Browser.h"

#include "device/InstalledApps.h"

namespace device {

std::shared_ptr<Browser> Browser::shared() {
    // Never freed, so it stays usable while other statics are destroyed at exit.
    static auto* browser = new std::shared_ptr<Browser>(std::make_shared<Browser>());
    return *browser;
}

std::vector<Browser::Page> Browser::pages() const {
    std::lock_guard guard(m_lock);
    return m_pages;
}

void Browser::answerPagesStartingWith(std::string prefix, std::string answerURL) {
    std::lock_guard guard(m_lock);
    m_scripts.push_back([prefix = std::move(prefix), answer = std::move(answerURL)](
                            const std::string& url) -> std::optional<std::string> {
        // An empty prefix matches every URL.
        if (url.compare(0, prefix.size(), prefix) == 0)
            return answer;
        return std::nullopt;
    });
}

void Browser::setPageScript(PageScript script) {
    std::lock_guard guard(m_lock);
    m_scripts.clear();
    if (script)
        m_scripts.push_back(std::move(script));
}

void Browser::reset() {
    std::lock_guard guard(m_lock);
    m_pages.clear();
    m_scripts.clear();
}

bool Browser::receiveURL(const std::string& url, const std::string& sourceApplication) {
    std::optional<std::string> answer;
    {
        std::lock_guard guard(m_lock);
        m_pages.push_back({url, sourceApplication});
        for (const PageScript& script : m_scripts) {
            // Scripts run under m_lock, which is not recursive, so a script must not call back
            // into this browser.
            answer = script(url);
            if (answer)
                break;
        }
    }
    if (answer)
        InstalledApps::openURL(*answer, kBundleIdentifier);
    return true;
}

} // namespace device
