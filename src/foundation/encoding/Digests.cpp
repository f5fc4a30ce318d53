/*
 * Wraps the core digests as hex text; the overloads for text and raw bytes differ in input, and
 * stringFromMD5 alone treats empty text and NUL bytes specially.
 */
#include "foundation/encoding/Digests.h"

#include "core/Digest.h"

namespace lirvo::encoding {

std::optional<std::string> stringFromMD5(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    // The digest covers the text as a C string would hand it over.
    std::size_t nul = text.find('\0');
    // "ab\0cd" is hashed as "ab"; text that starts with NUL passed the empty check and gets the
    // digest of no bytes.
    if (nul != std::string_view::npos)
        text = text.substr(0, nul);
    return core::Digest::md5Hex(text);
}

std::string md5Hash(std::string_view text) {
    return core::Digest::md5Hex(text);
}

std::string sha1Hash(std::string_view text) {
    return core::Digest::sha1Hex(text);
}

std::string md5Hash(const core::Bytes& data) {
    return core::Digest::hex(core::Digest::md5(data));
}

std::string sha1Hash(const core::Bytes& data) {
    return core::Digest::hex(core::Digest::sha1(data));
}

// Gives the same result as md5Hash for the same bytes.
std::string md5(const core::Bytes& data) {
    return core::Digest::hex(core::Digest::md5(data));
}

std::string digest(const core::Bytes& data) {
    return core::Digest::hex(core::Digest::sha1(data));
}

} // namespace lirvo::encoding
