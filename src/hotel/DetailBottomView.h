#pragma once

#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/View.h"

#include <memory>

namespace lirvo {

// The bottom bar of the hotel detail screen: share on the left, favourite on
// the right, a divider between. The favourite state is the favourite
// button's selected state, which the screen sets.
class DetailBottomView final : public ui::View {
public:
    static constexpr const char* kShareTitle = "      分享";
    static constexpr const char* kCollectTitle = "      收藏";
    static constexpr const char* kCollectedTitle = "      已收藏";
    static constexpr const char* kCollectSelectedImage = "hotel_detail_collect_select.png";

    explicit DetailBottomView(const ui::Rect& frame);

    ui::Button& shareButton() { return *m_shareButton; }
    ui::Button& collectButton() { return *m_collectButton; }

    std::string className() const override { return "DetailBottomView"; }

private:
    std::shared_ptr<ui::Button> m_shareButton;
    std::shared_ptr<ui::ImageView> m_divider;
    std::shared_ptr<ui::Button> m_collectButton;
};

} // namespace lirvo
