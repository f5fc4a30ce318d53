/*
 * Computes MD5 and SHA-1 digests in one pass over a buffer that is already in memory. Both go
 * through one template, which differs per algorithm just in the EVP type and the array size; the
 * text form is left to Hex.
 */
#include "core/Digest.h"

#include "core/Hex.h"

#include <openssl/evp.h>

#include <memory>

namespace core {

namespace {

// N must equal the digest size of `type`, since EVP_DigestFinal_ex writes that many bytes into
// `out`: 16 for EVP_md5(), 20 for EVP_sha1().
template <std::size_t N>
std::array<std::uint8_t, N> run(const EVP_MD* type, const void* data, std::size_t length) {
    std::array<std::uint8_t, N> out{};
    // The deleter frees the context on every way out.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    unsigned int written = 0;
    if (ctx && EVP_DigestInit_ex(ctx.get(), type, nullptr) == 1 &&
        EVP_DigestUpdate(ctx.get(), data, length) == 1) {
        EVP_DigestFinal_ex(ctx.get(), out.data(), &written);
    }
    return out;
}

} // namespace

Digest::Md5 Digest::md5(const void* data, std::size_t length) {
    return run<16>(EVP_md5(), data, length);
}

Digest::Sha1 Digest::sha1(const void* data, std::size_t length) {
    return run<20>(EVP_sha1(), data, length);
}

std::string Digest::hex(const std::uint8_t* bytes, std::size_t length) {
    return Hex::text(bytes, length);
}

} // namespace core
