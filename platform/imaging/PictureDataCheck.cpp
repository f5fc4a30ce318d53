#include "imaging/PictureDataCheck.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace imaging {

namespace {

constexpr std::uint8_t kStartOfImage = 0xd8;
constexpr std::uint8_t kEndOfImage = 0xd9;
constexpr std::uint8_t kHuffmanTables = 0xc4;
constexpr std::uint8_t kBaselineFrame = 0xc0;
constexpr std::uint8_t kExtendedFrame = 0xc1;
constexpr std::uint8_t kProgressiveFrame = 0xc2;
constexpr std::uint8_t kStartOfScan = 0xda;
constexpr int kTableIds = 4;
constexpr std::uint64_t kCoefficientsOfABlock = 64;
constexpr int kMostComponents = 4;

bool standsAlone(std::uint8_t marker) {
    // No length follows: the image's start and end, restarts, TEM.
    return marker == kStartOfImage || marker == kEndOfImage || (marker >= 0xd0 && marker <= 0xd7) ||
           marker == 0x01;
}

// One marker segment of a JPEG: its marker, and its body (after the length)
// up to its end or the end of the data.
struct JpegSegment {
    std::uint8_t marker;
    std::size_t body;
    std::size_t end;
};

// Walks a JPEG's marker segments up to the end of the picture, skipping the
// entropy-coded bytes between them, as the decoder finds them; `visit`
// returning false stops the walk, which then answers false. Bytes that are
// not a JPEG, and a walk that meets what the decoder refuses (a length
// shorter than its own field), answer true: no verdict.
template <typename Visit> bool walkJpegSegments(const core::Bytes& data, Visit&& visit) {
    const std::size_t size = data.size();
    if (size < 2 || data[0] != 0xff || data[1] != kStartOfImage)
        return true;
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
        if (!visit(JpegSegment{marker, at + 2, at + length < size ? at + length : size}))
            return false;
        at += length;
    }
    return true;
}

// Calls `table(kind, id)` for each Huffman table a DHT segment defines.
template <typename Table>
void eachHuffmanTable(const core::Bytes& data, const JpegSegment& segment, Table&& table) {
    std::size_t at = segment.body;
    while (at + 17 <= segment.end) {
        std::size_t codes = 0;
        for (std::size_t i = 1; i <= 16; ++i)
            codes += data[at + i];
        table(data[at] >> 4, data[at] & 0x0f);
        at += 17 + codes;
    }
}

// A frame as the decoder lays it out: its components' sampling and ids.
struct JpegFrame {
    bool known{false};
    bool progressive{false};
    std::uint64_t width{0};
    std::uint64_t height{0};
    int components{0};
    std::uint8_t id[kMostComponents]{};
    std::uint64_t horizontal[kMostComponents]{};
    std::uint64_t vertical[kMostComponents]{};
    std::uint64_t mostHorizontal{1};
    std::uint64_t mostVertical{1};

    std::uint64_t mcusAcross() const { return (width + 8 * mostHorizontal - 1) / (8 * mostHorizontal); }
    std::uint64_t mcusDown() const { return (height + 8 * mostVertical - 1) / (8 * mostVertical); }
    // Blocks of the frame, counted by whole MCUs.
    std::uint64_t blocks() const {
        std::uint64_t perMcu = 0;
        for (int c = 0; c < components; ++c)
            perMcu += horizontal[c] * vertical[c];
        return mcusAcross() * mcusDown() * perMcu;
    }
    // The blocks a scan of the one component visits: those its own pixels need.
    std::uint64_t blocksOfComponent(int c) const {
        const std::uint64_t across = (width * horizontal[c] + mostHorizontal - 1) / mostHorizontal;
        const std::uint64_t down = (height * vertical[c] + mostVertical - 1) / mostVertical;
        return ((across + 7) / 8) * ((down + 7) / 8);
    }
    int indexOf(std::uint8_t componentId) const {
        for (int c = 0; c < components; ++c)
            if (id[c] == componentId)
                return c;
        return -1;
    }
};

