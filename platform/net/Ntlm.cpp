/*
 * Builds the client's side of an NTLMv2 login as byte strings. negotiateMessage opens the
 * exchange, parseChallenge reads the server's answer, and authenticateMessage turns that answer
 * and the account data into the last message. For this, responses derives a key from password,
 * user and domain and hashes both challenges with it, which proves knowledge of the password
 * without sending it. No state is kept between calls: client challenge and timestamp come from the
 * caller. Integers are written low byte first.
 */
#include "net/Ntlm.h"

#include "core/Text.h"
#include "net/Md4.h"

#include <openssl/hmac.h>

#include <cstring>

namespace net {

namespace {

constexpr std::uint8_t kSignature[8] = {'N', 'T', 'L', 'M', 'S', 'S', 'P', 0};
// Bits of the flags word. Both outgoing messages announce a fixed set; the flags of a parsed
// challenge do not change what is built here.
constexpr std::uint32_t kNegotiateUnicode = 0x00000001;
constexpr std::uint32_t kRequestTarget = 0x00000004;
constexpr std::uint32_t kNegotiateNtlm = 0x00000200;
constexpr std::uint32_t kAlwaysSign = 0x00008000;
constexpr std::uint32_t kExtendedSessionSecurity = 0x00080000;
constexpr std::uint32_t kTargetInfo = 0x00800000;
constexpr std::uint32_t kNegotiate128 = 0x20000000;
constexpr std::uint32_t kNegotiate56 = 0x80000000;

void put16(core::Bytes& out, std::uint16_t value) {
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}

void put32(core::Bytes& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(value >> (8 * i)));
}

// Does not check bounds: the caller makes sure that four bytes exist at this position, as
// parseChallenge does with its size tests.
std::uint32_t read32(const core::Bytes& in, std::size_t at) {
    return std::uint32_t(in[at]) | std::uint32_t(in[at + 1]) << 8 | std::uint32_t(in[at + 2]) << 16 |
           std::uint32_t(in[at + 3]) << 24;
}

std::uint16_t read16(const core::Bytes& in, std::size_t at) {
    return std::uint16_t(in[at] | in[at + 1] << 8);
}

void append(core::Bytes& out, const std::uint8_t* bytes, std::size_t length) {
    out.insert(out.end(), bytes, bytes + length);
}

} // namespace

core::Bytes Ntlm::utf16le(const std::string& text) {
    core::Bytes out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::uint32_t c = static_cast<std::uint8_t>(text[at]);
        // Continuation bytes to expect after this lead byte: 0xC3 >> 5 is 6, so one. -1 marks a
        // byte that cannot start a character.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // A bad lead byte or a sequence cut off by the end of the text becomes U+FFFD, and only
        // one byte is consumed.
        if (extra < 0 || at + std::size_t(extra) >= text.size() + (extra == 0 ? 1 : 0)) {
            c = 0xFFFD;
            extra = 0;
        } else if (extra > 0) {
            // Keeps the 5, 4 or 3 payload bits of the lead byte. C3 A9 gives 3, then 3 << 6 |
            // 0x29, which is 0xE9.
            c &= 0x3Fu >> extra;
            for (int i = 1; i <= extra; ++i)
                c = (c << 6) | (static_cast<std::uint8_t>(text[at + std::size_t(i)]) & 0x3F);
        }
        at += std::size_t(extra) + 1;
        if (c >= 0x10000) {
            // Becomes a surrogate pair: 0x1F600 leaves 0xF600, which gives 0xD83D and 0xDE00.
            c -= 0x10000;
            put16(out, std::uint16_t(0xD800 + (c >> 10)));
            put16(out, std::uint16_t(0xDC00 + (c & 0x3FF)));
        } else {
            put16(out, std::uint16_t(c));
        }
    }
    return out;
}

