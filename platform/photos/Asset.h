#pragma once

#include "core/Value.h"
#include "ui/Image.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace photos {

// One photo of the phone's library: its ready-made thumbnail, its
// full-screen image (made on request, which the stand-in counts) and its
// metadata dictionary ("{GPS}", "{TIFF}"; null when there is none).
// Read from any thread.
class Asset final {
public:
    static std::shared_ptr<Asset> create(ui::ImagePtr thumbnail, ui::ImagePtr fullScreen,
                                         core::Value metadata);
    // The full-screen image is made by `makeFullScreen` when it is first
    // asked for: a library of large photos costs nothing until one is shown.
    static std::shared_ptr<Asset> createMadeOnRequest(ui::ImagePtr thumbnail,
                                                      std::function<ui::ImagePtr()> makeFullScreen,
                                                      core::Value metadata);
    // The same with the thumbnail too made when first read (a library
    // nobody opens costs nothing).
    static std::shared_ptr<Asset> createAllMadeOnRequest(std::function<ui::ImagePtr()> makeThumbnail,
                                                         std::function<ui::ImagePtr()> makeFullScreen,
                                                         core::Value metadata);

    const ui::ImagePtr& thumbnail() const;
    // The default representation's full-screen image; counted.
    ui::ImagePtr fullScreenImage() const;
    const core::Value& metadata() const { return m_metadata; }
    // How often the full-screen image was asked for.
    int fullScreenRequests() const { return m_fullScreenRequests.load(); }

private:
    mutable std::once_flag m_thumbnailMade;
    mutable std::function<ui::ImagePtr()> m_makeThumbnail; // until the thumbnail is made
    mutable ui::ImagePtr m_thumbnail;
    mutable std::once_flag m_fullScreenMade;
    mutable std::function<ui::ImagePtr()> m_makeFullScreen; // until the image is made
    mutable ui::ImagePtr m_fullScreen;
    core::Value m_metadata;
    mutable std::atomic<int> m_fullScreenRequests{0};
};

using AssetPtr = std::shared_ptr<Asset>;

} // namespace photos
