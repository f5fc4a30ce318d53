/*
 * Parses authentication challenges, picks the strongest scheme it can answer, and builds the
 * matching Basic, Digest or NTLM header. createFromResponse starts an exchange; from then on
 * applyCredentials writes a header and updateFromResponse judges the next 401 or 407.
 * takeChallenge is the one place a challenge is installed, and it resets the state that belongs to
 * the previous one. Once m_error is set nothing clears it, so the object stays invalid. Public
 * calls that touch mutable state hold m_lock; the private helpers must not take it again, as the
 * mutex is not recursive.
 */
#include "net/HttpAuthentication.h"

#include "core/Base64.h"
#include "core/Clock.h"
#include "core/Hex.h"
#include "core/Text.h"
#include "net/HttpMessage.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdio>

namespace net {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t';
}

bool isWordChar(char c) {
    return !isSpace(c) && c != ',' && c != '=' && c != '"' && c != '\r' && c != '\n';
}

// A reading position in one header line. It refers to the string without copying it, so the line
// must outlive the cursor.
struct Cursor {
    const std::string& text;
    std::size_t at{0};

    bool atEnd() const { return at >= text.size(); }
    char peek() const { return atEnd() ? '\0' : text[at]; }
    void skipSpace() {
        while (!atEnd() && isSpace(text[at]))
            ++at;
    }
    std::string word() {
        std::size_t start = at;
        while (!atEnd() && isWordChar(text[at]))
            ++at;
        return text.substr(start, at - start);
    }
    std::string quoted() { // at the opening quote
        std::string out;
        ++at;
        while (!atEnd() && text[at] != '"') {
            // The backslash is dropped and the character after it kept, so an escaped quote does
            // not end the string. Without a closing quote the value runs to the end of the line.
            if (text[at] == '\\' && at + 1 < text.size())
                ++at;
            out += text[at++];
        }
        if (!atEnd())
            ++at;
        return out;
    }
};

// Splits one header line into challenges. Commas separate parameters and challenges alike, so what
// follows a word decides: an equals sign makes it a parameter, another word makes it the next
// scheme. In Basic realm="a", Digest nonce="b" the word Digest is followed by nonce, so it opens a
// second challenge.
void parseLine(const std::string& line, std::vector<HttpAuthentication::Challenge>& out) {
    Cursor c{line};
    while (true) {
        while (!c.atEnd() && (isSpace(c.peek()) || c.peek() == ','))
            ++c.at;
        if (c.atEnd())
            return;
        std::string scheme = c.word();
        if (scheme.empty()) { // stray text: skip one character
            ++c.at;
            continue;
        }
        HttpAuthentication::Challenge challenge;
        challenge.scheme = scheme;
        bool first = true;
        while (true) {
            c.skipSpace();
            std::size_t mark = c.at;
            std::string name = c.word();
            if (name.empty())
                break;
            c.skipSpace();
            if (c.peek() == '=') {
                std::size_t equals = c.at;
                while (c.peek() == '=')
                    ++c.at;
                std::size_t afterEquals = c.at;
                c.skipSpace();
                // In "NTLM abc==" the name is abc and two equals signs reach the end, so the token
                // is "abc==". A single equals sign counts as padding only at the end of the line;
                // "abc=," is read as a parameter with an empty value.
                if (first && (c.atEnd() || c.peek() == ',') && afterEquals - equals >= 1 &&
                    (afterEquals - equals > 1 || c.atEnd())) {
                    // A token68 with its padding ("abc==").
                    challenge.token = name + line.substr(equals, afterEquals - equals);
                    break;
                }
                c.at = afterEquals;
                c.skipSpace();
                std::string value = c.peek() == '"' ? c.quoted() : c.word();
                // Lower case is what lets param find names by exact match; a repeated name keeps
                // its last value.
                challenge.params[core::text::toLowerAscii(name)] = value;
                first = false;
                c.skipSpace();
                if (c.peek() != ',')
                    break;
                ++c.at;
                continue;
            }
            // A lone first word that ends the line or stands before a comma is an unpadded token;
            // followed by anything else, it is a scheme.
            if (first && (c.atEnd() || c.peek() == ',')) {
                challenge.token = name;
                break;
            }
            c.at = mark; // the next challenge's scheme
            break;
        }
        out.push_back(std::move(challenge));
    }
}

