/*
 * Builds JPEG, GIF and PNG files byte by byte in memory, with sizes and scan, table or code counts
 * set by the caller. Two small writers carry the formats that need bit packing: the JPEG one
 * appends segments and runs of 0 bits to one buffer, and the GIF one mirrors the decoder's table
 * growth to know how wide the next code must be. Each public function feeds a fresh writer in file
 * order and takes the finished bytes from it last. The PNG functions instead gather raw rows or
 * zeros, compress them with zlib and wrap them in checksummed chunks.
 */
#include "support/CostlyPictures.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>
#include <zlib.h>

namespace support {

namespace {

constexpr std::size_t kBlocksAnEndRunCovers = 16384; // the one AC code: an end-of-band run of 2^14

// A JPEG written segment by segment, entropy-coded data from bits.
class JpegWriter final {
public:
    // Starts with the start-of-image marker, so a writer's first segment can follow directly.
    JpegWriter() { m_bytes = {0xff, 0xd8}; }

    // The big-endian length counts its own two bytes but not the marker: a 65-byte body is written
    // as 67, bytes 00 43. Being 16 bits, it limits a body to 65533 bytes.
    void segment(std::uint8_t marker, const core::Bytes& body) {
        const std::size_t length = body.size() + 2;
        m_bytes.insert(m_bytes.end(), {0xff, marker, static_cast<std::uint8_t>(length >> 8),
                                       static_cast<std::uint8_t>(length & 0xff)});
        m_bytes.insert(m_bytes.end(), body.begin(), body.end());
    }
    // `count` bits of 0, padded with 1s to a whole byte.
    void zeroBits(std::size_t count) {
        // No 0xff can arise here, so the data needs none of JPEG's byte stuffing: whole bytes are
        // 0 and the padded one is at most 0x7f. With `count` 60, seven zero bytes are followed by
        // 0x0f, four 0 bits and four 1s.
        m_bytes.insert(m_bytes.end(), count / 8, 0);
        if (count % 8 != 0)
            m_bytes.push_back(static_cast<std::uint8_t>(0xff >> (count % 8)));
    }
    // The bits of end-of-band runs over `blocks` blocks: the code and its 14 bits, all 0.
    void endRuns(std::size_t blocks) {
        // Rounds up, so the last run may reach beyond the last block. A 2048 x 2048 grey picture
        // has 65536 blocks: 4 runs, 60 bits, 8 bytes.
        zeroBits(15 * ((blocks + kBlocksAnEndRunCovers - 1) / kBlocksAnEndRunCovers));
    }

