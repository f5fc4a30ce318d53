/*
 * Checks the MD5 and SHA-1 digests, written as lower-case hex, against published test vectors.
 */
#include "core/Digest.h"

#include <gtest/gtest.h>

using core::Digest;

TEST(Digest, Md5MatchesRfc1321Vectors) {
    // The empty input is digested from padding alone, and the 80-character one runs past the first
    // 64-byte block.
    const std::pair<std::string, std::string> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(Digest::md5Hex(input), expected) << input;
}

TEST(Digest, Sha1MatchesFips180Vectors) {
    EXPECT_EQ(Digest::sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // This input is 56 bytes long; with the marker byte and the 8-byte length it needs 65, so the
    // padding spills into a second block.
    EXPECT_EQ(Digest::sha1Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    EXPECT_EQ(Digest::sha1Hex(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}
