/*
 * Lays out a panel for one room and rate plan, then refills it on demand. create constructs the
 * object and runs build, which makes the subviews once; reloadView later writes texts, pictures
 * and colours into them. The setters only store values, so nothing changes on screen until
 * reloadView is called. Whether the plan is bookable decides both the look of the bottom strip and
 * whether its button reacts. Closing and booking are handed to a weakly held delegate.
 */
#include "hotel/RoomDetailViewController.h"

#include "core/ValueText.h"
#include "hotel/PlanPrice.h"
#include "hotel/RoomDetailViewControllerDelegate.h"
#include "hotel/RoomStatusView.h"
#include "shell/ControlActions.h"
#include "shell/MyPriceView.h"
#include "shell/UrlImageView.h"
#include "ui/SwipeGestureRecognizer.h"

namespace lirvo {

namespace {

// A field may hold the HTML entity for a space as literal text, which counts as empty. Only an
// exact match does: the entity with other text around it is shown as it stands.
bool isBlank(const std::string& value) {
    return value.empty() || value == RoomDetailViewController::kBlank;
}

// The unit is added only to a real value: "3" with "层" reads "3层", while a blank field reads "--"
// without a unit.
std::string valueOrDashes(const core::Value& value, const std::string& suffix) {
    const std::string shown = core::textOrEmpty(value);
    return isBlank(shown) ? std::string("--") : shown + suffix;
}

} // namespace

std::shared_ptr<RoomDetailViewController> RoomDetailViewController::create(const ui::Rect& frame) {
    // Two steps, because build needs a shared pointer to the panel and none exists during
    // construction. The subview members stay null until build has run, so a panel made by the
    // constructor alone cannot be reloaded.
    auto panel = std::make_shared<RoomDetailViewController>(frame);
    panel->build();
    return panel;
}

RoomDetailViewController::RoomDetailViewController(const ui::Rect& frame)
    : ui::View(frame) {}

void RoomDetailViewController::build() {
    const double w = frame().width();
    setBackgroundColor(ui::Color::whiteColor());
    // The panel owns its buttons and recognizer, so they refer back to it weakly to avoid a cycle.
    std::weak_ptr<RoomDetailViewController> weak =
        std::static_pointer_cast<RoomDetailViewController>(sharedView());

    auto swipe = std::make_shared<ui::SwipeGestureRecognizer>();
    swipe->setDirection(ui::swipeDirection::kDown);
    swipe->addTarget(weak, "closeViewController:",
                     controlActions::boundTo(weak)(&RoomDetailViewController::closeViewController));
    addGestureRecognizer(swipe);

    m_nameLabel = std::make_shared<ui::Label>(ui::Rect{10, 13, 280, 15});
    m_nameLabel->setFont(ui::Font::systemFontOfSize(15));
    m_nameLabel->setBackgroundColor(ui::Color::clearColor());
    addSubview(m_nameLabel);

    auto close = ui::Button::buttonWithType(ui::ButtonType::Custom);
    // With a width of 320 the button spans x 278 to 322 and starts at y -2, so it reaches two
    // points past the panel's top and right edges.
    close->setFrame({w - 42, -2, 44, 44});
    close->setBackgroundImage(ui::Image::imageNamed("room_detail_close_580x191.png"),
                              ui::controlState::kNormal);
    close->addTarget(weak, "closeViewController:",
                     controlActions::boundTo(weak)(&RoomDetailViewController::closeViewController),
                     ui::controlEvent::kTouchUpInside);
    addSubview(close);

    m_imageView = std::make_shared<UrlImageView>(ui::Rect{0, 40, w, 213});
    addSubview(m_imageView);

    // Makes one titled line and returns it, so that reloadView can fill in the value later. With a
    // width of 320 the columns start at 16 and 176, and each line is 140 wide.
    auto fact = [this](double x, double y, const char* title) {
        auto line = std::make_shared<RoomStatusView>(ui::Rect{x, y, 140, 13});
        line->titleLabel().setText(title);
        addSubview(line);
        return line;
    };
    m_floorView = fact(16, 268, "楼层");
    m_areaView = fact(w / 2 + 16, 268, "面积");
    m_breakfastView = fact(16, 293, "早餐");
    m_bedView = fact(w / 2 + 16, 293, "床型");

    // The bottom strip has fixed widths: 216 here and 104 for the book button, 320 together.
    // Unlike the parts placed by w, it does not follow a wider panel.
    m_leftBottomView = std::make_shared<ui::ImageView>(ui::Rect{0, 367, 216, 50});
    addSubview(m_leftBottomView);
    // The price and bonus labels are children of the strip, so their positions count from its
    // corner: y 12 here is y 379 in the panel.
    m_priceView = std::make_shared<MyPriceView>(ui::Rect{0, 12, 100, 27});
    m_priceView->setTextColor(ui::Color::whiteColor());
    m_priceView->setMarkFont(ui::Font::systemFontOfSize(17));
    m_priceView->setPriceFont(ui::Font::systemFontOfSize(27));
    // Only the shadow offsets are fixed here. Their colour depends on the plan and is set by
    // reloadView.
    m_priceView->markLabel().setShadowOffset({1, 1});
    m_priceView->priceLabel().setShadowOffset({1, 1});
    m_leftBottomView->addSubview(m_priceView);
    m_backLabel = std::make_shared<ui::Label>(ui::Rect{105, 19, 60, 18});
    m_backLabel->setBackgroundColor(ui::Color::clearColor());
    m_backLabel->setTextColor(ui::Color::whiteColor());
    m_backLabel->setShadowOffset({1, 1});
    m_leftBottomView->addSubview(m_backLabel);

    // The title and background are left to reloadView, which picks them for each plan.
    m_rightBottomView = ui::Button::buttonWithType(ui::ButtonType::Custom);
    m_rightBottomView->setFrame({216, 367, 104, 50});
    m_rightBottomView->setTitleColor(ui::Color::whiteColor(), ui::controlState::kNormal);
    m_rightBottomView->titleLabel().setFont(ui::Font::boldSystemFontOfSize(18));
    m_rightBottomView->setTitleShadowColor(ui::Color::colorWithRGBA(1.0, 0.282, 0, 1),
                                           ui::controlState::kNormal);
    m_rightBottomView->titleLabel().setShadowOffset({0.5, 0.5});
    m_rightBottomView->addTarget(
        weak,
        "orderButtonClicked1:", controlActions::boundTo(weak)(&RoomDetailViewController::orderButtonClicked1),
        ui::controlEvent::kTouchUpInside);
    addSubview(m_rightBottomView);
}

void RoomDetailViewController::reloadView() {
    // A missing room or plan is read as an empty one, so every field is still rewritten and
    // nothing of the previous plan stays visible.
    static const RoomItem kNoRoom;
    static const RoomPlanItem kNoPlan;
    const RoomItem& room = m_roomItem ? *m_roomItem : kNoRoom;
    const RoomPlanItem& plan = m_roomPlanItem ? *m_roomPlanItem : kNoPlan;

    m_nameLabel->setText(core::textOrEmpty(room.roomName));
    m_floorView->valueLabel().setText(valueOrDashes(room.roomFloor, "层"));
    m_areaView->valueLabel().setText(valueOrDashes(room.roomSize, "㎡"));
    m_breakfastView->valueLabel().setText(valueOrDashes(plan.planname, ""));
    m_bedView->valueLabel().setText(valueOrDashes(room.roomBed, ""));

    m_priceView->setMark(planPrice::currencyMark(plan.priceCode));
    // Fractions are dropped: a total of 500 for 3 nights shows 166, where the rounded-up form
    // would give 167. The initial m_days of 0 divides by one night.
    m_priceView->setText(std::to_string(planPrice::nightlyRoundedDown(plan.totalprice, m_days)));
    // A price that does not read as an amount (negative, a word) shows none: the plan is full.
    m_priceView->setHidden(!plan.hasPrice());
    // A bonus of 20 reads "返¥20". Below 1 the text is set to empty, which also clears the bonus of
    // the plan shown before.
    m_backLabel->setText(plan.jiangjin.intValue() >= 1 ? "返¥" + core::textOrEmpty(plan.jiangjin)
                                                       : std::string());

    const core::Value& images = room.roomImage;
    // The array test comes first because the field may hold something else. Only the first picture
    // is used.
    if (images.isArray() && images.size() >= 1) {
        m_imageView->setImageFromUrl(false, core::textOrEmpty(images.at(0)["spic"]));
    } else {
        // The panel is reused, so a download begun for an earlier room may still be running.
        // Without the cancel it could finish later and cover the default photo.
        m_imageView->cancelCurrentImageLoad();
        m_imageView->setImage(ui::Image::imageNamed(kDefaultPhoto));
    }

    // One flag drives the pictures, shadows, title and touch handling below, which keeps them in
    // agreement.
    const bool bookable = plan.isBookable();
    const ui::Color shadow =
        bookable ? ui::Color::colorWithRGBA(0.718, 0.204, 0, 1) : ui::Color::colorWithRGBA(0.6, 0.6, 0.6, 1);
    m_leftBottomView->setImage(
        ui::Image::imageNamed(bookable ? "room_detail_price_0x860.png" : "room_detail_price_full.png"));
    m_priceView->markLabel().setShadowColor(shadow);
    m_priceView->priceLabel().setShadowColor(shadow);
    m_backLabel->setShadowColor(shadow);
    m_rightBottomView->setTitle(std::string(bookable ? "预订" : "满房"), ui::controlState::kNormal);
    m_rightBottomView->setBackgroundImage(
        ui::Image::imageNamed(bookable ? "room_detail_order_389x860.png" : "room_detail_order_full.png"),
        ui::controlState::kNormal);
    // Has to be set on every reload, in both directions: a full plan turns the button off, and the
    // next bookable one must turn it on again.
    m_rightBottomView->setUserInteractionEnabled(bookable);
}

void RoomDetailViewController::closeViewController() {
    // The panel does not remove itself; the delegate does that. If the delegate is gone, the tap
    // has no effect.
    if (auto delegate = m_delegate.lock())
        delegate->closeViewController();
}

void RoomDetailViewController::orderButtonClicked1() {
    // Passes the panel itself, so the delegate can read the plan, index and days that were set for
    // it.
    if (auto delegate = m_delegate.lock())
        delegate->viewController(*this);
}

} // namespace lirvo
