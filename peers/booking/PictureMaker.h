#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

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

    struct Wanted {
        std::string id;
        int width;
        bool operator==(const Wanted&) const = default;
    };

    PictureMaker() = default;
    ~PictureMaker();
    PictureMaker(const PictureMaker&) = delete;
    PictureMaker& operator=(const PictureMaker&) = delete;

    // The picture `id` at `width` pixels (clamped to kMinWidth..kMaxWidth); app
    // icons ("app_...") are square, everything else 4:3. A picture being made
    // for another caller is waited for, not made twice.
    Picture picture(const std::string& id, int width);

    // Makes these pictures on a thread of its own, so the first client to ask
    // for one finds it made (or being made). Returns at once.
    void makeAhead(std::vector<Wanted> wanted);

private:
    Picture draw(const std::string& id, int width) const;

    std::mutex m_mutex;
    std::condition_variable m_made;
    std::map<std::string, Picture> m_cache;
    std::set<std::string> m_making; // keys a caller is drawing now
    std::atomic<bool> m_stopping{false};
    std::thread m_ahead;
};

} // namespace booking
