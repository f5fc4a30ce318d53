/*
 * Holds an album's photos, which are set in create and not changed afterwards, so reading them
 * takes no lock; the mutex covers the filter alone.
 */
#include "photos/AssetsGroup.h"

namespace photos {

std::shared_ptr<AssetsGroup> AssetsGroup::create(std::string name, int type, std::vector<AssetPtr> assets,
                                                 ui::ImagePtr poster) {
    auto group = std::make_shared<AssetsGroup>();
    group->m_name = std::move(name);
    group->m_type = type;
    group->m_assets = std::move(assets);
    group->m_poster = std::move(poster);
    return group;
}

ui::ImagePtr AssetsGroup::posterImage() const {
    if (m_poster)
        return m_poster;
    // The last photo stands in for a missing poster, which may make its thumbnail now.
    return m_assets.empty() ? ui::ImagePtr{} : m_assets.back()->thumbnail();
}

void AssetsGroup::setAssetsFilter(Filter filter) {
    std::lock_guard guard(m_lock);
    m_filter = filter;
}

int AssetsGroup::numberOfAssets() const {
    return static_cast<int>(m_assets.size());
}

void AssetsGroup::enumerateAssets(
    const std::function<void(const AssetPtr& asset, int index, bool& stop)>& each) const {
    if (!each)
        return;
    bool stop = false;
    // Stop is tested before each further photo: set at index 1 of three, index 2 is not visited.
    for (std::size_t i = 0; i < m_assets.size() && !stop; ++i)
        each(m_assets[i], static_cast<int>(i), stop);
}

} // namespace photos
