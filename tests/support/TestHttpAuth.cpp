/*
 * Wraps a test server's handler so that it runs only for requests with the right Basic, Digest or
 * NTLM credentials, playing either an origin server or a proxy. check() judges Basic and Digest
 * request by request, while ntlmStep() remembers a challenge per connection between the two
 * messages of the NTLM handshake. What is not accepted is answered by challenge(). The lock guards
 * the nonce, the stale flag and the NTLM challenges, and is not held while the inner handler runs.
 */
#include "support/TestHttpAuth.h"

#include "net/Ntlm.h"

#include <openssl/evp.h>

#include <algorithm>

#include <cctype>
#include <cstdio>
#include <map>

namespace support {

namespace {

std::string hexDigest(const EVP_MD* md, const std::string& text) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), out, &length, md, nullptr);
    std::string hex;
    char two[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(two, sizeof two, "%02x", out[i]);
        hex += two;
    }
    return hex;
}

// Text that is not valid base64 gives an empty string, which then fails the caller's comparison.
std::string base64Decode(const std::string& text) {
    std::string out(text.size(), '\0');
    int length =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (length < 0)
        return {};
    // EVP_DecodeBlock counts padding as decoded zero bytes: "Zm8=" yields 3 bytes, of which one
    // '=' takes off the last, leaving "fo".
    std::size_t padding = 0;
    for (std::size_t i = text.size(); i > 0 && text[i - 1] == '='; --i)
        ++padding;
    out.resize(static_cast<std::size_t>(length) - padding);
    return out;
}

// name=value and name="value" pairs after the scheme word.
std::map<std::string, std::string> digestParams(const std::string& text) {
    std::map<std::string, std::string> params;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && (text[at] == ' ' || text[at] == ','))
            ++at;
        std::size_t equals = text.find('=', at);
        if (equals == std::string::npos)
            break;
        std::string name = text.substr(at, equals - at);
        at = equals + 1;
        std::string value;
        // Inside quotes a comma belongs to the value: realm="a, b", nc=00000001 gives "a, b" for
        // realm and 00000001 for nc.
        if (at < text.size() && text[at] == '"') {
            ++at;
            while (at < text.size() && text[at] != '"') {
                // A backslash is dropped and the character after it taken as it is, so an escaped
                // quote does not end the value.
                if (text[at] == '\\')
                    ++at;
                if (at < text.size())
                    value += text[at++];
            }
            // Steps over the closing quote. If that is missing, at ends one past the text, which
            // the loop conditions also take as the end.
            ++at;
        } else {
            while (at < text.size() && text[at] != ',')
                value += text[at++];
        }
        // Lower case lets check() look names up however the client wrote them.
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        params[name] = value;
    }
    return params;
}

} // namespace

TestHttpAuth::TestHttpAuth(Scheme scheme, std::string realm, std::string user, std::string password,
                           bool proxy)
    : m_scheme(scheme)
    , m_realm(std::move(realm))
    , m_user(std::move(user))
    , m_password(std::move(password))
    , m_proxy(proxy)
    , m_nonce("nonce-1") {}

// The returned handler keeps a copy of inner but only a pointer to this object, which must outlive
// the handler's use.
TestHttpServer::Handler TestHttpAuth::protect(TestHttpServer::Handler inner) {
    return [this, inner](const TestHttpRequest& request) {
        if (m_scheme == Scheme::NTLM) {
            std::optional<std::string> header =
                request.header(m_proxy ? "Proxy-Authorization" : "Authorization");
            std::unique_lock guard(m_lock);
            if (header && header->rfind("NTLM ", 0) == 0) {
                bool accepted = false;
                // A reply comes back only for a negotiate message. Otherwise accepted tells a
                // finished handshake from a failed one.
                if (std::optional<TestHttpReply> step = ntlmStep(request, header->substr(5), accepted))
                    return *step;
                if (accepted) {
                    // Released first, so that a slow handler, or one that calls back into this
                    // object, does not block on the lock.
                    guard.unlock();
                    return inner(request);
                }
            }
            return challenge(false);
        }
        if (check(request)) {
            ++m_accepted;
            return inner(request);
        }
        // check() has released the lock by now; challenge() reads the nonce and needs it held
        // again.
        std::lock_guard guard(m_lock);
        return challenge(m_stale);
    };
}

