#pragma once

#include "core/Error.h"
#include "core/Value.h"
#include "net/Ntlm.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace net {

class HttpMessage;

// One HTTP authentication exchange with a server (401, "WWW-Authenticate")
// or a proxy (407, "Proxy-Authenticate"), made from the response head that
// challenged a request. It applies a credentials dictionary to the next
// request message and follows the later challenges of the same exchange:
//
// - Basic and Digest: a new challenge after credentials were applied means
//   they were refused; the object becomes invalid with kErrorBadPassword.
//   Digest's stale=true is not a refusal: the new nonce is taken and the
//   object stays valid; `updateFromResponse` says so, and the caller bounds
//   how many such renewals in a row it answers.
// - NTLM: the first application sends the negotiate message, the server's
//   challenge message is taken from the next 401/407, and the next
//   application answers it. Later challenges keep the object valid; the
//   caller bounds the exchange by counting applications.
// - A scheme this platform does not speak makes an object that is invalid
//   with kErrorUnsupportedScheme; it is never taken for another scheme.
//
// Shared by the requests that reuse it (session store), so every member is
// safe to call from any thread. Secrets are never logged.
class HttpAuthentication final {
public:
    static constexpr const char* kSchemeBasic = "Basic";
    static constexpr const char* kSchemeDigest = "Digest";
    static constexpr const char* kSchemeNTLM = "NTLM";

    // Keys of a credentials dictionary.
    static constexpr const char* kCredentialsUsername = "Username";
    static constexpr const char* kCredentialsPassword = "Password";
    static constexpr const char* kCredentialsAccountDomain = "AccountDomain";

    static constexpr const char* kErrorDomain = "kCFErrorDomainCFNetwork";
    static constexpr int kErrorUnsupportedScheme = -1000;
    static constexpr int kErrorBadUserName = -1001;
    static constexpr int kErrorBadPassword = -1002;

    // One challenge of a challenge header: "Digest realm="x", nonce="y"".
    struct Challenge {
        std::string scheme;                        // as sent
        std::map<std::string, std::string> params; // names in lower case, values unquoted
        std::string token;                         // a token68 (NTLM's base64 message), if any
    };
    // Every challenge of the given header lines, in order.
    static std::vector<Challenge> parseChallenges(const std::vector<std::string>& headerLines);

    // Null when the head is not a 401 or 407 or carries no challenge.
    static std::shared_ptr<HttpAuthentication> createFromResponse(const HttpMessage& response);

    HttpAuthentication(const HttpAuthentication&) = delete;
    HttpAuthentication& operator=(const HttpAuthentication&) = delete;

    // A later challenge of the same exchange (see the class comment). True
    // when it only renewed a stale Digest nonce after credentials were sent.
    bool updateFromResponse(const HttpMessage& response);

    bool isProxy() const { return m_proxy; }
    std::string method() const;
    std::optional<std::string> realm() const;
    bool isValid(core::Error* error = nullptr) const;
    bool requiresAccountDomain() const;
    bool requiresUserNameAndPassword() const;

    // Puts "Authorization" (or "Proxy-Authorization") on the request message
    // for the credentials; false when the object is invalid, the credentials
    // lack a user name or password, or the header cannot be built.
    bool applyCredentials(HttpMessage& request, const core::Value& credentials, core::Error* error = nullptr);

    // The Digest response value (lower-case hex) for the given inputs.
    // `algorithm` is "MD5", "MD5-sess", "SHA-256" or "SHA-256-sess"; an empty
    // qop gives the old form without nonce count and client nonce.
    static std::optional<std::string> digestResponse(const std::string& algorithm,
                                                     const std::string& username, const std::string& realm,
                                                     const std::string& password, const std::string& method,
                                                     const std::string& uri, const std::string& nonce,
                                                     const std::string& nonceCount,
                                                     const std::string& clientNonce, const std::string& qop);
    // Tests pin the client nonce; otherwise each one comes from the system's
    // strong generator.
    void setClientNonceForTesting(std::string clientNonce);

private:
    HttpAuthentication(bool proxy, Challenge challenge);
    void takeChallenge(Challenge challenge);
    std::optional<std::string> basicHeader(const std::string& user, const std::string& password) const;
    std::optional<std::string> digestHeader(const HttpMessage& request, const std::string& user,
                                            const std::string& password);
    std::optional<std::string> ntlmHeader(const std::string& user, const std::string& password,
                                          const std::string& domain);

    mutable std::mutex m_lock;
    const bool m_proxy;
    Challenge m_challenge;
    std::optional<core::Error> m_error; // set once the object is invalid
    bool m_appliedSinceChallenge{false};
    unsigned m_nonceCount{0};
    std::string m_testClientNonce;
    std::optional<Ntlm::Challenge> m_ntlmChallenge; // the server's type 2 message, until answered
};

} // namespace net
