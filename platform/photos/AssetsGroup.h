#pragma once

#include "photos/Asset.h"
#include "ui/Image.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace photos {

// One album of the library: name, type (16 the saved photos), poster image
// and its photos. The count and the enumeration see only what the filter
// lets through (the stand-in holds photos only, so the all-photos filter
// lets everything through; without a filter the count is of every asset).
// Any thread.
class AssetsGroup final {
public:
    static constexpr int kTypeAlbum = 2;
    static constexpr int kTypeEvent = 4;
    static constexpr int kTypeFaces = 8;
    static constexpr int kTypeSavedPhotos = 16;
    static constexpr int kTypePhotoStream = 32;
    static constexpr int kTypeAll = 0x0FFFFFFF;

    enum class Filter { None, AllPhotos };

    static std::shared_ptr<AssetsGroup> create(std::string name, int type, std::vector<AssetPtr> assets,
                                               ui::ImagePtr poster = {});

    const std::string& name() const { return m_name; }
    int type() const { return m_type; }
    ui::ImagePtr posterImage() const;
    void setAssetsFilter(Filter filter);
    int numberOfAssets() const;
    // Calls `each` with every asset in album order and its index; `each`
    // may set `stop`. Usable from a background thread.
    void enumerateAssets(const std::function<void(const AssetPtr& asset, int index, bool& stop)>& each) const;

private:
    std::string m_name;
    int m_type{0};
    std::vector<AssetPtr> m_assets;
    ui::ImagePtr m_poster;
    mutable std::mutex m_lock;
    Filter m_filter{Filter::None}; // guarded by m_lock
};

using AssetsGroupPtr = std::shared_ptr<AssetsGroup>;

} // namespace photos
