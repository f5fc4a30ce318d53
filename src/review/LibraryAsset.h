#pragma once

#include "photos/Asset.h"
#include "review/LibraryAssetDelegate.h"

#include <memory>

namespace lirvo {

// One photo of the album grid with its selection flag. Main thread, once made.
class LibraryAsset final {
public:
    static std::shared_ptr<LibraryAsset> initWithAsset(photos::AssetPtr asset);

    const photos::AssetPtr& asset() const { return m_asset; }
    // Held weakly.
    void setParent(std::weak_ptr<LibraryAssetDelegate> parent) { m_parent = std::move(parent); }
    bool selected() const { return m_selected; }
    // Stores the flag; when the parent refuses it, the opposite stays.
    void setSelected(bool selected);
    void toggleSelection() { setSelected(!m_selected); }

private:
    photos::AssetPtr m_asset;
    std::weak_ptr<LibraryAssetDelegate> m_parent;
    bool m_selected{false};
};

} // namespace lirvo
