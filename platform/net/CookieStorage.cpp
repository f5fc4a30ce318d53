/*
 * Keeps the process's cookies in one vector and picks those that go with a request. setCookies
 * checks each cookie against the response's host before passing it to setCookie, which stores
 * without that check. Changes to the vector happen under m_lock and end in recount, so the count
 * that isEmpty reads without the lock follows the vector. cookiesForUrl copies matches out under
 * the lock and sorts the copies after releasing it.
 */
#include "net/CookieStorage.h"

#include "core/Clock.h"
#include "net/HttpUrl.h"

#include <algorithm>

namespace net {

namespace {

bool sameCookie(const Cookie& a, const Cookie& b) {
    return a.name == b.name && a.domain == b.domain && a.path == b.path;
}

} // namespace

CookieStorage& CookieStorage::shared() {
    static CookieStorage* storage = new CookieStorage(); // lives for the process
    return *storage;
}

void CookieStorage::setCookie(const Cookie& cookie) {
    std::lock_guard<std::mutex> guard(m_lock);
    auto existing = std::find_if(m_cookies.begin(), m_cookies.end(),
                                 [&](const Cookie& kept) { return sameCookie(kept, cookie); });
    core::Date created = cookie.created;
    if (existing != m_cookies.end()) {
        created = existing->created; // a replaced cookie keeps its place in the order
        m_cookies.erase(existing);
    }
    // The old entry is gone by now, so an expired cookie skipped here leaves nothing under its
    // key.
    if (!cookie.isExpired(core::Clock::now())) {
        Cookie stored = cookie;
        stored.created = created;
        m_cookies.push_back(std::move(stored));
    }
    recount();
}

void CookieStorage::recount() {
    m_count.store(m_cookies.size(), std::memory_order_release);
}

void CookieStorage::setCookies(const std::vector<Cookie>& cookies, std::string_view url) {
    std::optional<HttpUrl> parsed = HttpUrl::parse(url);
    if (!parsed)
        return;
    for (const Cookie& cookie : cookies) {
        // A host-only cookie must name exactly the response's host; a domain cookie loses its
        // leading dot first, so ".example.com" is checked as "example.com".
        std::string bare = cookie.isHostOnly() ? cookie.domain : cookie.domain.substr(1);
        bool allowed =
            cookie.isHostOnly() ? bare == parsed->host() : Cookie::hostMaySetDomain(parsed->host(), bare);
        if (allowed)
            setCookie(cookie);
    }
}

std::vector<Cookie> CookieStorage::cookiesForUrl(std::string_view url) const {
    std::vector<Cookie> result;
    if (isEmpty())
        return result;
    std::optional<HttpUrl> parsed = HttpUrl::parse(url);
    if (!parsed)
        return result;
    core::Date now = core::Clock::now();
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (const Cookie& cookie : m_cookies) {
            if (!cookie.isExpired(now) && cookie.matches(*parsed))
                result.push_back(cookie);
        }
    }
    // Longer paths come first, so "/a/b" precedes "/a"; equal lengths go by creation time, and a
    // tie there keeps the jar's order.
    std::stable_sort(result.begin(), result.end(), [](const Cookie& a, const Cookie& b) {
        if (a.path.size() != b.path.size())
            return a.path.size() > b.path.size();
        return a.created < b.created;
    });
    return result;
}

std::vector<Cookie> CookieStorage::cookies() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_cookies;
}

void CookieStorage::deleteCookie(const Cookie& cookie) {
    std::lock_guard<std::mutex> guard(m_lock);
    std::erase_if(m_cookies, [&](const Cookie& kept) { return sameCookie(kept, cookie); });
    recount();
}

void CookieStorage::removeAll() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_cookies.clear();
    recount();
}

} // namespace net