    // Table 0 with 8-bit entries, all 64 of them 1. It is the table each component in `frame`
    // refers to.
    void quantisation() {
        core::Bytes body(65, 1);
        body[0] = 0;
        segment(0xdb, body);
    }
    // One table of one code of length 1 for `symbol`.
    void huffman(std::uint8_t classAndId, std::uint8_t symbol) {
        // One byte of class and id, sixteen counts of codes by length, then the symbols. A single
        // code of length 1 is the bit 0, which is why `zeroBits` can stand in for an entropy
        // coder.
        core::Bytes body(18, 0);
        body[0] = classAndId;
        body[1] = 1;
        body[17] = symbol;
        segment(0xc4, body);
    }
    // Each item of `sampling` adds a component, numbered from 1, with its horizontal factor in the
    // high four bits and its vertical one in the low four. `scan` must name components by these
    // numbers. Height goes before width.
    void frame(bool progressive, int width, int height, std::initializer_list<std::uint8_t> sampling) {
        core::Bytes body = {8,
                            static_cast<std::uint8_t>(height >> 8),
                            static_cast<std::uint8_t>(height & 0xff),
                            static_cast<std::uint8_t>(width >> 8),
                            static_cast<std::uint8_t>(width & 0xff),
                            static_cast<std::uint8_t>(sampling.size())};
        std::uint8_t id = 1;
        for (std::uint8_t factors : sampling)
            body.insert(body.end(), {id++, factors, 0});
        segment(progressive ? 0xc2 : 0xc0, body);
    }
    // A scan of the components named, of the band and approximation given.
    void scan(std::initializer_list<std::uint8_t> components, std::uint8_t start, std::uint8_t end,
              std::uint8_t approximation) {
        // Each component uses DC table 0 and AC table 0, so both must be defined before the scan
        // that needs them. In `approximation` the high four bits are the previous bit position and
        // the low four the new one: 0x10 refines from bit 1 to bit 0.
        core::Bytes body = {static_cast<std::uint8_t>(components.size())};
        for (std::uint8_t component : components)
            body.insert(body.end(), {component, 0x00});
        body.insert(body.end(), {start, end, approximation});
        segment(0xda, body);
    }
    // Moves the buffer out, so this has to be the last call on a writer.
    core::Bytes finish() {
        m_bytes.insert(m_bytes.end(), {0xff, 0xd9});
        return std::move(m_bytes);
    }

private:
    core::Bytes m_bytes;
};

// Counts squares of 8 * `factor` pixels a side, partial ones included. For 17 x 8, factor 1 gives
// 3 x 1 blocks and factor 2 gives 2 x 1. The second is both the number of 16 x 16 units and the
// number of blocks in a halved chroma component.
std::size_t blocksOf(int width, int height, int factor = 1) {
    const auto across = static_cast<std::size_t>((width + 8 * factor - 1) / (8 * factor));
    const auto down = static_cast<std::size_t>((height + 8 * factor - 1) / (8 * factor));
    return across * down;
}

// GIF codes, packed as the decoder reads them: LSB first, the code size
// growing as the decoder's table grows.
class GifCodes final {
public:
    explicit GifCodes(int minimumSize)
        : m_minimum(minimumSize)
        , m_size(minimumSize + 1)
        , m_available((1 << minimumSize) + 2) {}

    int clear() const { return 1 << m_minimum; }
    int available() const { return m_available; }

    // The code has to fit in the current width, or its high bits would run into the next code.
    // Fewer than 8 bits stay behind between calls, so the 64-bit store has ample room.
    void put(int code) {
        m_bits |= static_cast<std::uint64_t>(code) << m_count;
        m_count += m_size;
        while (m_count >= 8) {
            m_data.push_back(static_cast<std::uint8_t>(m_bits & 0xff));
            m_bits >>= 8;
            m_count -= 8;
        }
        // The reset comes after the packing because the decoder reads the clear code itself at the
        // old width.
        if (code == clear()) {
            m_size = m_minimum + 1;
            m_available = clear() + 2;
            m_afterClear = true;
            return;
        }
        if (code == clear() + 1)
            return;
        // The first code after a clear has no predecessor to extend, so it defines no table entry.
        if (m_afterClear) {
            m_afterClear = false;
            return;
        }
        // Each further code defines one entry. With minimum size 2, codes start at 3 bits and
        // `m_available` at 6; two entries later it is 8, which no longer fits 3 bits, so the width
        // becomes 4. Growth stops at 12 bits, though the count goes on.
        ++m_available;
        if (m_available == (1 << m_size) && m_size < 12)
            ++m_size;
    }

