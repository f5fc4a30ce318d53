/*
 * Builds upload requests and parses replies of a binary protocol whose integers are big-endian. A
 * packet is a header of 32-bit words (magic, command, zero, body length) followed by the body.
 * Replies carry the error code in the second word and are checked against their real size before
 * body bytes are read.
 */
#include "connect/NestDiskPacket.h"

#include "core/Hex.h"

#include <algorithm>

namespace lirvo {

namespace {

// Highest byte first: 0x01020304 is appended as 01 02 03 04.
void appendUInt32(core::Bytes& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 24));
    out.push_back(static_cast<std::uint8_t>(value >> 16));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

void appendUInt16(core::Bytes& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

} // namespace

// Spaces may stand anywhere, as they are dropped before the digits are paired: "4f 2A" becomes
// 4F2A and gives 79 and 42. An odd digit count or a non-hex character yields nullopt; empty text
// yields an empty result.
std::optional<core::Bytes> NestDiskPacket::bytesFromHex(std::string_view text) {
    std::string digits;
    digits.reserve(text.size());
    for (char c : text) {
        if (c == ' ')
            continue;
        digits += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    if (digits.size() % 2 != 0)
        return std::nullopt;
    core::Bytes out;
    out.reserve(digits.size() / 2);
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const int high = core::Hex::digitValue(digits[i]);
        const int low = core::Hex::digitValue(digits[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return out;
}

core::Bytes NestDiskPacket::uploadPacket(const core::Bytes& checkKey, const core::Bytes& digest,
                                         std::uint32_t fileSize, std::uint32_t offset,
                                         const std::uint8_t* chunk, std::uint32_t chunkLength) {
    core::Bytes packet;
    packet.reserve(kHeaderBytes + kFieldBytes + chunkLength);
    appendUInt32(packet, kMagic);
    appendUInt32(packet, kCommand);
    appendUInt32(packet, 0);
    // The length covers everything after the header, so it must grow with any field added below.
    appendUInt32(packet, kFieldBytes + chunkLength);
    appendUInt16(packet, kCheckKeyBytes);
    // The field has a fixed size: a longer key is cut, a shorter one padded with zeros. The digest
    // is treated the same way.
    const std::size_t keyBytes = std::min<std::size_t>(checkKey.size(), kCheckKeyBytes);
    packet.insert(packet.end(), checkKey.begin(), checkKey.begin() + static_cast<std::ptrdiff_t>(keyBytes));
    packet.insert(packet.end(), kCheckKeyBytes - keyBytes, 0);
    appendUInt16(packet, kDigestBytes);
    const std::size_t digestBytes = std::min<std::size_t>(digest.size(), kDigestBytes);
    packet.insert(packet.end(), digest.begin(), digest.begin() + static_cast<std::ptrdiff_t>(digestBytes));
    packet.insert(packet.end(), kDigestBytes - digestBytes, 0);
    appendUInt32(packet, fileSize);
    appendUInt32(packet, offset);
    appendUInt32(packet, chunkLength);
    if (chunkLength > 0)
        packet.insert(packet.end(), chunk, chunk + chunkLength);
    return packet;
}

// The caller must ensure four readable bytes. Each byte is widened before shifting, since a plain
// byte would promote to int and could shift into its sign bit.
std::uint32_t NestDiskPacket::readUInt32(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
           static_cast<std::uint32_t>(bytes[2]) << 8 | static_cast<std::uint32_t>(bytes[3]);
}

// A malformed reply returns with out.kind at its initial value. A non-zero error code ends parsing
// before the body, so an error reply needs only the header.
NestDiskPacket::UploadReply NestDiskPacket::readUploadReply(const core::Bytes& reply) {
    UploadReply out;
    if (reply.size() < kHeaderBytes || readUInt32(reply.data()) != kMagic)
        return out;
    out.errorCode = readUInt32(reply.data() + 4);
    if (out.errorCode != 0) {
        out.kind = UploadReply::Kind::Error;
        return out;
    }
    const std::uint64_t bodyLength = readUInt32(reply.data() + 12);
    const std::uint64_t received = reply.size() - kHeaderBytes;
    // A truncated body is refused, while extra trailing bytes are tolerated.
    if (bodyLength == 0 || bodyLength > received)
        return out;
    out.result = reply[kHeaderBytes];
    if (out.result == kResultContinue) {
        // Continuing needs the result byte plus a four-byte offset, five in all.
        if (bodyLength < 5)
            return out;
        out.nextOffset = readUInt32(reply.data() + kHeaderBytes + 1);
    }
    out.kind = UploadReply::Kind::Result;
    return out;
}

// Only the exact size marks an error packet; a reply of another length gives nullopt, so its bytes
// are not taken for a code.
std::optional<std::uint32_t> NestDiskPacket::downloadErrorCode(const core::Bytes& reply) {
    if (reply.size() != kErrorPacketBytes)
        return std::nullopt;
    return readUInt32(reply.data() + 4);
}

} // namespace lirvo
