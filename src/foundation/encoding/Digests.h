#pragma once

#include "core/Bytes.h"

#include <optional>
#include <string>
#include <string_view>

// Digests as lower-case hexadecimal text: MD5 signs every request of the web
// API, SHA-1 serves the few callers that ask for it.
namespace lirvo::encoding {

// MD5 of the text's UTF-8 bytes up to the first NUL byte; nullopt for the
// empty text. Every request "code" and "md" is made with it.
std::optional<std::string> stringFromMD5(std::string_view text);
// MD5 of every byte of the text (the MD5 of no bytes for the empty text).
std::string md5Hash(std::string_view text);
std::string sha1Hash(std::string_view text);
// Digests of raw bytes.
std::string md5Hash(const core::Bytes& data);
std::string sha1Hash(const core::Bytes& data);
std::string md5(const core::Bytes& data);
// SHA-1 of raw bytes.
std::string digest(const core::Bytes& data);

} // namespace lirvo::encoding
