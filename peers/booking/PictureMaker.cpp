#include "booking/PictureMaker.h"

#include "core/Digest.h"
#include "core/FreshPages.h"
#include "core/Text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stb_image_write.h>
#include <vector>

namespace booking {

namespace {

void append(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
}

constexpr int kJpegQuality = 80;
constexpr int kJpegFromWidth = 300;

} // namespace

PictureMaker::~PictureMaker() {
    m_stopping = true;
    if (m_ahead.joinable())
        m_ahead.join();
}

PictureMaker::Picture PictureMaker::picture(const std::string& id, int width) {
    width = std::clamp(width, kMinWidth, kMaxWidth);
    const std::string cacheKey = id + "@" + std::to_string(width);
    {
        std::unique_lock lock(m_mutex);
        m_made.wait(lock, [&] { return !m_making.contains(cacheKey); });
        auto it = m_cache.find(cacheKey);
        if (it != m_cache.end())
            return it->second;
        m_making.insert(cacheKey);
    }
    // However the drawing ends, the key is free again and the waiting callers hear of it.
    struct Done {
        PictureMaker& maker;
        const std::string& key;
        ~Done() {
            {
                std::lock_guard lock(maker.m_mutex);
                maker.m_making.erase(key);
            }
            maker.m_made.notify_all();
        }
    };
    Done done{*this, cacheKey};
    Picture picture = draw(id, width);
    std::lock_guard lock(m_mutex);
    m_cache[cacheKey] = picture;
    return picture;
}

void PictureMaker::makeAhead(std::vector<Wanted> wanted) {
    if (m_ahead.joinable())
        m_ahead.join();
    m_ahead = std::thread([this, wanted = std::move(wanted)] {
        for (const Wanted& one : wanted) {
            if (m_stopping)
                return;
            picture(one.id, one.width);
        }
    });
}

PictureMaker::Picture PictureMaker::draw(const std::string& id, int width) const {
    int height = core::text::hasPrefix(id, "app_") ? width : width * 3 / 4;
    auto digest = core::Digest::md5(id);
    // Two colours from the id: a diagonal blend with a lighter band, so the
    // pictures are told apart at a glance and compress like photos, not flat fills.
    std::uint8_t from[3] = {digest[0], digest[1], digest[2]};
    std::uint8_t to[3] = {digest[3], digest[4], digest[5]};
    // A pixel's colour depends only on its diagonal (x + y) and on whether its
    // row is in the band, so each diagonal's two colours are worked out once
    // and a row is a run of consecutive diagonals.
    const int diagonals = width + height - 1;
    const int span = std::max(1, width + height - 2);
    std::vector<std::uint8_t> plain(static_cast<std::size_t>(diagonals) * 3);
    std::vector<std::uint8_t> banded(plain.size());
    for (int sum = 0; sum < diagonals; ++sum) {
        int t = sum * 255 / span;
        for (int c = 0; c < 3; ++c) {
            int value = (from[c] * (255 - t) + to[c] * t) / 255;
            plain[static_cast<std::size_t>(sum) * 3 + c] = static_cast<std::uint8_t>(value);
            banded[static_cast<std::size_t>(sum) * 3 + c] =
                static_cast<std::uint8_t>(std::min(255, value + 60));
        }
    }
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    // Every byte is written below: no need to clear them first.
    const std::size_t pixelBytes = rowBytes * static_cast<std::size_t>(height);
    std::unique_ptr<std::uint8_t[]> pixels(new std::uint8_t[pixelBytes]);
    core::FreshPages::makePresent(pixels.get(), pixelBytes);
    for (int y = 0; y < height; ++y) {
        bool band = (y * 8 / std::max(1, height)) == 5;
        const std::uint8_t* rowStart = (band ? banded : plain).data() + static_cast<std::size_t>(y) * 3;
        std::memcpy(pixels.get() + static_cast<std::size_t>(y) * rowBytes, rowStart, rowBytes);
    }
    Picture picture;
    if (width >= kJpegFromWidth) {
        picture.contentType = "image/jpeg";
        stbi_write_jpg_to_func(append, &picture.bytes, width, height, 3, pixels.get(), kJpegQuality);
    } else {
        picture.contentType = "image/png";
        stbi_write_png_to_func(append, &picture.bytes, width, height, 3, pixels.get(), width * 3);
    }
    return picture;
}

} // namespace booking