// How much a scheme is preferred when a response offers several.
int strength(const HttpAuthentication::Challenge& challenge) {
    if (core::text::equalsIgnoringCase(challenge.scheme, HttpAuthentication::kSchemeDigest)) {
        auto found = challenge.params.find("algorithm");
        // A Digest challenge without an algorithm means MD5. One naming an algorithm that
        // digestResponse cannot compute scores 0, which takeChallenge turns into an invalid object
        // instead of falling back to MD5.
        std::string algorithm =
            found == challenge.params.end() ? "MD5" : core::text::toUpperAscii(found->second);
        if (algorithm == "SHA-256" || algorithm == "SHA-256-SESS")
            return 4;
        if (algorithm == "MD5" || algorithm == "MD5-SESS")
            return 3;
        return 0;
    }
    if (core::text::equalsIgnoringCase(challenge.scheme, HttpAuthentication::kSchemeNTLM))
        return 2;
    if (core::text::equalsIgnoringCase(challenge.scheme, HttpAuthentication::kSchemeBasic))
        return 1;
    return 0;
}

std::string hexDigest(const EVP_MD* md, const std::string& text) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), out, &length, md, nullptr);
    return core::Hex::text(out, length);
}

// The reverse of Cursor::quoted: quotes and backslashes get their backslash back, so a realm
// holding a quote still forms one quoted string.
std::string quote(const std::string& value) {
    std::string out = "\"";
    for (char c : value) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string param(const HttpAuthentication::Challenge& challenge, const char* name) {
    auto found = challenge.params.find(name);
    return found == challenge.params.end() ? std::string() : found->second;
}

core::Error makeError(int code, std::string message) {
    return core::Error{HttpAuthentication::kErrorDomain, code, std::move(message), core::Value()};
}

// Digest's qop options: "auth" when offered; nothing when none is offered
// (the old form); nullopt when only options we do not speak are offered.
std::optional<std::string> chooseQop(const HttpAuthentication::Challenge& challenge) {
    auto found = challenge.params.find("qop");
    if (found == challenge.params.end())
        return std::string();
    const std::string& options = found->second;
    // With "auth-int, auth" the first piece fails the comparison and the second, once trimmed,
    // matches. The loop ends when start passes the size of the list.
    std::size_t start = 0;
    while (start <= options.size()) {
        std::size_t end = options.find(',', start);
        if (end == std::string::npos)
            end = options.size();
        if (core::text::equalsIgnoringCase(core::text::trimWhitespace(options.substr(start, end - start)),
                                           "auth"))
            return std::string("auth");
        start = end + 1;
    }
    return std::nullopt;
}

} // namespace

std::vector<HttpAuthentication::Challenge>
HttpAuthentication::parseChallenges(const std::vector<std::string>& headerLines) {
    std::vector<Challenge> out;
    for (const std::string& line : headerLines)
        parseLine(line, out);
    return out;
}

std::shared_ptr<HttpAuthentication> HttpAuthentication::createFromResponse(const HttpMessage& response) {
    int status = response.statusCode();
    if (status != 401 && status != 407)
        return nullptr;
    bool proxy = status == 407;
    std::vector<Challenge> challenges =
        parseChallenges(response.headerFieldValues(proxy ? "Proxy-Authenticate" : "WWW-Authenticate"));
    if (challenges.empty())
        return nullptr;
    // Only a strictly stronger challenge replaces the first, so equals keep the server's order.
    // When none is supported the first one stays, and the new object reports
    // kErrorUnsupportedScheme.
    const Challenge* best = &challenges.front();
    for (const Challenge& challenge : challenges) {
        if (strength(challenge) > strength(*best))
            best = &challenge;
    }
    return std::shared_ptr<HttpAuthentication>(new HttpAuthentication(proxy, *best));
}

