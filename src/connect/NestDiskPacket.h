#pragma once

#include "core/Bytes.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace lirvo {

// The binary packets of the cloud-storage servers ("/ftn_handler"), all
// integers big-endian.
//
// Upload request: magic 0xABCD9876, 1000, 0, the length of what follows
// (340 + chunk length), 304 and the check key (zero-padded to 304 bytes),
// 20 and the file's 20-byte SHA-1, the file size, the chunk's offset and
// length, the chunk. Upload reply: at least 16 bytes; the magic, an error
// code (0 for none) at 4, the body length n at 12, the body from 16; body
// byte 0 is the result (0 continue from the offset in body bytes 1-4, 1
// complete, 2 send the same chunk again). Download reply: exactly 16 bytes
// is an error packet with its code at 4; anything else is the file.
class NestDiskPacket final {
public:
    NestDiskPacket() = delete;

    static constexpr std::uint32_t kMagic = 0xABCD9876;
    static constexpr std::uint32_t kCommand = 1000;
    static constexpr std::uint16_t kCheckKeyBytes = 304;
    static constexpr std::uint16_t kDigestBytes = 20;
    static constexpr std::uint32_t kHeaderBytes = 16;
    // Everything after the first 16 bytes that is not the chunk.
    static constexpr std::uint32_t kFieldBytes = 340;
    static constexpr std::size_t kErrorPacketBytes = 16;

    static constexpr std::uint8_t kResultContinue = 0;
    static constexpr std::uint8_t kResultComplete = 1;
    static constexpr std::uint8_t kResultResend = 2;

    // Hex text to bytes: upper-cased, blanks removed; an odd count or any
    // character outside 0-9 and A-F gives none.
    static std::optional<core::Bytes> bytesFromHex(std::string_view text);

    // One upload packet. The check key is cut to 304 bytes.
    static core::Bytes uploadPacket(const core::Bytes& checkKey, const core::Bytes& digest,
                                    std::uint32_t fileSize, std::uint32_t offset, const std::uint8_t* chunk,
                                    std::uint32_t chunkLength);

    struct UploadReply {
        enum class Kind {
            Malformed, // too short, wrong magic, or a body that is not all there
            Error,     // a non-zero error code
            Result,    // a body with its result
        };
        Kind kind{Kind::Malformed};
        std::uint32_t errorCode{0};
        std::uint8_t result{0};
        std::uint32_t nextOffset{0}; // for result 0
    };
    // Reads a reply without looking past its bytes: a body whose stated
    // length runs past them, or a continue without its offset, is malformed.
    static UploadReply readUploadReply(const core::Bytes& reply);

    // The error code of a download error packet; none for a file.
    static std::optional<std::uint32_t> downloadErrorCode(const core::Bytes& reply);

    static std::uint32_t readUInt32(const std::uint8_t* bytes);
};

} // namespace lirvo
