#pragma once

#include "net/Cookie.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace net {

// The process's cookie jar: what servers set, handed back to requests that
// may see it. A cookie is one per name, domain and path; setting it again
// replaces it, and setting it already expired removes it. In memory only.
class CookieStorage final {
public:
    static CookieStorage& shared();

    void setCookie(const Cookie& cookie);
    // Stores the cookies a response from `url` set; any that its host could
    // not have set (another domain) are refused.
    void setCookies(const std::vector<Cookie>& cookies, std::string_view url);
    // The unexpired cookies that go with a request to `url`, longest path first.
    std::vector<Cookie> cookiesForUrl(std::string_view url) const;
    std::vector<Cookie> cookies() const;
    // Whether the jar holds no cookie at all (no lock taken).
    bool isEmpty() const { return m_count.load(std::memory_order_acquire) == 0; }
    void deleteCookie(const Cookie& cookie);
    void removeAll();

private:
    // Keeps m_count equal to m_cookies.size(); call with m_lock held.
    void recount();

    mutable std::mutex m_lock;
    std::vector<Cookie> m_cookies;
    // How many cookies the jar holds, read without the lock: a request to
    // an empty jar (the usual case) neither parses its URL nor waits.
    std::atomic<std::size_t> m_count{0};
};

} // namespace net
