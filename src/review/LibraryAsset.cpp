/*
 * Keeps a photo's selection flag and stores a change before asking the parent, so
 * shouldSelectAsset already sees the new value; without a parent the change stands.
 */
#include "review/LibraryAsset.h"

namespace lirvo {

std::shared_ptr<LibraryAsset> LibraryAsset::initWithAsset(photos::AssetPtr asset) {
    auto wrapped = std::make_shared<LibraryAsset>();
    wrapped->m_asset = std::move(asset);
    return wrapped;
}

void LibraryAsset::setSelected(bool selected) {
    m_selected = selected;
    if (auto parent = m_parent.lock()) {
        if (!parent->shouldSelectAsset(*this))
            m_selected = !selected;
    }
}

} // namespace lirvo