HttpAuthentication::HttpAuthentication(bool proxy, Challenge challenge)
    : m_proxy(proxy) {
    takeChallenge(std::move(challenge));
}

// The constructor calls this before the object is shared, updateFromResponse with m_lock held. The
// nonce count restarts because Digest counts the uses of one nonce.
void HttpAuthentication::takeChallenge(Challenge challenge) {
    m_challenge = std::move(challenge);
    m_appliedSinceChallenge = false;
    m_nonceCount = 0;
    if (strength(m_challenge) == 0) {
        m_error = makeError(kErrorUnsupportedScheme,
                            "The authentication scheme \"" + m_challenge.scheme + "\" is not supported");
        return;
    }
    if (core::text::equalsIgnoringCase(m_challenge.scheme, kSchemeDigest)) {
        // Without a nonce, or with a qop list that lacks auth, no response can be computed.
        // Recording it here makes applyCredentials stop before digestHeader runs.
        if (param(m_challenge, "nonce").empty() || !chooseQop(m_challenge))
            m_error = makeError(kErrorUnsupportedScheme, "The Digest challenge cannot be answered");
    }
    if (core::text::equalsIgnoringCase(m_challenge.scheme, kSchemeNTLM)) {
        m_ntlmChallenge.reset();
        if (!m_challenge.token.empty()) {
            m_ntlmChallenge = Ntlm::parseChallenge(
                core::Base64::decode(m_challenge.token, core::Base64::Reading::OptionalPadding)
                    .value_or(core::Bytes()));
            if (!m_ntlmChallenge)
                m_error = makeError(kErrorUnsupportedScheme, "The NTLM challenge cannot be read");
        }
    }
}

// Decides what a further challenge means, in this order: for NTLM it is the handshake's next step;
// with nothing applied yet it replaces the old one; stale=true renews a Digest nonce; the rest is
// a refusal, including a reply that no longer offers the scheme in use.
bool HttpAuthentication::updateFromResponse(const HttpMessage& response) {
    std::lock_guard guard(m_lock);
    if (m_error)
        return false;
    std::vector<Challenge> challenges =
        parseChallenges(response.headerFieldValues(m_proxy ? "Proxy-Authenticate" : "WWW-Authenticate"));
    const Challenge* same = nullptr;
    for (const Challenge& challenge : challenges) {
        // The exchange stays with its scheme: the first challenge of that scheme counts, and a
        // stronger one offered now is ignored.
        if (core::text::equalsIgnoringCase(challenge.scheme, m_challenge.scheme)) {
            same = &challenge;
            break;
        }
    }
    if (same && core::text::equalsIgnoringCase(m_challenge.scheme, kSchemeNTLM)) {
        takeChallenge(*same); // the handshake's next step; its length is bounded by the caller
        return false;
    }
    // Two requests sharing this object may both be challenged before either sends credentials; the
    // second challenge must not count as a refusal.
    if (!m_appliedSinceChallenge) {
        // Nothing was sent since the last challenge: this is the same question again.
        if (same)
            takeChallenge(*same);
        return false;
    }
    if (same && core::text::equalsIgnoringCase(m_challenge.scheme, kSchemeDigest) &&
        core::text::equalsIgnoringCase(param(*same, "stale"), "true")) {
        takeChallenge(*same); // only the nonce expired: the credentials were right
        return true;
    }
    m_error = makeError(kErrorBadPassword, "The credentials were refused");
    return false;
}

// Known schemes come back in the spelling of the constants, whatever case the server used; an
// unknown one comes back as sent.
std::string HttpAuthentication::method() const {
    std::lock_guard guard(m_lock);
    if (core::text::equalsIgnoringCase(m_challenge.scheme, kSchemeBasic))
        return kSchemeBasic;
    if (core::text::equalsIgnoringCase(m_challenge.scheme, kSchemeDigest))
        return kSchemeDigest;
    if (core::text::equalsIgnoringCase(m_challenge.scheme, kSchemeNTLM))
        return kSchemeNTLM;
    return m_challenge.scheme;
}

