/*
 * Builds a photo from ready images or from functions that make them, each factory handing on to
 * the simpler one. A getter runs its maker at most once to success, under its own once flag, so
 * concurrent first readers wait and then share one image.
 */
#include "photos/Asset.h"

namespace photos {

std::shared_ptr<Asset> Asset::create(ui::ImagePtr thumbnail, ui::ImagePtr fullScreen, core::Value metadata) {
    auto asset = std::make_shared<Asset>();
    asset->m_thumbnail = std::move(thumbnail);
    asset->m_fullScreen = std::move(fullScreen);
    asset->m_metadata = std::move(metadata);
    return asset;
}

std::shared_ptr<Asset> Asset::createMadeOnRequest(ui::ImagePtr thumbnail,
                                                  std::function<ui::ImagePtr()> makeFullScreen,
                                                  core::Value metadata) {
    auto asset = create(std::move(thumbnail), ui::ImagePtr(), std::move(metadata));
    asset->m_makeFullScreen = std::move(makeFullScreen);
    return asset;
}

std::shared_ptr<Asset> Asset::createAllMadeOnRequest(std::function<ui::ImagePtr()> makeThumbnail,
                                                     std::function<ui::ImagePtr()> makeFullScreen,
                                                     core::Value metadata) {
    auto asset = createMadeOnRequest(ui::ImagePtr(), std::move(makeFullScreen), std::move(metadata));
    asset->m_makeThumbnail = std::move(makeThumbnail);
    return asset;
}

const ui::ImagePtr& Asset::thumbnail() const {
    // With no maker the image given to create stays as it is. Should the maker throw, the flag
    // stays unset and the next read tries again.
    std::call_once(m_thumbnailMade, [this] {
        if (m_makeThumbnail)
            m_thumbnail = m_makeThumbnail();
        // Frees whatever the maker captured once the image exists.
        m_makeThumbnail = nullptr;
    });
    return m_thumbnail;
}

ui::ImagePtr Asset::fullScreenImage() const {
    // Counts requests, not makings: three calls give 3 though the maker ran once.
    ++m_fullScreenRequests;
    std::call_once(m_fullScreenMade, [this] {
        if (m_makeFullScreen)
            m_fullScreen = m_makeFullScreen();
        m_makeFullScreen = nullptr;
    });
    return m_fullScreen;
}

} // namespace photos
