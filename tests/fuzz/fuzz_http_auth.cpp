// The header lines a server (or a proxy) writes that the network layer
// reads: Set-Cookie lines with their dates, authentication challenges, and
// the NTLM challenge message inside one. The first byte picks which; the
// rest is split into lines at line feeds. No crash, no leak; a cookie set
// for a URL belongs to its host and goes back with it, and a challenge
// message that reads yields an answer message.
#include "core/Text.h"
#include "fuzz/FuzzCheck.h"
#include "net/Cookie.h"
#include "net/HttpAuthentication.h"
#include "net/HttpUrl.h"
#include "net/Ntlm.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

using fuzzing::check;

std::vector<std::string> lines(std::string_view text) {
    std::vector<std::string> out;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        out.emplace_back(text.substr(0, end));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return out;
}

void cookies(std::string_view text) {
    static const char* const kUrl = "http://www.api.example.test:8080/utf-8/user/login.php";
    const auto url = net::HttpUrl::parse(kUrl);
    check(url.has_value());
    for (const net::Cookie& cookie : net::Cookie::cookiesWithResponseHeaderFields(lines(text), kUrl)) {
        check(!cookie.domain.empty());
        // The cookie belongs to the URL's host: that host, or a domain it lies in.
        const std::string domain = cookie.domain.starts_with('.') ? cookie.domain.substr(1) : cookie.domain;
        const std::string host = "www.api.example.test";
        check(host == domain || host.ends_with("." + domain));
        // What goes back in a request's Cookie header never ends that header.
        for (char c : cookie.name + cookie.value + cookie.path)
            check(c != '\r' && c != '\n');
    }
    for (const std::string& line : lines(text))
        (void)net::Cookie::parseCookieDate(line);
}

void challenges(std::string_view text) {
    for (const auto& challenge : net::HttpAuthentication::parseChallenges(lines(text))) {
        check(!challenge.scheme.empty());
        for (const auto& [name, value] : challenge.params)
            for (char c : name)
                check(!(c >= 'A' && c <= 'Z'));
    }
}

void ntlm(std::string_view text) {
    core::Bytes message(text.begin(), text.end());
    auto challenge = net::Ntlm::parseChallenge(message);
    if (!challenge)
        return;
    const net::Ntlm::Nonce client{1, 2, 3, 4, 5, 6, 7, 8};
    core::Bytes answer =
        net::Ntlm::authenticateMessage(*challenge, "user", "SecREt01", "Domain", "COMPUTER", client, 0);
    check(answer.size() >= 64);
    check(std::string_view(reinterpret_cast<const char*>(answer.data()), 8) ==
          std::string_view("NTLMSSP\0", 8));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 3) {
    case 0:
        cookies(text);
        break;
    case 1:
        challenges(text);
        break;
    default:
        ntlm(text);
        break;
    }
    return 0;
}
