/*
 * Checks MD4, the NTLMv2 computations and the parsing of a server's challenge message against
 * fixed digests and hand-built bytes. The NT hash is an MD4 digest, so a failure in the first test
 * also explains failures in the second. The response test fills a Challenge directly; only the
 * last test goes through the parser, with raw messages.
 */
#include "net/Ntlm.h"
#include "net/Md4.h"

#include "core/Digest.h"

#include <gtest/gtest.h>

using net::Md4;
using net::Ntlm;

TEST(NtlmTest, Md4GivesTheReferenceDigests) {
    struct Case {
        std::string input;
        const char* digest;
    } cases[] = {
        {"", "31d6cfe0d16ae931b73c59d7e0c089c0"},
        {"a", "bde52cb31de33e46245e05fbdbd6fb24"},
        {"abc", "a448017aaf21d8525fc10ae87aa6729d"},
        {"message digest", "d9130a8164549fe818874806e1c7014b"},
        {"abcdefghijklmnopqrstuvwxyz", "d79e1c308aa5bbcdeea8ed63df412da9"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "043f8582f241db351ce627e153e7f0e4"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "e33b4ddc9c38f2199c3e7b164fcc0536"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::Digest::hex(Md4::digest(c.input)), c.digest) << '"' << c.input << '"';
}

TEST(NtlmTest, Version2ResponsesMatchTheProtocolExamples) {
    // User "User", domain "Domain", password "Password", server challenge
    // 0123456789abcdef, client challenge aa.., time 0, target info naming
    // domain "Domain" and server "Server".
    Ntlm::Challenge challenge;
    challenge.serverChallenge = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
    // Appends one record of id, length and value, both numbers 16-bit little-endian. The high
    // bytes are written as 0, so ids and lengths must stay below 256: "Domain" gives 02 00 0c 00,
    // then 12 bytes.
    auto pair = [&](std::uint16_t id, const std::string& text) {
        core::Bytes value = Ntlm::utf16le(text);
        challenge.targetInfo.push_back(std::uint8_t(id));
        challenge.targetInfo.push_back(0);
        challenge.targetInfo.push_back(std::uint8_t(value.size()));
        challenge.targetInfo.push_back(0);
        challenge.targetInfo.insert(challenge.targetInfo.end(), value.begin(), value.end());
    };
    pair(2, "Domain");
    pair(1, "Server");
    // A record with id 0 and length 0 ends the list.
    challenge.targetInfo.insert(challenge.targetInfo.end(), {0, 0, 0, 0});
    Ntlm::Nonce client;
    client.fill(0xaa);

    EXPECT_EQ(core::Digest::hex(Ntlm::ntHash("Password")), "a46ecfd7d3e5be03630ec990b6f5164d");
    EXPECT_EQ(core::Digest::hex(Ntlm::ntowfV2("Password", "User", "Domain")),
              "0c868a403bfd7a93a3001ef22ef02e3f");
    Ntlm::Responses r = Ntlm::responses(challenge, "User", "Password", "Domain", client, 0);
    EXPECT_EQ(core::Digest::hex(r.ntProofStr), "68cd0ab851e51c96aabc927bebef6a1c");
    EXPECT_EQ(core::Digest::hex(r.sessionBaseKey), "8de40ccadbc14a82f15cb0ad0de95ca3");
    // The 24 bytes are a 16-byte proof followed by the 8-byte client challenge, hence the run of
    // aa at the end.
    EXPECT_EQ(core::Digest::hex(r.lmResponse.data(), r.lmResponse.size()),
              "86c35097ac9cec102554764a57cccc19aaaaaaaaaaaaaaaa");
}

TEST(NtlmTest, ChallengeMessagesAreCheckedBeforeUse) {
    core::Bytes good = {'N', 'T', 'L', 'M', 'S', 'S', 'P', 0, 2, 0, 0, 0};
    // The zero fill also supplies the high bytes of the length at 40 and the offset at 44.
    good.resize(48, 0);
    good[24] = 0x11;
    // Target info of 4 bytes at offset 48.
    good[40] = 4;
    good[44] = 48;
    good.insert(good.end(), {0, 0, 0, 0});
    auto parsed = Ntlm::parseChallenge(good);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->serverChallenge[0], 0x11);
    EXPECT_EQ(parsed->targetInfo.size(), 4u);

    core::Bytes beyond = good;
    beyond[40] = 200; // target info past the end
    EXPECT_FALSE(Ntlm::parseChallenge(beyond));
    core::Bytes wrongType = good;
    wrongType[8] = 3;
    EXPECT_FALSE(Ntlm::parseChallenge(wrongType));
    // Twenty bytes hold the signature and type but end before the server challenge at 24.
    EXPECT_FALSE(Ntlm::parseChallenge(core::Bytes(good.begin(), good.begin() + 20)));
    EXPECT_EQ(Ntlm::fromUtf16le(Ntlm::utf16le("Grüße €").data(), Ntlm::utf16le("Grüße €").size()), "Grüße €");
}