// Reads a frame header; none known for one the decoder would refuse.
JpegFrame readJpegFrame(const core::Bytes& data, const JpegSegment& segment) {
    JpegFrame frame;
    const std::size_t at = segment.body;
    if (at + 6 > segment.end)
        return frame;
    frame.progressive = segment.marker == kProgressiveFrame;
    frame.height = (std::uint64_t{data[at + 1]} << 8) | data[at + 2];
    frame.width = (std::uint64_t{data[at + 3]} << 8) | data[at + 4];
    const int components = data[at + 5];
    if (frame.width == 0 || frame.height == 0 || components < 1 || components > kMostComponents ||
        at + 6 + 3 * static_cast<std::size_t>(components) > segment.end)
        return frame;
    for (int c = 0; c < components; ++c) {
        const std::size_t component = at + 6 + 3 * static_cast<std::size_t>(c);
        frame.id[c] = data[component];
        frame.horizontal[c] = data[component + 1] >> 4;
        frame.vertical[c] = data[component + 1] & 0x0f;
        if (frame.horizontal[c] < 1 || frame.horizontal[c] > 4 || frame.vertical[c] < 1 ||
            frame.vertical[c] > 4)
            return frame;
        frame.mostHorizontal = std::max(frame.mostHorizontal, frame.horizontal[c]);
        frame.mostVertical = std::max(frame.mostVertical, frame.vertical[c]);
    }
    frame.components = components;
    frame.known = true;
    return frame;
}

// What one scan costs, in coefficient visits: each block it visits, and its set-up.
std::uint64_t scanCost(const core::Bytes& data, const JpegSegment& segment, const JpegFrame& frame) {
    const std::size_t at = segment.body;
    if (at >= segment.end)
        return PictureDataCheck::kSetUpUnits;
    const std::size_t components = data[at];
    const std::size_t spectral = at + 1 + 2 * components;
    if (components < 1 || spectral + 1 >= segment.end)
        return PictureDataCheck::kSetUpUnits; // the decoder refuses it
    std::uint64_t blocks = 0;
    if (components == 1) {
        const int c = frame.indexOf(data[at + 1]);
        blocks = c < 0 ? 0 : frame.blocksOfComponent(c);
    } else {
        std::uint64_t perMcu = 0;
        for (std::size_t i = 0; i < components; ++i) {
            const int c = frame.indexOf(data[at + 1 + 2 * i]);
            if (c >= 0)
                perMcu += frame.horizontal[c] * frame.vertical[c];
        }
        blocks = frame.mcusAcross() * frame.mcusDown() * perMcu;
    }
    // A baseline scan decodes and transforms whole blocks; a progressive one
    // visits its band (the DC alone when it starts at 0).
    std::uint64_t coefficients = kCoefficientsOfABlock;
    if (frame.progressive) {
        const std::uint64_t start = data[spectral];
        const std::uint64_t end = data[spectral + 1];
        coefficients = start == 0 ? 1 : (end >= start ? end - start + 1 : 1);
    }
    return PictureDataCheck::kSetUpUnits + blocks * (coefficients + PictureDataCheck::kBlockVisitUnits);
}

} // namespace

bool PictureDataCheck::mayBeDecoded(const core::Bytes& data) {
    return jpegScansUseDefinedTables(data) && jpegWorkIsBounded(data) && pngChunksFitTheData(data) &&
           gifCodesFitThePicture(data);
}

bool PictureDataCheck::jpegScansUseDefinedTables(const core::Bytes& data) {
    bool defined[2][kTableIds] = {}; // [DC, AC][id]
    bool progressive = false;
    return walkJpegSegments(data, [&](const JpegSegment& segment) {
        if (segment.marker == kProgressiveFrame)
            progressive = true;
        if (segment.marker == kHuffmanTables) {
            eachHuffmanTable(data, segment, [&](int kind, int id) {
                if (kind < 2 && id < kTableIds)
                    defined[kind][id] = true;
            });
        } else if (segment.marker == kStartOfScan && segment.body < segment.end) {
            const std::size_t components = data[segment.body];
            const std::size_t spectral = segment.body + 1 + 2 * components;
            if (spectral + 1 >= segment.end)
                return true; // short: the decoder refuses it
            const std::uint8_t spectralStart = data[spectral];
            const bool codesDc = spectralStart == 0;
            const bool codesAc = !progressive || spectralStart > 0;
            for (std::size_t c = 0; c < components; ++c) {
                const std::uint8_t tables = data[segment.body + 2 + 2 * c];
                const std::uint8_t dc = tables >> 4;
                const std::uint8_t ac = tables & 0x0f;
                if (codesDc && dc < kTableIds && !defined[0][dc])
                    return false;
                if (codesAc && ac < kTableIds && !defined[1][ac])
                    return false;
            }
        }
        return true;
    });
}

