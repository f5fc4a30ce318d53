#pragma once

#include <map>
#include <mutex>
#include <string>

namespace booking {

// Draws the pictures the service hands out: every picture id gets its own
// colours, so two different pictures never have the same bytes. Pictures of
// 300 pixels and wider are JPEG, smaller ones PNG. Safe to use from any thread.
class PictureMaker final {
public:
    static constexpr int kMinWidth = 16;
    static constexpr int kMaxWidth = 1024;

    struct Picture {
        std::string contentType;
        std::string bytes;
    };

    // The picture `id` at `width` pixels (clamped to kMinWidth..kMaxWidth); app
    // icons ("app_...") are square, everything else 4:3.
    Picture picture(const std::string& id, int width);

private:
    std::mutex m_mutex;
    std::map<std::string, Picture> m_cache;
};

} // namespace booking
