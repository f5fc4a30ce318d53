/*
 * Offers MD5 and SHA-1 over raw memory, text or Bytes, with the convenience overloads all leading
 * to the two pointer-and-length functions.
 */
#pragma once

#include "core/Bytes.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace core {

// Message digests through OpenSSL's EVP interface.
class Digest final {
public:
    using Md5 = std::array<std::uint8_t, 16>;
    using Sha1 = std::array<std::uint8_t, 20>;

    static Md5 md5(const void* data, std::size_t length);
    // Hashes exactly size() bytes, so a zero byte inside the text counts and no terminator is
    // added.
    static Md5 md5(std::string_view text) { return md5(text.data(), text.size()); }
    static Md5 md5(const Bytes& bytes) { return md5(bytes.data(), bytes.size()); }
    static Sha1 sha1(const void* data, std::size_t length);
    static Sha1 sha1(std::string_view text) { return sha1(text.data(), text.size()); }
    static Sha1 sha1(const Bytes& bytes) { return sha1(bytes.data(), bytes.size()); }

    // Lower-case hexadecimal text of any digest or byte run.
    static std::string hex(const std::uint8_t* bytes, std::size_t length);
    // Takes the length from the array type, so an Md5 gives 32 characters and a Sha1 gives 40.
    template <std::size_t N> static std::string hex(const std::array<std::uint8_t, N>& digest) {
        return hex(digest.data(), N);
    }
    // Hashes the text's bytes as they stand, without changing case or encoding first.
    static std::string md5Hex(std::string_view text) { return hex(md5(text)); }
    static std::string sha1Hex(std::string_view text) { return hex(sha1(text)); }
};

} // namespace core