bool PictureDataCheck::jpegWorkIsBounded(const core::Bytes& data) {
    JpegFrame frame;
    std::uint64_t spent = 0;
    std::uint64_t budget = 0;
    return walkJpegSegments(data, [&](const JpegSegment& segment) {
        const std::uint8_t marker = segment.marker;
        if (!frame.known &&
            (marker == kBaselineFrame || marker == kExtendedFrame || marker == kProgressiveFrame)) {
            frame = readJpegFrame(data, segment);
            budget = kMostPasses * (kCoefficientsOfABlock + kBlockVisitUnits) *
                     (frame.blocks() + kSmallPictureBlocks);
        } else if (marker == kHuffmanTables) {
            eachHuffmanTable(data, segment, [&](int, int) { spent += kSetUpUnits; });
        } else if (marker == kStartOfScan && frame.known) {
            spent += scanCost(data, segment, frame);
        }
        // Tables before the frame count against a small picture's room.
        const std::uint64_t room =
            frame.known ? budget
                        : kMostPasses * (kCoefficientsOfABlock + kBlockVisitUnits) * kSmallPictureBlocks;
        return spent <= room;
    });
}

bool PictureDataCheck::gifCodesFitThePicture(const core::Bytes& data) {
    const std::size_t size = data.size();
    if (size < 13 || std::memcmp(data.data(), "GIF8", 4) != 0)
        return true;
    auto word = [&data](std::size_t at) {
        return std::uint64_t{data[at]} | (std::uint64_t{data[at + 1]} << 8);
    };
    // The screen's header and its colour table, then blocks up to the first picture.
    std::size_t at = 13;
    if (data[10] & 0x80)
        at += 3 * (std::size_t{2} << (data[10] & 7));
    for (;;) {
        if (at >= size)
            return true;
        if (data[at] == 0x2c)
            break;
        if (data[at] != 0x21)
            return true; // the end, or what the decoder refuses
        at += 2;         // the extension's introducer and label, then its sub-blocks
        while (at < size && data[at] != 0)
            at += 1 + std::size_t{data[at]};
        ++at;
    }
    if (at + 10 >= size)
        return true;
    const std::uint64_t pixels = word(at + 5) * word(at + 7);
    const std::uint8_t flags = data[at + 9];
    at += 10;
    if (flags & 0x80)
        at += 3 * (std::size_t{2} << (flags & 7));
    if (at >= size)
        return true;
    // The codes as the decoder reads them, and the length of each one's string.
    const int minimum = data[at++];
    if (minimum > 12)
        return true;
    constexpr int kMostCodes = 8192;
    constexpr std::uint64_t kLongestString = 4096;
    std::vector<std::uint32_t> lengths(kMostCodes + 1, 1);
    const int clear = 1 << minimum;
    int codeSize = minimum + 1;
    int codeMask = (1 << codeSize) - 1;
    int avail = clear + 2;
    int oldCode = -1;
    bool first = true;
    std::uint32_t bits = 0;
    int validBits = 0;
    std::size_t blockLeft = 0;
    std::uint64_t spelled = 0;
    const std::uint64_t most = 2 * pixels + kLongestString;
    for (;;) {
        if (validBits < codeSize) {
            if (blockLeft == 0) {
                if (at >= size || data[at] == 0)
                    return true;
                blockLeft = data[at++];
            }
            if (at >= size)
                return true;
            --blockLeft;
            bits |= std::uint32_t{data[at++]} << validBits;
            validBits += 8;
            continue;
        }
        const int code = static_cast<int>(bits & static_cast<std::uint32_t>(codeMask));
        bits >>= codeSize;
        validBits -= codeSize;
        if (code == clear) {
            codeSize = minimum + 1;
            codeMask = (1 << codeSize) - 1;
            avail = clear + 2;
            oldCode = -1;
            first = false;
        } else if (code == clear + 1 || code > avail || first) {
            return true; // the end, or what the decoder refuses
        } else {
            if (oldCode >= 0) {
                if (avail + 1 > kMostCodes)
                    return true; // the decoder refuses it
                lengths[avail++] = lengths[oldCode] + 1;
            } else if (code == avail) {
                return true; // the decoder refuses it
            }
            spelled += lengths[code];
            if (spelled > most)
                return false;
            if ((avail & codeMask) == 0 && avail <= 0x0fff) {
                ++codeSize;
                codeMask = (1 << codeSize) - 1;
            }
            oldCode = code;
        }
    }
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
