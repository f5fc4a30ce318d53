/*
 * Computes MD4 over a buffer in one call. Whole 64-byte blocks are fed straight from the input,
 * then the remainder is padded in a local buffer and fed the same way. Each block updates the four
 * state words the next one starts from, so blocks have to go in order; the final words are the
 * digest.
 */
#include "net/Md4.h"

#include <cstring>
#include <vector>

namespace net {

namespace {

// s has to be 1 to 31: with 0 the right shift would be by 32, which is undefined for this type.
inline std::uint32_t rotate(std::uint32_t x, int s) {
    return (x << s) | (x >> (32 - s));
}

void block(std::uint32_t state[4], const std::uint8_t* bytes) {
    std::uint32_t x[16];
    // Shifts assemble the words low byte first, whatever the machine's byte order or the alignment
    // of the input.
    for (int i = 0; i < 16; ++i)
        x[i] = std::uint32_t(bytes[i * 4]) | std::uint32_t(bytes[i * 4 + 1]) << 8 |
               std::uint32_t(bytes[i * 4 + 2]) << 16 | std::uint32_t(bytes[i * 4 + 3]) << 24;
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    auto f = [](std::uint32_t x1, std::uint32_t y, std::uint32_t z) { return (x1 & y) | (~x1 & z); };
    auto g = [](std::uint32_t x1, std::uint32_t y, std::uint32_t z) { return (x1 & y) | (x1 & z) | (y & z); };
    auto h = [](std::uint32_t x1, std::uint32_t y, std::uint32_t z) { return x1 ^ y ^ z; };
    // Round 1.
    static const int s1[4] = {3, 7, 11, 19};
    for (int i = 0; i < 16; ++i) {
        // Each step computes one new register and passes the others along, so four steps replace
        // all four.
        std::uint32_t t = a + f(b, c, d) + x[i];
        a = d;
        d = c;
        c = b;
        b = rotate(t, s1[i % 4]);
    }
    // Round 2.
    static const int s2[4] = {3, 5, 9, 13};
    static const int order2[16] = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};
    for (int i = 0; i < 16; ++i) {
        std::uint32_t t = a + g(b, c, d) + x[order2[i]] + 0x5A827999u;
        a = d;
        d = c;
        c = b;
        b = rotate(t, s2[i % 4]);
    }
    // Round 3.
    static const int s3[4] = {3, 9, 11, 15};
    static const int order3[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
    for (int i = 0; i < 16; ++i) {
        std::uint32_t t = a + h(b, c, d) + x[order3[i]] + 0x6ED9EBA1u;
        a = d;
        d = c;
        c = b;
        b = rotate(t, s3[i % 4]);
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

} // namespace

Md4::Digest Md4::digest(const void* data, std::size_t length) {
    std::uint32_t state[4] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::size_t whole = length / 64 * 64;
    for (std::size_t at = 0; at < whole; at += 64)
        block(state, bytes + at);
    // Padding: a one bit, zeros to 56 bytes mod 64, then the bit length.
    std::uint8_t tail[128] = {};
    std::size_t rest = length - whole;
    // Without a remainder the data pointer may be null, which memcpy must not get even for length
    // zero.
    if (rest)
        std::memcpy(tail, bytes + whole, rest);
    tail[rest] = 0x80;
    // The 0x80 byte and eight length bytes have to fit: 55 + 1 + 8 is just 64, while a rest of 56
    // needs a second block.
    std::size_t tailLength = rest < 56 ? 64 : 128;
    std::uint64_t bits = std::uint64_t(length) * 8;
    for (int i = 0; i < 8; ++i)
        tail[tailLength - 8 + i] = std::uint8_t(bits >> (8 * i));
    for (std::size_t at = 0; at < tailLength; at += 64)
        block(state, tail + at);
    Digest out;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out[i * 4 + j] = std::uint8_t(state[i] >> (8 * j));
    return out;
}

} // namespace net
