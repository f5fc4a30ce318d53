#include "imaging/CappedDecoder.h"

#include "core/CountingHeap.h"
#include "imaging/PictureDataCheck.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

// The decoder's own copy, built here with its allocator pointed at the
// counting functions below; its functions are local to this file.
namespace {

// The heap of the decode running on this thread; outside one (never, as the
// decoder's functions are local to this file) an unbounded one.
thread_local core::CountingHeap* t_heap = nullptr;

core::CountingHeap& heap() {
    thread_local core::CountingHeap unbounded(SIZE_MAX);
    return t_heap ? *t_heap : unbounded;
}

void* countedMalloc(std::size_t size) {
    return heap().allocate(size);
}

void countedFree(void* pointer) {
    heap().release(pointer);
}

void* countedRealloc(void* pointer, std::size_t size) {
    return heap().reallocate(pointer, size);
}

// The least a PNG needs while it is decoded, read from its header: the
// unfiltered rows (and their filter bytes) and the pixels made from them
// are held at once. None for anything that is not a PNG with a header.
std::optional<std::uint64_t> leastBytesOfPng(const core::Bytes& data) {
    static constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (data.size() < 29 || std::memcmp(data.data(), kSignature, sizeof kSignature) != 0 ||
        std::memcmp(data.data() + 12, "IHDR", 4) != 0)
        return std::nullopt;
    auto word = [&data](std::size_t at) {
        return (std::uint64_t{data[at]} << 24) | (std::uint64_t{data[at + 1]} << 16) |
               (std::uint64_t{data[at + 2]} << 8) | std::uint64_t{data[at + 3]};
    };
    const std::uint64_t width = word(16);
    const std::uint64_t height = word(20);
    const unsigned depth = data[24];
    const unsigned colour = data[25];
    if (width == 0 || height == 0 || width > (1u << 24) || height > (1u << 24) || depth == 0 || depth > 16)
        return std::nullopt;
    const unsigned samples = colour == 0 || colour == 3 ? 1 : colour == 2 ? 3 : colour == 4 ? 2 : 4;
    const unsigned madeSamples = colour == 3 ? 3 : samples; // a palette's pixels are colours
    const std::uint64_t rows = (width * samples * depth + 7) / 8 * height + height;
    const std::uint64_t pixels = width * height * madeSamples * (depth == 16 ? 2 : 1);
    return rows + pixels;
}

} // namespace

#define STBI_MALLOC(size) countedMalloc(size)
#define STBI_REALLOC(pointer, size) countedRealloc(pointer, size)
#define STBI_FREE(pointer) countedFree(pointer)
#define STBI_NO_STDIO
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_GIF
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace imaging {

CappedDecoder::Outcome CappedDecoder::decode(const core::Bytes& data, std::size_t maxBytes, int channels,
                                             std::vector<std::uint8_t>* pixels) {
    Outcome outcome;
    if (data.empty() || data.size() > static_cast<std::size_t>(INT_MAX) || channels < 1 || channels > 4)
        return outcome;
    // Faults the decoder does not guard against: a JPEG scan naming a table
    // the file never defined, a PNG chunk claiming more than the file holds.
    if (!PictureDataCheck::mayBeDecoded(data))
        return outcome;
    // What the header says decoding will hold is refused before any of it is.
    if (std::optional<std::uint64_t> least = leastBytesOfPng(data); least && *least > maxBytes) {
        outcome.overBudget = true;
        return outcome;
    }
    core::CountingHeap counted(maxBytes);
    core::CountingHeap* outer = t_heap;
    t_heap = &counted;
    int width = 0;
    int height = 0;
    int found = 0;
    stbi_uc* made =
        stbi_load_from_memory(data.data(), static_cast<int>(data.size()), &width, &height, &found, channels);
    outcome.decoded = made != nullptr && width > 0 && height > 0;
    if (outcome.decoded && pixels)
        pixels->assign(made, made + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                                        static_cast<std::size_t>(channels));
    if (made)
        stbi_image_free(made);
    t_heap = outer;
    outcome.peakBytes = counted.peak();
    outcome.overBudget = counted.overBudget();
    if (outcome.decoded) {
        outcome.width = width;
        outcome.height = height;
    }
    return outcome;
}

} // namespace imaging
