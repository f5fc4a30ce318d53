#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace net {

// The MD4 message digest (RFC 1320), which NTLM's password hash needs.
// Written here because OpenSSL 3 offers it only through its legacy provider.
// Not for anything else: MD4 is long broken.
class Md4 final {
public:
    using Digest = std::array<std::uint8_t, 16>;

    Md4() = delete;
    static Digest digest(const void* data, std::size_t length);
    static Digest digest(std::string_view text) { return digest(text.data(), text.size()); }
};

} // namespace net
