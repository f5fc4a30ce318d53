#include "photos/Asset.h"

namespace photos {

std::shared_ptr<Asset> Asset::create(ui::ImagePtr thumbnail, ui::ImagePtr fullScreen, core::Value metadata) {
    auto asset = std::make_shared<Asset>();
    asset->m_thumbnail = std::move(thumbnail);
    asset->m_fullScreen = std::move(fullScreen);
    asset->m_metadata = std::move(metadata);
    return asset;
}

ui::ImagePtr Asset::fullScreenImage() const {
    ++m_fullScreenRequests;
    return m_fullScreen;
}

} // namespace photos