    // The picture: a screen of `width` x `height` with a palette of four,
    // one image of the same size, the codes in sub-blocks.
    core::Bytes picture(int width, int height) {
        // Flushes the last partial byte, its unused high bits 0. Codes put after this would no
        // longer join on to the earlier ones, so call it once all are in.
        if (m_count > 0)
            m_data.push_back(static_cast<std::uint8_t>(m_bits & 0xff));
        m_bits = 0;
        m_count = 0;
        core::Bytes gif = {'G', 'I', 'F', '8', '9', 'a'};
        auto size = [&gif, width, height] {
            gif.insert(gif.end(),
                       {static_cast<std::uint8_t>(width & 0xff), static_cast<std::uint8_t>(width >> 8),
                        static_cast<std::uint8_t>(height & 0xff), static_cast<std::uint8_t>(height >> 8)});
        };
        size();
        // 0x81 announces a global palette of four colours, given in the twelve bytes after
        // background and aspect. 0x2c opens the image at offset 0, 0; its size follows from the
        // second `size()`.
        gif.insert(gif.end(),
                   {0x81, 0, 0, 0, 0, 0, 255, 255, 255, 90, 160, 220, 30, 30, 30, 0x2c, 0, 0, 0, 0});
        size();
        gif.insert(gif.end(), {0, static_cast<std::uint8_t>(m_minimum)});
        // A sub-block's length is a single byte, hence at most 255 bytes of data in each. A length
        // of 0 ends the list, which is the 0 written before the trailer 0x3b.
        for (std::size_t at = 0; at < m_data.size(); at += 255) {
            const std::size_t length = std::min<std::size_t>(255, m_data.size() - at);
            gif.push_back(static_cast<std::uint8_t>(length));
            gif.insert(gif.end(), m_data.begin() + static_cast<std::ptrdiff_t>(at),
                       m_data.begin() + static_cast<std::ptrdiff_t>(at + length));
        }
        gif.insert(gif.end(), {0, 0x3b});
        return gif;
    }

private:
    int m_minimum;
    int m_size;
    // The next free entry in the decoder's table. The two values after the colours are taken by
    // the clear and end codes, so it starts two past `clear()`.
    int m_available;
    bool m_afterClear{true};
    std::uint64_t m_bits{0};
    int m_count{0};
    core::Bytes m_data;
};

// With the minimum code size 2 the first code after a clear is a colour and
// each code from 6 on, put as it is defined, spells the string before it and
// one pixel more: code c spells c - 4 pixels.
constexpr int kFirstStringCode = 6;
// The largest value 12 bits can hold; its string is 4095 - 4 = 4091 pixels long.
constexpr int kLastCode = 4095;

} // namespace

// All coefficients are 0 in both forms. For 16 x 16, four blocks, baseline takes 8 bits (a DC and
// an AC code a block), while progressive takes 4 DC bits in one scan and a single 15-bit run in
// the next.
core::Bytes CostlyPictures::greyJpeg(int width, int height, ExtraScan kind, std::size_t extra) {
    const std::size_t blocks = blocksOf(width, height);
    const bool progressive = kind != ExtraScan::Baseline;
    JpegWriter jpeg;
    jpeg.quantisation();
    jpeg.frame(progressive, width, height, {0x11});
    jpeg.huffman(0x00, 0x00);                   // DC: the difference 0
    jpeg.huffman(0x10, progressive ? 0xe0 : 0); // AC: an end-of-band run, or the end of a block
    if (!progressive) {
        jpeg.scan({1}, 0, 63, 0);
        jpeg.zeroBits(2 * blocks);
        for (std::size_t i = 0; i < extra; ++i) {
            jpeg.scan({1}, 0, 63, 0);
            jpeg.zeroBits(8); // past its end the decoder reads zeros: a whole picture again
        }
        return jpeg.finish();
    }
    jpeg.scan({1}, 0, 0, 0);
    jpeg.zeroBits(blocks);
    jpeg.scan({1}, 1, 63, 0);
    jpeg.endRuns(blocks);
    for (std::size_t i = 0; i < extra; ++i) {
        switch (kind) {
        case ExtraScan::AcBand:
            jpeg.scan({1}, 1, 63, 0);
            jpeg.endRuns(blocks);
            break;
        case ExtraScan::AcRefinement:
            jpeg.scan({1}, 1, 63, 0x10);
            // A refinement would carry a correction bit for each coefficient already nonzero.
            // There are none, so the data is the same as for a first AC scan.
            jpeg.endRuns(blocks);
            break;
        case ExtraScan::DcRefinement:
            jpeg.scan({1}, 0, 0, 0x10);
            // One byte stands for the whole scan; the decoder supplies the remaining bits as
            // zeros.
            jpeg.zeroBits(8);
            break;
        case ExtraScan::Baseline:
            break;
        }
    }
    return jpeg.finish();
}

core::Bytes CostlyPictures::progressiveColourJpeg(int width, int height, bool subsampled) {
    const int factor = subsampled ? 2 : 1;
    const std::size_t luma = blocksOf(width, height);
    const std::size_t chroma = blocksOf(width, height, factor);
    const std::size_t mcus = blocksOf(width, height, factor);
    // An interleaved scan codes whole units: four luma blocks and two chroma when subsampled, one
    // of each otherwise. At one bit a block, 17 x 8 subsampled needs 2 * 6 = 12 bits. The scans of
    // one component alone count only the blocks that cover the picture, so `luma` is 3 there, not
    // 8.
    const std::size_t dcBits = mcus * static_cast<std::size_t>(factor * factor + 2);
    JpegWriter jpeg;
    jpeg.quantisation();
    jpeg.frame(true, width, height, {static_cast<std::uint8_t>(subsampled ? 0x22 : 0x11), 0x11, 0x11});
    jpeg.huffman(0x00, 0x00);
    jpeg.huffman(0x10, 0xe0);
    // The DC values to their last bit but one; the bands at reduced precision.
    jpeg.scan({1, 2, 3}, 0, 0, 0x01);
    jpeg.zeroBits(dcBits);
    jpeg.scan({1}, 1, 5, 0x02);
    jpeg.endRuns(luma);
    jpeg.scan({3}, 1, 63, 0x01);
    jpeg.endRuns(chroma);
    jpeg.scan({2}, 1, 63, 0x01);
    jpeg.endRuns(chroma);
    jpeg.scan({1}, 6, 63, 0x02);
    jpeg.endRuns(luma);
    // Then each refined by a bit, the DC values last of all to their full precision.
    jpeg.scan({1}, 1, 63, 0x21);
    jpeg.endRuns(luma);
    jpeg.scan({1, 2, 3}, 0, 0, 0x10);
    // DC refinement uses no Huffman code but one raw bit a block, which comes to the same count as
    // the first DC scan.
    jpeg.zeroBits(dcBits);
    jpeg.scan({3}, 1, 63, 0x10);
    jpeg.endRuns(chroma);
    jpeg.scan({2}, 1, 63, 0x10);
    jpeg.endRuns(chroma);
    jpeg.scan({1}, 1, 63, 0x10);
    jpeg.endRuns(luma);
    return jpeg.finish();
}

// The loop runs `tables` + 1 times, as one AC table is needed anyway. Each definition replaces the
// same table with equal contents, so the picture does not change. It has one block: one DC bit and
// one run.
core::Bytes CostlyPictures::jpegWithTables(std::size_t tables) {
    JpegWriter jpeg;
    jpeg.quantisation();
    jpeg.frame(true, 8, 8, {0x11});
    jpeg.huffman(0x00, 0x00);
    for (std::size_t i = 0; i <= tables; ++i)
        jpeg.huffman(0x10, 0xe0);
    jpeg.scan({1}, 0, 0, 0);
    jpeg.zeroBits(1);
    jpeg.scan({1}, 1, 63, 0);
    jpeg.endRuns(1);
    return jpeg.finish();
}

// In each round the defining codes bring `available()` from 6 to 4096, and 4096 repeats of the
// last code take it to 8192. Those repeats alone spell 4096 * 4091 pixels, about 16.8 million. The
// clear that opens the next round empties the table and returns to 3-bit codes.
core::Bytes CostlyPictures::gifSpellingLongStrings(std::size_t rounds) {
    GifCodes codes(2);
    for (std::size_t round = 0; round < rounds; ++round) {
        codes.put(codes.clear());
        codes.put(0);
        // Each code as it is defined: strings of 2, 3, ... 4091 pixels.
        for (int code = kFirstStringCode; code <= kLastCode; ++code)
            codes.put(code);
        // The longest again until the decoder's table (8192 entries) is full.
        while (codes.available() < 8192)
            codes.put(kLastCode);
    }
    codes.put(codes.clear() + 1);
    return codes.picture(1, 1);
}

core::Bytes CostlyPictures::flatGif(int width, int height) {
    GifCodes codes(2);
    // Widened before multiplying, so that large sides do not overflow `int`.
    auto left = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    while (left > 0) {
        codes.put(codes.clear());
        codes.put(0);
        --left;
        int code = kFirstStringCode;
        // Longer strings while they fit; then the rest in one string already defined.
        while (left > 0 && code <= kLastCode && static_cast<std::size_t>(code - 4) <= left) {
            codes.put(code);
            left -= static_cast<std::size_t>(code - 4);
            ++code;
        }
        // `left` + 4 is below `code` here, so that string is already in the table. With 12 pixels:
        // code 0 spells 1, codes 6, 7 and 8 spell 2, 3 and 4, and the 2 left over are code 6
        // again. A single pixel is the colour code 0. If all codes are used up and more remains
        // than the longest string, the outer loop clears and starts over.
        if (left > 0 && left < static_cast<std::size_t>(code - 4)) {
            codes.put(left == 1 ? 0 : static_cast<int>(left) + 4);
            left = 0;
        }
    }
    codes.put(codes.clear() + 1);
    return codes.picture(width, height);
}

namespace {

void putBigEndian(core::Bytes& out, std::uint32_t value) {
    out.insert(out.end(), {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
                           static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)});
}

// `kind` must point to at least four characters. The checksum covers kind and data but not the
// length, so the two are joined first and summed in one call.
void pngChunk(core::Bytes& out, const char* kind, const core::Bytes& data) {
    putBigEndian(out, static_cast<std::uint32_t>(data.size()));
    core::Bytes named(kind, kind + 4);
    named.insert(named.end(), data.begin(), data.end());
    out.insert(out.end(), named.begin(), named.end());
    putBigEndian(out, static_cast<std::uint32_t>(::crc32(0, named.data(), static_cast<uInt>(named.size()))));
}

} // namespace