void TestHttpAuth::expireNonce() {
    std::lock_guard guard(m_lock);
    // From a serial of 0 the first call gives "nonce-2", following the constructor's "nonce-1".
    m_nonce = "nonce-" + std::to_string(++m_nonceSerial + 1);
    // Stays set until a Digest request with the current nonce succeeds, so each challenge up to
    // then says stale=true.
    m_stale = true;
}

// The caller must hold m_lock.
TestHttpReply TestHttpAuth::challenge(bool stale) {
    ++m_challenges;
    std::string header;
    if (m_scheme == Scheme::NTLM) {
        header = "NTLM";
    } else if (m_scheme == Scheme::Basic) {
        header = "Basic realm=\"" + m_realm + "\"";
    } else {
        header = "Digest realm=\"" + m_realm +
                 "\", qop=\"auth\", algorithm=" + (m_scheme == Scheme::DigestSHA256 ? "SHA-256" : "MD5") +
                 ", nonce=\"" + m_nonce + "\", opaque=\"opaque-value\"";
        if (stale)
            header += ", stale=true";
    }
    TestHttpReply reply = TestHttpReply::withStatus(m_proxy ? 407 : 401, "denied");
    reply.withHeader(m_proxy ? "Proxy-Authenticate" : "WWW-Authenticate", header);
    return reply;
}

// A request without credentials is not counted as refused, only one whose credentials are wrong.
bool TestHttpAuth::check(const TestHttpRequest& request) {
    std::optional<std::string> header = request.header(m_proxy ? "Proxy-Authorization" : "Authorization");
    if (!header)
        return false;
    std::lock_guard guard(m_lock);
    if (m_scheme == Scheme::Basic) {
        bool ok =
            header->rfind("Basic ", 0) == 0 && base64Decode(header->substr(6)) == m_user + ":" + m_password;
        if (!ok)
            ++m_refused;
        return ok;
    }
    if (header->rfind("Digest ", 0) != 0) {
        ++m_refused;
        return false;
    }
    // Looking up a missing parameter in the map gives an empty string, so an incomplete header
    // fails the comparisons below.
    std::map<std::string, std::string> p = digestParams(header->substr(7));
    const EVP_MD* md = m_scheme == Scheme::DigestSHA256 ? EVP_sha256() : EVP_md5();
    std::string ha1 = hexDigest(md, m_user + ":" + m_realm + ":" + m_password);
    std::string ha2 = hexDigest(md, request.method + ":" + p["uri"]);
    // Computed with the nonce the client sent, not the current one, so that a right password with
    // an old nonce can be told from a wrong password.
    std::string expected = hexDigest(md, ha1 + ":" + p["nonce"] + ":" + p["nc"] + ":" + p["cnonce"] + ":" +
                                             p["qop"] + ":" + ha2);
    // The signed uri must name this very request: path "/a" with query "x=1" has to appear as
    // "/a?x=1".
    std::string target = request.path + (request.query.empty() ? "" : "?" + request.query);
    bool ok = p["uri"] == target && p["username"] == m_user && p["realm"] == m_realm && p["qop"] == "auth" &&
              p["opaque"] == "opaque-value" && !p["cnonce"].empty() && p["response"] == expected;
    if (ok && p["nonce"] != m_nonce)
        return false; // an old nonce: challenged again (stale when expired)
    if (!ok)
        ++m_refused;
    else
        m_stale = false;
    return ok;
}