std::string Ntlm::fromUtf16le(const std::uint8_t* bytes, std::size_t length) {
    std::string out;
    // Stops before an odd last byte, which is ignored.
    for (std::size_t i = 0; i + 1 < length; i += 2) {
        std::uint32_t c = bytes[i] | bytes[i + 1] << 8;
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < length) {
            std::uint32_t low = bytes[i + 2] | bytes[i + 3] << 8;
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

Ntlm::Key Ntlm::hmacMd5(const Key& key, const core::Bytes& data) {
    Key out{};
    unsigned int length = 0;
    HMAC(EVP_md5(), key.data(), int(key.size()), data.data(), data.size(), out.data(), &length);
    return out;
}

core::Bytes Ntlm::negotiateMessage() {
    // Signature, type and flags take 16 bytes and the two empty fields 16 more, so both fields
    // point to offset 32, the end of the message.
    core::Bytes out(kSignature, kSignature + 8);
    put32(out, 1);
    put32(out, kNegotiateUnicode | kRequestTarget | kNegotiateNtlm | kAlwaysSign | kExtendedSessionSecurity |
                   kTargetInfo | kNegotiate128 | kNegotiate56);
    // Empty domain and workstation fields.
    for (int i = 0; i < 4; ++i)
        put32(out, i % 2 ? 32 : 0);
    return out;
}

std::optional<Ntlm::Challenge> Ntlm::parseChallenge(const core::Bytes& message) {
    // 32 bytes reach to the end of the server challenge, so the fixed reads at 8, 20 and 24 stay
    // inside.
    if (message.size() < 32 || std::memcmp(message.data(), kSignature, 8) != 0 || read32(message, 8) != 2)
        return std::nullopt;
    Challenge challenge;
    challenge.flags = read32(message, 20);
    std::memcpy(challenge.serverChallenge.data(), message.data() + 24, 8);
    // Target info is optional; a shorter message leaves it empty.
    if (message.size() >= 48) {
        std::uint16_t length = read16(message, 40);
        std::uint32_t offset = read32(message, 44);
        // Added in 64 bits: in 32, offset 0xFFFFFFF0 plus length 0x20 would wrap to 0x10 and pass.
        if (std::uint64_t(offset) + length > message.size())
            return std::nullopt;
        challenge.targetInfo.assign(message.begin() + offset, message.begin() + offset + length);
    }
    return challenge;
}

Ntlm::Key Ntlm::ntHash(const std::string& password) {
    core::Bytes unicode = utf16le(password);
    return Md4::digest(unicode.data(), unicode.size());
}

// Only the user name is put in upper case. The domain counts as spelled, so the key has to be made
// from the same string that is sent; authenticateMessage uses one for both.
Ntlm::Key Ntlm::ntowfV2(const std::string& password, const std::string& user, const std::string& domain) {
    return hmacMd5(ntHash(password), utf16le(core::text::toUpperAscii(user) + domain));
}

Ntlm::Responses Ntlm::responses(const Challenge& challenge, const std::string& user,
                                const std::string& password, const std::string& domain,
                                const Nonce& clientChallenge, std::uint64_t timestamp) {
    Key key = ntowfV2(password, user, domain);
    // The blob is both hashed and sent, and the server repeats the hash over what it receives, so
    // the two uses need identical bytes. It is 32 bytes plus the target info.
    core::Bytes blob = {1, 1, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i)
        blob.push_back(std::uint8_t(timestamp >> (8 * i)));
    append(blob, clientChallenge.data(), 8);
    put32(blob, 0);
    append(blob, challenge.targetInfo.data(), challenge.targetInfo.size());
    put32(blob, 0);

    Responses out;
    core::Bytes proofInput(challenge.serverChallenge.begin(), challenge.serverChallenge.end());
    append(proofInput, blob.data(), blob.size());
    out.ntProofStr = hmacMd5(key, proofInput);
    out.ntResponse.assign(out.ntProofStr.begin(), out.ntProofStr.end());
    append(out.ntResponse, blob.data(), blob.size());
    out.sessionBaseKey = hmacMd5(key, core::Bytes(out.ntProofStr.begin(), out.ntProofStr.end()));
    core::Bytes lmInput(challenge.serverChallenge.begin(), challenge.serverChallenge.end());
    append(lmInput, clientChallenge.data(), 8);
    Key lm = hmacMd5(key, lmInput);
    out.lmResponse.assign(lm.begin(), lm.end());
    append(out.lmResponse, clientChallenge.data(), 8);
    return out;
}

core::Bytes Ntlm::authenticateMessage(const Challenge& challenge, const std::string& user,
                                      const std::string& password, const std::string& domain,
                                      const std::string& workstation, const Nonce& clientChallenge,
                                      std::uint64_t timestamp) {
    Responses r = responses(challenge, user, password, domain, clientChallenge, timestamp);
    core::Bytes domainBytes = utf16le(domain);
    core::Bytes userBytes = utf16le(user);
    core::Bytes workstationBytes = utf16le(workstation);
    // Field headers and payload are both written by walking this list, which keeps the offsets in
    // step with the data.
    const core::Bytes* fields[] = {&r.lmResponse, &r.ntResponse, &domainBytes, &userBytes, &workstationBytes};
    core::Bytes out(kSignature, kSignature + 8);
    put32(out, 3);
    // Signature 8, type 4, six field headers of 8 and flags 4 make 64, where the payload starts.
    // lmResponse has 24 bytes, so ntResponse lies at 88.
    std::uint32_t offset = 64;
    for (const core::Bytes* field : fields) {
        put16(out, std::uint16_t(field->size()));
        put16(out, std::uint16_t(field->size()));
        put32(out, offset);
        offset += std::uint32_t(field->size());
    }
    // No encrypted session key.
    put16(out, 0);
    put16(out, 0);
    // By now offset is the end of the payload, where the empty field points.
    put32(out, offset);
    put32(out, kNegotiateUnicode | kNegotiateNtlm | kAlwaysSign | kExtendedSessionSecurity | kTargetInfo |
                   kNegotiate128 | kNegotiate56);
    for (const core::Bytes* field : fields)
        append(out, field->data(), field->size());
    return out;
}

} // namespace net