std::optional<std::string> HttpAuthentication::realm() const {
    std::lock_guard guard(m_lock);
    auto found = m_challenge.params.find("realm");
    if (found == m_challenge.params.end())
        return std::nullopt;
    return found->second;
}

// The error is written only when the object is invalid; otherwise the caller's value is left as it
// was.
bool HttpAuthentication::isValid(core::Error* error) const {
    std::lock_guard guard(m_lock);
    if (m_error && error)
        *error = *m_error;
    return !m_error;
}

bool HttpAuthentication::requiresAccountDomain() const {
    std::lock_guard guard(m_lock);
    return core::text::equalsIgnoringCase(m_challenge.scheme, kSchemeNTLM);
}

bool HttpAuthentication::requiresUserNameAndPassword() const {
    std::lock_guard guard(m_lock);
    return strength(m_challenge) > 0;
}

void HttpAuthentication::setClientNonceForTesting(std::string clientNonce) {
    std::lock_guard guard(m_lock);
    m_testClientNonce = std::move(clientNonce);
}

// Checks the object, the message and the credentials before a header is built. The lock is held
// throughout because digestHeader advances the nonce count and ntlmHeader uses up the server's
// challenge, and two threads must not share either.
bool HttpAuthentication::applyCredentials(HttpMessage& request, const core::Value& credentials,
                                          core::Error* error) {
    std::lock_guard guard(m_lock);
    auto fail = [error](core::Error failure) {
        if (error)
            *error = std::move(failure);
        return false;
    };
    if (m_error)
        return fail(*m_error);
    if (!request.isRequest())
        return fail(makeError(kErrorUnsupportedScheme, "Credentials apply only to a request"));
    core::Value user = credentials[kCredentialsUsername];
    core::Value password = credentials[kCredentialsPassword];
    if (!user.isString() || !password.isString())
        return fail(makeError(kErrorBadUserName, "The credentials lack a user name or a password"));
    std::optional<std::string> value;
    if (core::text::equalsIgnoringCase(m_challenge.scheme, kSchemeBasic))
        value = basicHeader(user.asString(), password.asString());
    else if (core::text::equalsIgnoringCase(m_challenge.scheme, kSchemeDigest))
        value = digestHeader(request, user.asString(), password.asString());
    else if (core::text::equalsIgnoringCase(m_challenge.scheme, kSchemeNTLM))
        value = ntlmHeader(user.asString(), password.asString(),
                           credentials[kCredentialsAccountDomain].isString()
                               ? credentials[kCredentialsAccountDomain].asString()
                               : std::string());
    if (!value || !request.setHeaderField(m_proxy ? "Proxy-Authorization" : "Authorization", *value))
        return fail(makeError(kErrorBadUserName, "The credentials cannot be sent in a header"));
    // Set only once the header is on the request: from here the next challenge counts as the
    // server's verdict on these credentials.
    m_appliedSinceChallenge = true;
    return true;
}

std::optional<std::string> HttpAuthentication::basicHeader(const std::string& user,
                                                           const std::string& password) const {
    // A colon in the user name would move the split point on the server.
    if (user.find(':') != std::string::npos)
        return std::nullopt;
    return std::string("Basic ") + core::Base64::encode(user + ":" + password);
}

