#pragma once

#include "review/LibraryAsset.h"
#include "ui/Geometry.h"
#include "ui/TableViewCell.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class GestureRecognizer;
class ImageView;
} // namespace ui

namespace lirvo {

// One row of the album grid: up to four 75 x 75 thumbnails, centred, each
// with the selection overlay shown while its photo is selected. A tap on a
// thumbnail turns its selection over.
class LibraryAssetCell final : public ui::TableViewCell {
public:
    static constexpr double kSide = 75;   // points
    static constexpr double kSpacing = 4; // points
    static constexpr double kTop = 2;     // points

    static std::shared_ptr<LibraryAssetCell> initWithAssets(std::vector<std::shared_ptr<LibraryAsset>> assets,
                                                            const std::string& reuseIdentifier);
    explicit LibraryAssetCell(const std::string& reuseIdentifier);

    void setAssets(std::vector<std::shared_ptr<LibraryAsset>> assets);
    const std::vector<std::shared_ptr<LibraryAsset>>& rowAssets() const { return m_rowAssets; }
    // Position i's frame, for n photos in a cell `width` wide.
    static ui::Rect frameAt(int i, int n, double width);

    void layoutSubviews() override;
    // A tap at `point` (cell coordinates).
    void tapAt(const ui::Point& point);
    void cellTapped(ui::GestureRecognizer& tap);

    const std::vector<std::shared_ptr<ui::ImageView>>& imageViewArray() const { return m_imageViewArray; }
    const std::vector<std::shared_ptr<ui::ImageView>>& overlayViewArray() const { return m_overlayViewArray; }

private:
    std::vector<std::shared_ptr<LibraryAsset>> m_rowAssets;
    std::vector<std::shared_ptr<ui::ImageView>> m_imageViewArray;
    std::vector<std::shared_ptr<ui::ImageView>> m_overlayViewArray;
};

} // namespace lirvo
