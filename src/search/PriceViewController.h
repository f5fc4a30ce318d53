#pragma once

#include "core/Value.h"
#include "search/PriceViewControllerDelegate.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/View.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lirvo {

class MyPriceBottomView;
class MyRangeSlider;
class MyStarView;

// The price and star pop-up (a view, despite its name): a price page with a
// two-handle slider over five stops and a star page with five class
// toggles, behind two tabs, and a cancel/done bar. Its owner lays it over a
// dimming mask, presets it and slides it away when the delegate hears the
// ending. Made with `create` (its buttons reach it weakly).
class PriceViewController final : public ui::View {
public:
    static constexpr double kHeight = 234; // points
    static constexpr const char* kAnyLabel = "不限";

    static std::shared_ptr<PriceViewController> create(const ui::Rect& frame);
    explicit PriceViewController(const ui::Rect& frame);

    static const std::vector<std::string>& priceLabels();
    static const std::vector<std::string>& starLabels();

    std::weak_ptr<PriceViewControllerDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<PriceViewControllerDelegate> delegate) {
        m_delegate = std::move(delegate);
    }
    std::int32_t type() const { return m_type; }
    // Shows the star page for 2, the price page for any other type.
    void setType(std::int32_t type);
    const core::Value& resultArray() const { return m_resultArray; }
    // Presets the page of the current type with the caller's own list (kept
    // and changed in place as the traveller moves the page).
    void setResultArray(core::Value labels);

    void priceButtonClicked();
    void starButtonClicked();
    void cancelButtonClick();
    void doneButtonClick();

    // The text shown for a choice: ￥150-300, ￥500及以上, 不限, 舒适/高档.
    static std::string getTitleValue(std::int32_t type, const core::Value& result);
    // The values sent for a choice: two bounds in yuan ("5000" for no upper
    // bound), or one class number per label ("0" for any).
    static core::Value getResultValue(std::int32_t type, const core::Value& result);

    ui::Button& priceButton() { return *m_priceButton; }
    ui::Button& starButton() { return *m_starButton; }
    MyRangeSlider& rangeSlider() { return *m_rangeSlider; }
    MyStarView& starView() { return *m_starView; }
    MyPriceBottomView& bottomView() { return *m_bottomView; }

private:
    void wireActions();
    void showPage(bool stars);

    std::shared_ptr<ui::Button> m_priceButton;
    std::shared_ptr<ui::Button> m_starButton;
    std::shared_ptr<ui::View> m_container;
    std::shared_ptr<ui::ImageView> m_panel;
    std::shared_ptr<MyRangeSlider> m_rangeSlider;
    std::shared_ptr<MyStarView> m_starView;
    std::shared_ptr<MyPriceBottomView> m_bottomView;
    std::weak_ptr<PriceViewControllerDelegate> m_delegate;
    std::int32_t m_type{0};
    core::Value m_resultArray;
};

} // namespace lirvo
