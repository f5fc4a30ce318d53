/*
 * Makes random identifiers and formats 16 bytes as their text; createString fills the bytes, marks
 * them and passes them to stringFromBytes.
 */
#include "device/Uuid.h"

#include "core/Hex.h"
#include "core/RandomSource.h"

#include <array>
#include <cstdint>

namespace device {

std::string Uuid::createString() {
    std::array<std::uint8_t, 16> bytes{};
    core::RandomSource::fill(bytes.data(), bytes.size());
    // The high half is replaced and the low half stays random: 0xAB becomes 0x4B.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4
    // Only the top two bits are set: 0xFF becomes 0xBF.
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant

    return stringFromBytes(bytes.data());
}

std::string Uuid::stringFromBytes(const std::uint8_t* bytes) {
    // Groups of 4, 2, 2, 2 and 6 bytes, joined by "-".
    constexpr auto kUpper = core::Hex::Case::Upper;
    return core::Hex::text(bytes, 4, kUpper) + "-" + core::Hex::text(bytes + 4, 2, kUpper) + "-" +
           core::Hex::text(bytes + 6, 2, kUpper) + "-" + core::Hex::text(bytes + 8, 2, kUpper) + "-" +
           core::Hex::text(bytes + 10, 6, kUpper);
}

} // namespace device