// The server's side of NTLM: a negotiate message gets a challenge message
// (a fresh server challenge for this connection), an authenticate message is
// checked against that challenge. Nothing: answer as for no credentials.
std::optional<TestHttpReply> TestHttpAuth::ntlmStep(const TestHttpRequest& request, const std::string& token,
                                                    bool& accepted) {
    std::string raw = base64Decode(token);
    core::Bytes message(raw.begin(), raw.end());
    // The signature contains a zero byte, so its length is given explicitly. 12 bytes are the
    // signature and the message type.
    if (message.size() < 12 || raw.compare(0, 8, std::string("NTLMSSP\0", 8)) != 0)
        return std::nullopt;
    int type = message[8];
    if (type == 1) {
        // The eighth byte comes from the connection's number, so neighbouring connections get
        // different challenges.
        std::string serverChallenge =
            "\x11\x22\x33\x44\x55\x66\x77" + std::string(1, char(request.connection));
        m_ntlmChallenges[request.connection] = serverChallenge;
        core::Bytes info;
        core::Bytes domain = net::Ntlm::utf16le(m_domain);
        // An entry is a two-byte id, a two-byte length and the value, low byte first; the entry
        // with id 0 ends the list.
        info.insert(info.end(), {2, 0, std::uint8_t(domain.size()), 0});
        info.insert(info.end(), domain.begin(), domain.end());
        info.insert(info.end(), {0, 0, 0, 0});
        std::string reply("NTLMSSP\0", 8);
        reply += std::string("\x02\0\0\0", 4);
        reply += std::string(8, '\0');               // target name: none
        reply += std::string("\x05\x02\x89\xa2", 4); // flags
        reply += serverChallenge;
        reply += std::string(8, '\0');
        reply += char(info.size());
        reply += '\0';
        reply += char(info.size());
        reply += '\0';
        // The fixed part before the target info is 8 signature, 4 type, 8 target name, 4 flags, 8
        // challenge, 8 zeros and 8 for this length and offset: 48 bytes, or 0x30. Adding a field
        // above means changing this offset.
        reply += std::string("\x30\0\0\0", 4); // target info at 48
        reply += std::string(info.begin(), info.end());
        // The info length is written in one byte, so info must stay below 256 bytes. The reply is
        // then at most 48 + 255 = 303 bytes, or 404 in base64 plus a final zero, which fits.
        unsigned char encoded[512] = {};
        EVP_EncodeBlock(encoded, reinterpret_cast<const unsigned char*>(reply.data()),
                        static_cast<int>(reply.size()));
        TestHttpReply answer = TestHttpReply::withStatus(m_proxy ? 407 : 401, "continue");
        answer.withHeader(m_proxy ? "Proxy-Authenticate" : "WWW-Authenticate",
                          "NTLM " + std::string(reinterpret_cast<char*>(encoded)));
        return answer;
    }
    // The minimum of 64 keeps the field descriptors read below, the last of which starts at 36,
    // inside the message.
    if (type != 3 || message.size() < 64)
        return std::nullopt;
    // Reads a descriptor: length in bytes 0-1, offset from byte 4, low byte first. 18 00 18 00 40
    // 00 00 00 means 24 bytes at offset 64. A range that leaves the message gives an empty field.
    auto field = [&](std::size_t at) {
        std::size_t length = message[at] | message[at + 1] << 8;
        std::size_t offset = message[at + 4] | message[at + 5] << 8;
        return offset + length <= message.size()
                   ? core::Bytes(message.begin() + offset, message.begin() + offset + length)
                   : core::Bytes();
    };
    auto found = m_ntlmChallenges.find(request.connection);
    if (found == m_ntlmChallenges.end()) {
        // The handshake is bound to its connection. This is also reached when a connection
        // authenticates again without negotiating anew, because its challenge is erased below.
        m_connectionSwitched = true;
        ++m_refused;
        return std::nullopt;
    }
    core::Bytes nt = field(20);
    core::Bytes domainBytes = field(28);
    core::Bytes userBytes = field(36);
    std::string user = net::Ntlm::fromUtf16le(userBytes.data(), userBytes.size());
    std::string domain = net::Ntlm::fromUtf16le(domainBytes.data(), domainBytes.size());
    bool ok = false;
    // The response is a 16-byte proof followed by client data, so anything of 16 bytes or less
    // cannot be valid.
    if (nt.size() > 16 && user == m_user && domain == m_domain) {
        net::Ntlm::Key key = net::Ntlm::ntowfV2(m_password, user, domain);
        core::Bytes proofInput(found->second.begin(), found->second.end());
        // The proof is an HMAC over the server challenge and then the client data, under a key
        // made from password, user and domain. Recomputing it shows that the client knew the
        // password and answered this challenge.
        proofInput.insert(proofInput.end(), nt.begin() + 16, nt.end());
        net::Ntlm::Key proof = net::Ntlm::hmacMd5(key, proofInput);
        ok = std::equal(proof.begin(), proof.end(), nt.begin());
    }
    // A challenge serves one attempt, right or wrong; found is not valid after this.
    m_ntlmChallenges.erase(found);
    if (!ok) {
        ++m_refused;
        return std::nullopt;
    }
    ++m_accepted;
    accepted = true;
    return std::nullopt;
}

} // namespace support
