#pragma once

#include "hotel/RoomPlanItem.h"
#include "service/RoomItem.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/View.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace lirvo {

class MyPriceView;
class RoomDetailViewControllerDelegate;
class RoomStatusView;
class UrlImageView;

// The panel that slides up over the hotel detail screen for one rate plan:
// the room's photo, floor, area, breakfast and bed, the nightly price with
// its bonus, and a book button. The detail screen makes it once and refills
// it per plan (set the four values, then `reloadView`); the screen owns the
// mask behind it and the slides. Made with `create` (its buttons reach it
// weakly).
class RoomDetailViewController final : public ui::View {
public:
    static constexpr double kHeight = 437; // points
    static constexpr const char* kBlank = "&nbsp;";
    static constexpr const char* kDefaultPhoto = "640X426_app_default.png";

    static std::shared_ptr<RoomDetailViewController> create(const ui::Rect& frame);
    explicit RoomDetailViewController(const ui::Rect& frame);

    std::shared_ptr<RoomDetailViewControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RoomDetailViewControllerDelegate> delegate) {
        m_delegate = std::move(delegate);
    }
    const std::shared_ptr<RoomItem>& roomItem() const { return m_roomItem; }
    void setRoomItem(std::shared_ptr<RoomItem> item) { m_roomItem = std::move(item); }
    const std::optional<RoomPlanItem>& roomPlanItem() const { return m_roomPlanItem; }
    void setRoomPlanItem(RoomPlanItem item) { m_roomPlanItem = std::move(item); }
    std::int32_t index() const { return m_index; }
    void setIndex(std::int32_t index) { m_index = index; }
    std::int32_t days() const { return m_days; }
    void setDays(std::int32_t days) { m_days = days; }

    // Shows the room and plan set last.
    void reloadView();

    // The close button's and the book button's actions.
    void closeViewController();
    void orderButtonClicked1();

    ui::Label& nameLabel() { return *m_nameLabel; }
    UrlImageView& imageView() { return *m_imageView; }
    RoomStatusView& floorView() { return *m_floorView; }
    RoomStatusView& areaView() { return *m_areaView; }
    RoomStatusView& breakfastView() { return *m_breakfastView; }
    RoomStatusView& bedView() { return *m_bedView; }
    ui::ImageView& leftBottomView() { return *m_leftBottomView; }
    MyPriceView& priceView() { return *m_priceView; }
    ui::Label& backLabel() { return *m_backLabel; }
    ui::Button& rightBottomView() { return *m_rightBottomView; }

    std::string className() const override { return "RoomDetailViewController"; }

private:
    void build();

    std::weak_ptr<RoomDetailViewControllerDelegate> m_delegate;
    std::shared_ptr<RoomItem> m_roomItem;
    std::optional<RoomPlanItem> m_roomPlanItem;
    std::int32_t m_index{0};
    std::int32_t m_days{0};

    std::shared_ptr<ui::Label> m_nameLabel;
    std::shared_ptr<UrlImageView> m_imageView;
    std::shared_ptr<RoomStatusView> m_floorView;
    std::shared_ptr<RoomStatusView> m_areaView;
    std::shared_ptr<RoomStatusView> m_breakfastView;
    std::shared_ptr<RoomStatusView> m_bedView;
    std::shared_ptr<ui::ImageView> m_leftBottomView;
    std::shared_ptr<MyPriceView> m_priceView;
    std::shared_ptr<ui::Label> m_backLabel;
    std::shared_ptr<ui::Button> m_rightBottomView;
};

} // namespace lirvo