core::Bytes CostlyPictures::png(int width, int height, PngForm form) {
    // The starting values describe interlaced 8-bit RGBA; each case changes only what differs.
    int depth = 8;
    int colour = 6;
    bool interlaced = true;
    switch (form) {
    case PngForm::Rgba8:
        interlaced = false;
        break;
    case PngForm::Rgba8Interlaced:
        break;
    case PngForm::Rgba16:
        depth = 16;
        interlaced = false;
        break;
    case PngForm::Rgba16Interlaced:
        depth = 16;
        break;
    case PngForm::Rgb16Interlaced:
        depth = 16;
        colour = 2;
        break;
    case PngForm::PaletteInterlaced:
        colour = 3;
        break;
    }
    // PNG colour type 6 is RGBA, 2 is RGB and 3 is a palette index of one byte.
    const std::size_t channels = colour == 6 ? 4 : colour == 2 ? 3 : 1;
    const std::size_t pixelBytes = static_cast<std::size_t>(depth / 8) * channels;
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
    // Each row: filter 0, then bytes counting up from its row number.
    core::Bytes raw;
    auto rows = [&](std::size_t x0, std::size_t y0, std::size_t dx, std::size_t dy) {
        // The pixels of a row in this pass, rounded up: at width 5, a pass starting at 4 with step
        // 8 has (5 - 4 + 7) / 8 = 1. The subtraction is unsigned, so `x0` must be below `w`.
        const std::size_t rowBytes = pixelBytes * ((w - x0 + dx - 1) / dx);
        for (std::size_t y = y0; y < h; y += dy) {
            raw.push_back(0);
            for (std::size_t i = 0; i < rowBytes; ++i)
                raw.push_back(static_cast<std::uint8_t>((y + i) % 256));
        }
    };
    if (interlaced) {
        // The seven Adam7 passes, each as first column, first row, column step and row step. A
        // pass that starts outside a small picture has no rows and must add nothing, not even
        // filter bytes; the check also keeps `w - x0` from wrapping.
        const std::size_t passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                          {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
        for (const auto& pass : passes)
            if (pass[0] < w && pass[1] < h)
                rows(pass[0], pass[1], pass[2], pass[3]);
    } else {
        rows(0, 0, 1, 1);
    }
    core::Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    core::Bytes header;
    putBigEndian(header, static_cast<std::uint32_t>(width));
    putBigEndian(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {static_cast<std::uint8_t>(depth), static_cast<std::uint8_t>(colour), 0, 0,
                                 static_cast<std::uint8_t>(interlaced ? 1 : 0)});
    pngChunk(out, "IHDR", header);
    // 768 bytes make 256 entries of three, so each index byte the ramps produce has a colour. The
    // count runs on across entries: entry 0 is 0, 1, 2 and entry 85 is 255, 0, 1.
    if (colour == 3) {
        core::Bytes palette;
        for (int copy = 0; copy < 3; ++copy)
            for (int value = 0; value < 256; ++value)
                palette.push_back(static_cast<std::uint8_t>(value));
        pngChunk(out, "PLTE", palette);
    }
    // Room for the worst case; `compress2` then puts the actual length in `packedSize`, and the
    // resize drops the rest before the chunk is written.
    uLongf packedSize = ::compressBound(static_cast<uLong>(raw.size()));
    core::Bytes packed(packedSize);
    ::compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6);
    packed.resize(packedSize);
    pngChunk(out, "IDAT", packed);
    pngChunk(out, "IEND", {});
    return out;
}

