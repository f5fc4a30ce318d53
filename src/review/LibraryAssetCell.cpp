/*
 * Shows a row of photos as pairs of image views, a thumbnail and an overlay per position, and
 * turns taps into selection changes. setAssets fills the views and asks for layout, layoutSubviews
 * places them with frameAt, and tapAt tests the point against the same frames, so drawing and hit
 * testing agree. Index i means the same photo in m_rowAssets and both view vectors, which may be
 * longer than the row.
 */
#include "review/LibraryAssetCell.h"

#include "ui/ImageView.h"
#include "ui/TapGestureRecognizer.h"

namespace lirvo {

LibraryAssetCell::LibraryAssetCell(const std::string& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier) {
    m_imageViewArray.reserve(4);
    m_overlayViewArray.reserve(4);
}

std::shared_ptr<LibraryAssetCell>
LibraryAssetCell::initWithAssets(std::vector<std::shared_ptr<LibraryAsset>> assets,
                                 const std::string& reuseIdentifier) {
    auto cell = std::make_shared<LibraryAssetCell>(reuseIdentifier);
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(cell, &LibraryAssetCell::cellTapped, "cellTapped:");
    cell->addGestureRecognizer(tap);
    cell->setAssets(std::move(assets));
    return cell;
}

void LibraryAssetCell::setAssets(std::vector<std::shared_ptr<LibraryAsset>> assets) {
    m_rowAssets = std::move(assets);
    // Both vectors are detached in full, since a shorter new row would otherwise leave old
    // pictures in the cell; the views themselves are kept for reuse.
    for (auto& view : m_imageViewArray)
        view->removeFromSuperview();
    for (auto& view : m_overlayViewArray)
        view->removeFromSuperview();
    for (std::size_t i = 0; i < m_rowAssets.size(); ++i) {
        if (i >= m_imageViewArray.size())
            m_imageViewArray.push_back(std::make_shared<ui::ImageView>(ui::ImagePtr{}));
        m_imageViewArray[i]->setImage(m_rowAssets[i]->asset() ? m_rowAssets[i]->asset()->thumbnail()
                                                              : ui::ImagePtr{});
        addSubview(m_imageViewArray[i]);
        if (i >= m_overlayViewArray.size())
            m_overlayViewArray.push_back(
                std::make_shared<ui::ImageView>(ui::Image::imageNamed("Overlay.png")));
        m_overlayViewArray[i]->setHidden(!m_rowAssets[i]->selected());
        // Added after its thumbnail, so the overlay lies on top.
        addSubview(m_overlayViewArray[i]);
    }
    setNeedsLayout();
}

ui::Rect LibraryAssetCell::frameAt(int i, int n, double width) {
    // Four photos in a width of 320 take 75 * 4 + 4 * 3 = 312, so x0 is 4 and position 1 starts at
    // 4 + 79 = 83.
    const double total = kSide * n + kSpacing * (n - 1);
    const double x0 = (width - total) / 2;
    return {x0 + (kSide + kSpacing) * i, kTop, kSide, kSide};
}

void LibraryAssetCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const int n = static_cast<int>(m_rowAssets.size());
    for (int i = 0; i < n; ++i) {
        const ui::Rect frame = frameAt(i, n, bounds().size.width);
        m_imageViewArray[static_cast<std::size_t>(i)]->setFrame(frame);
        m_overlayViewArray[static_cast<std::size_t>(i)]->setFrame(frame);
    }
}

void LibraryAssetCell::tapAt(const ui::Point& point) {
    const int n = static_cast<int>(m_rowAssets.size());
    for (int i = 0; i < n; ++i) {
        if (!frameAt(i, n, bounds().size.width).contains(point))
            continue;
        auto asset = m_rowAssets[static_cast<std::size_t>(i)];
        asset->setSelected(!asset->selected());
        // The flag is read back because the parent may have refused the change.
        if (static_cast<std::size_t>(i) < m_overlayViewArray.size())
            m_overlayViewArray[static_cast<std::size_t>(i)]->setHidden(!asset->selected());
        return;
    }
}

void LibraryAssetCell::cellTapped(ui::GestureRecognizer& tap) {
    tapAt(tap.locationInView(this));
}

} // namespace lirvo
