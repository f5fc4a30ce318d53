#include "support/TestHttpAuth.h"

#include <openssl/evp.h>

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

std::string base64Decode(const std::string& text) {
    std::string out(text.size(), '\0');
    int length =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (length < 0)
        return {};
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
        if (at < text.size() && text[at] == '"') {
            ++at;
            while (at < text.size() && text[at] != '"') {
                if (text[at] == '\\')
                    ++at;
                if (at < text.size())
                    value += text[at++];
            }
            ++at;
        } else {
            while (at < text.size() && text[at] != ',')
                value += text[at++];
        }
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

TestHttpServer::Handler TestHttpAuth::protect(TestHttpServer::Handler inner) {
    return [this, inner](const TestHttpRequest& request) {
        if (check(request)) {
            ++m_accepted;
            return inner(request);
        }
        std::lock_guard guard(m_lock);
        return challenge(m_stale);
    };
}

void TestHttpAuth::expireNonce() {
    std::lock_guard guard(m_lock);
    m_nonce = "nonce-" + std::to_string(++m_nonceSerial + 1);
    m_stale = true;
}

TestHttpReply TestHttpAuth::challenge(bool stale) {
    ++m_challenges;
    std::string header;
    if (m_scheme == Scheme::Basic) {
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
    std::map<std::string, std::string> p = digestParams(header->substr(7));
    const EVP_MD* md = m_scheme == Scheme::DigestSHA256 ? EVP_sha256() : EVP_md5();
    std::string ha1 = hexDigest(md, m_user + ":" + m_realm + ":" + m_password);
    std::string ha2 = hexDigest(md, request.method + ":" + p["uri"]);
    std::string expected = hexDigest(md, ha1 + ":" + p["nonce"] + ":" + p["nc"] + ":" + p["cnonce"] + ":" +
                                             p["qop"] + ":" + ha2);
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

} // namespace support