std::optional<std::string> HttpAuthentication::digestHeader(const HttpMessage& request,
                                                            const std::string& user,
                                                            const std::string& password) {
    // Kept in the server's spelling for the header; digestResponse folds the case itself. The MD5
    // default is then named in the header too.
    std::string algorithm = param(m_challenge, "algorithm");
    if (algorithm.empty())
        algorithm = "MD5";
    std::string qop = chooseQop(m_challenge).value_or(std::string());
    std::string uri = request.requestUrl().pathAndQuery();
    if (uri.empty())
        uri = "/";
    std::string clientNonce = m_testClientNonce;
    if (clientNonce.empty()) {
        unsigned char random[16];
        if (RAND_bytes(random, sizeof random) != 1)
            return std::nullopt;
        clientNonce = core::Base64::encode(random, sizeof random);
    }
    // Each header for the same nonce needs a higher count. The count, client nonce and uri sent
    // must be the ones hashed, or the server's own computation will not agree.
    const std::string count = core::Hex::digits(++m_nonceCount, 8);
    std::string realm = param(m_challenge, "realm");
    std::string nonce = param(m_challenge, "nonce");
    std::optional<std::string> response = digestResponse(
        algorithm, user, realm, password, request.requestMethod(), uri, nonce, count, clientNonce, qop);
    if (!response)
        return std::nullopt;
    std::string header = "Digest username=" + quote(user) + ", realm=" + quote(realm) +
                         ", nonce=" + quote(nonce) + ", uri=" + quote(uri) + ", algorithm=" + algorithm +
                         ", response=" + quote(*response);
    if (!qop.empty())
        header += ", qop=" + qop + ", nc=" + count + ", cnonce=" + quote(clientNonce);
    // Echoed whenever the server sent it, even empty, so presence is tested and not the value.
    if (m_challenge.params.count("opaque"))
        header += ", opaque=" + quote(param(m_challenge, "opaque"));
    return header;
}

// m_ntlmChallenge alone decides which message goes out: none held sends the negotiate message, one
// held sends the answer to it.
std::optional<std::string> HttpAuthentication::ntlmHeader(const std::string& user,
                                                          const std::string& password,
                                                          const std::string& domain) {
    core::Bytes message;
    if (!m_ntlmChallenge) {
        message = Ntlm::negotiateMessage();
    } else {
        Ntlm::Nonce clientChallenge{};
        if (RAND_bytes(clientChallenge.data(), static_cast<int>(clientChallenge.size())) != 1)
            return std::nullopt;
        // Tenths of a microsecond since 1601.
        double seconds = core::Clock::now().timeIntervalSince1970() + 11644473600.0;
        // The constant moves the Unix epoch back to 1601: time 0 in 1970 gives 11644473600
        // seconds, or 116444736000000000 units.
        auto timestamp = static_cast<std::uint64_t>(seconds * 1.0e7);
        message = Ntlm::authenticateMessage(*m_ntlmChallenge, user, password, domain, "", clientChallenge,
                                            timestamp);
        // A server challenge is answered once; applying credentials again without a new one starts
        // the handshake over.
        m_ntlmChallenge.reset();
    }
    return "NTLM " + core::Base64::encode(message);
}

// Hashes user, realm and password, then method and uri, and joins both with the nonce in a last
// hash. The parts are joined as hex text with colons, not as raw bytes. An unsupported algorithm
// gives nullopt.
std::optional<std::string> HttpAuthentication::digestResponse(
    const std::string& algorithm, const std::string& username, const std::string& realm,
    const std::string& password, const std::string& method, const std::string& uri, const std::string& nonce,
    const std::string& nonceCount, const std::string& clientNonce, const std::string& qop) {
    std::string upper = core::text::toUpperAscii(algorithm);
    const EVP_MD* md = nullptr;
    bool session = false;
    if (upper == "MD5" || upper == "MD5-SESS")
        md = EVP_md5();
    else if (upper == "SHA-256" || upper == "SHA-256-SESS")
        md = EVP_sha256();
    else
        return std::nullopt;
    // The last five characters of "MD5-SESS" are "-SESS". The size test comes first because "MD5"
    // has only three characters, and substr would start out of range.
    session = upper.size() > 5 && upper.substr(upper.size() - 5) == "-SESS";
    std::string ha1 = hexDigest(md, username + ":" + realm + ":" + password);
    if (session)
        ha1 = hexDigest(md, ha1 + ":" + nonce + ":" + clientNonce);
    std::string ha2 = hexDigest(md, method + ":" + uri);
    if (qop.empty())
        return hexDigest(md, ha1 + ":" + nonce + ":" + ha2);
    return hexDigest(md, ha1 + ":" + nonce + ":" + nonceCount + ":" + clientNonce + ":" + qop + ":" + ha2);
}

} // namespace net
