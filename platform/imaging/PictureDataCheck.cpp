#include "imaging/PictureDataCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace imaging {

namespace {

constexpr std::uint8_t kStartOfImage = 0xd8;
constexpr std::uint8_t kEndOfImage = 0xd9;
constexpr std::uint8_t kHuffmanTables = 0xc4;
constexpr std::uint8_t kProgressiveFrame = 0xc2;
constexpr std::uint8_t kStartOfScan = 0xda;
constexpr int kTableIds = 4;

bool standsAlone(std::uint8_t marker) {
    // No length follows: the image's start and end, restarts, TEM.
    return marker == kStartOfImage || marker == kEndOfImage || (marker >= 0xd0 && marker <= 0xd7) ||
           marker == 0x01;
}

} // namespace

bool PictureDataCheck::mayBeDecoded(const core::Bytes& data) {
    return jpegScansUseDefinedTables(data) && pngChunksFitTheData(data);
}

bool PictureDataCheck::jpegScansUseDefinedTables(const core::Bytes& data) {
    const std::size_t size = data.size();
    if (size < 2 || data[0] != 0xff || data[1] != kStartOfImage)
        return true;
    bool defined[2][kTableIds] = {}; // [DC, AC][id]
    bool progressive = false;
    std::size_t at = 2;
    while (at + 1 < size) {
        if (data[at] != 0xff) {
            // Entropy-coded bytes (or junk between segments): on to the next marker.
            ++at;
            continue;
        }
        const std::uint8_t marker = data[at + 1];
        if (marker == 0xff || marker == 0x00) { // fill byte, or a stuffed 0xff of coded data
            at += marker == 0xff ? 1 : 2;
            continue;
        }
        at += 2;
        if (marker == kEndOfImage)
            return true;
        if (standsAlone(marker))
            continue;
        if (at + 2 > size)
            return true;
        const std::size_t length = (std::size_t{data[at]} << 8) | data[at + 1];
        if (length < 2)
            return true; // the decoder refuses it
        const std::size_t end = at + length < size ? at + length : size;
        const std::size_t body = at + 2;
        if (marker == kProgressiveFrame)
            progressive = true;
        if (marker == kHuffmanTables) {
            std::size_t table = body;
            while (table + 17 <= end) {
                const std::uint8_t kind = data[table] >> 4;
                const std::uint8_t id = data[table] & 0x0f;
                std::size_t codes = 0;
                for (std::size_t i = 1; i <= 16; ++i)
                    codes += data[table + i];
                if (kind < 2 && id < kTableIds)
                    defined[kind][id] = true;
                table += 17 + codes;
            }
        } else if (marker == kStartOfScan && body < end) {
            const std::size_t components = data[body];
            const std::size_t spectral = body + 1 + 2 * components;
            if (spectral + 1 >= end)
                return true; // short: the decoder refuses it
            const std::uint8_t spectralStart = data[spectral];
            const bool codesDc = spectralStart == 0;
            const bool codesAc = !progressive || spectralStart > 0;
            for (std::size_t c = 0; c < components; ++c) {
                const std::uint8_t tables = data[body + 2 + 2 * c];
                const std::uint8_t dc = tables >> 4;
                const std::uint8_t ac = tables & 0x0f;
                if (codesDc && dc < kTableIds && !defined[0][dc])
                    return false;
                if (codesAc && ac < kTableIds && !defined[1][ac])
                    return false;
            }
        }
        at += length;
    }
    return true;
}

bool PictureDataCheck::pngChunksFitTheData(const core::Bytes& data) {
    static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const std::size_t size = data.size();
    if (size < sizeof kSignature || std::memcmp(data.data(), kSignature, sizeof kSignature) != 0)
        return true;
    std::size_t at = sizeof kSignature;
    // Each chunk: its length, its type, its data, a CRC.
    while (at + 8 <= size) {
        const std::size_t length = (std::size_t{data[at]} << 24) | (std::size_t{data[at + 1]} << 16) |
                                   (std::size_t{data[at + 2]} << 8) | data[at + 3];
        if (length > size - at - 8)
            return false;
        if (std::memcmp(data.data() + at + 4, "IEND", 4) == 0)
            return true;
        at += 12 + length;
    }
    return true;
}

} // namespace imaging
