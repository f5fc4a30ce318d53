/*
 * Checks the MD5 and SHA-1 helpers against published vectors and against Python's hashlib. The
 * same input goes in as text and as bytes, which holds the overloads to one lowercase hex result.
 * stringFromMD5 also has a test of its own, because it can return no value and stops at an
 * embedded NUL. The last test runs python3, so that has to be installed.
 */
#include "foundation/encoding/Digests.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace lirvo::encoding;

// Empty text is left out of this table because stringFromMD5 gives no value for it; the edge test
// below covers that case.
TEST(Digests, Md5MatchesRfc1321Vectors) {
    const std::pair<std::string, std::string> cases[] = {
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(stringFromMD5(input), expected) << input;
        EXPECT_EQ(md5Hash(input), expected) << input;
        EXPECT_EQ(md5Hash(core::bytesFromString(input)), expected) << input;
        EXPECT_EQ(md5(core::bytesFromString(input)), expected) << input;
    }
}

TEST(Digests, Sha1MatchesFips180Vectors) {
    // The 56-character input needs a second block: 56 bytes, one padding byte and the 8-byte
    // length make 65, one more than a 64-byte block holds.
    const std::pair<std::string, std::string> cases[] = {
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(sha1Hash(input), expected);
        EXPECT_EQ(sha1Hash(core::bytesFromString(input)), expected);
        EXPECT_EQ(digest(core::bytesFromString(input)), expected);
    }
}

TEST(Digests, StringFromMd5DiffersFromMd5HashOnlyAtTheEdges) {
    const std::string noBytes = "d41d8cd98f00b204e9800998ecf8427e";
    EXPECT_FALSE(stringFromMD5(""));
    EXPECT_EQ(md5Hash(""), noBytes);
    EXPECT_EQ(md5Hash(core::Bytes{}), noBytes);
    // The request signer digests up to an embedded NUL, as a C string ends there.
    EXPECT_EQ(stringFromMD5(std::string("abc\0def", 7)), "900150983cd24fb0d6963f7d28e17f72");
    // With the NUL in front nothing is left to digest, yet the result is the digest of zero bytes
    // and not a missing value as for "".
    EXPECT_EQ(stringFromMD5(std::string("\0abc", 4)), noBytes);
    EXPECT_NE(md5Hash(std::string("abc\0def", 7)), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Digests, UnicodeTextIsDigestedAsUtf8LikePython) {
    const std::string text = "上海外滩霁月云庭酒店😀40101001";
    support::TempDir dir;
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // python opens the file.
    std::ofstream(dir.file("t.txt"), std::ios::binary) << text;
    std::string reference =
        support::runCommand("python3 -c \"import hashlib,sys; d=open(sys.argv[1],'rb').read(); "
                            "print(hashlib.md5(d).hexdigest(), hashlib.sha1(d).hexdigest())\" " +
                            dir.file("t.txt"));
    EXPECT_EQ(reference, *stringFromMD5(text) + " " + sha1Hash(text) + "\n");
}