core::Bytes CostlyPictures::pngInflatingPast(int width, int height, std::uint64_t inflatedBytes) {
    core::Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    core::Bytes header;
    putBigEndian(header, static_cast<std::uint32_t>(width));
    putBigEndian(header, static_cast<std::uint32_t>(height));
    // 8 bits, RGBA, not interlaced. Zeros suit any row of this form, since a row's leading filter
    // byte may be 0 too.
    header.insert(header.end(), {8, 6, 0, 0, 0});
    pngChunk(out, "IHDR", header);
    // Zeroed members make zlib use its own allocator.
    z_stream stream{};
    ::deflateInit(&stream, 6);
    const core::Bytes zeros(64 * 1024, 0);
    core::Bytes packed;
    std::uint8_t buffer[64 * 1024];
    std::uint64_t left = inflatedBytes;
    for (;;) {
        // Feeds the same 64 KiB of zeros again and again; 150000 bytes go in as 65536, 65536 and
        // 18928. The piece that brings `left` to 0 is sent with `Z_FINISH`. For 0 bytes the first,
        // empty piece already finishes the stream.
        const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(left, zeros.size()));
        left -= piece;
        stream.next_in = const_cast<Bytef*>(zeros.data());
        stream.avail_in = static_cast<uInt>(piece);
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        int status = Z_OK;
        // A full output buffer means deflate may hold more, so it is called again until some room
        // is left. Only then has it taken all of the piece, and `next_in` can be set anew.
        do {
            stream.next_out = buffer;
            stream.avail_out = sizeof buffer;
            status = ::deflate(&stream, flush);
            packed.insert(packed.end(), buffer, buffer + (sizeof buffer - stream.avail_out));
        } while (stream.avail_out == 0);
        if (flush == Z_FINISH && status == Z_STREAM_END)
            break;
    }
    ::deflateEnd(&stream);
    pngChunk(out, "IDAT", packed);
    pngChunk(out, "IEND", {});
    return out;
}

} // namespace support
