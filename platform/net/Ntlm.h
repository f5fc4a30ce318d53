#pragma once

#include "core/Bytes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace net {

// The messages of NTLM (version 2 responses): the client's negotiate
// message, the server's challenge, and the client's authenticate message.
// The three travel base64-encoded in "Authorization: NTLM ..." and
// "WWW-Authenticate: NTLM ..." over one kept-alive connection.
class Ntlm final {
public:
    using Key = std::array<std::uint8_t, 16>;
    using Nonce = std::array<std::uint8_t, 8>;

    struct Challenge {
        std::uint32_t flags{0};
        Nonce serverChallenge{};
        core::Bytes targetInfo;
    };

    Ntlm() = delete;

    static core::Bytes negotiateMessage();
    // Nothing when the bytes are not a well-formed challenge message.
    static std::optional<Challenge> parseChallenge(const core::Bytes& message);

    // The NT hash (MD4 of the UTF-16LE password) and NTOWFv2 (HMAC-MD5 of
    // the upper-case user and the domain under that hash).
    static Key ntHash(const std::string& password);
    static Key ntowfV2(const std::string& password, const std::string& user, const std::string& domain);

    struct Responses {
        core::Bytes ntResponse; // NTProofStr followed by the client blob
        core::Bytes lmResponse; // LMv2
        Key ntProofStr{};
        Key sessionBaseKey{};
    };
    // `timestamp` in tenths of a microsecond since 1601 (0 and a fixed client
    // challenge reproduce the protocol documentation's examples).
    static Responses responses(const Challenge& challenge, const std::string& user,
                               const std::string& password, const std::string& domain,
                               const Nonce& clientChallenge, std::uint64_t timestamp);
    static core::Bytes authenticateMessage(const Challenge& challenge, const std::string& user,
                                           const std::string& password, const std::string& domain,
                                           const std::string& workstation, const Nonce& clientChallenge,
                                           std::uint64_t timestamp);

    // Text as UTF-16LE (the protocol's Unicode form) and back.
    static core::Bytes utf16le(const std::string& text);
    static std::string fromUtf16le(const std::uint8_t* bytes, std::size_t length);
    static Key hmacMd5(const Key& key, const core::Bytes& data);
};

} // namespace net
