/*
 * Raises and lowers the form's panels and carries the choices made on them back into the rows. The
 * two selection panels are made on first use, kept, and given the form's current values at each
 * opening. A choice stores its value, lowers the panels, rewrites the row texts and ends in
 * timeAndNumberReload; a cancel only lowers them. The help panel follows the same slide-and-fade
 * pattern, with the help button's selected flag as its open state.
 */
#include "hotel/OrderFormViewController.h"

#include "core/Text.h"
#include "hotel/ArrivalTimeView.h"
#include "hotel/BookingGuarantee.h"
#include "hotel/HelpPopView.h"
#include "hotel/RoomNumberView.h"
#include "shell/ControlActions.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ViewAnimation.h"

// The form's panels: the room count and the arrival time, chosen on panels that rise over
// one mask, and the help panel on its own mask.

namespace lirvo {

namespace {

constexpr double kRoomPanelHeight = 246;
constexpr double kArrivalPanelHeight = 202;
// A rise is how far a panel's top ends above the view's bottom edge. Both are 20 less than the
// panel's height (246 - 226 and 202 - 182), so the lowest 20 points of a risen panel stay below
// the edge.
constexpr double kRoomPanelRise = 226;
constexpr double kArrivalPanelRise = 182;
constexpr double kHelpPanelRise = 246;

} // namespace

// ===================================================================
// The two selection panels

void OrderFormViewController::showPanel(ui::View& panel, double riseFromBottom) {
    const double height = view()->bounds().size.height;
    if (!m_maskView) {
        m_maskView = std::make_shared<ui::Button>(view()->bounds());
        m_maskView->setBackgroundColor(ui::Color::colorWithRGBA(0, 0, 0, 0.5));
        m_maskView->setAlpha(0);
        // The form owns the mask, so the mask's target must be weak or the two would keep each
        // other alive.
        std::weak_ptr<OrderFormViewController> weak = self();
        m_maskView->addTarget(
            weak, "closeMaskView:", controlActions::boundTo(weak)(&OrderFormViewController::closeMaskView),
            ui::controlEvent::kTouchUpInside);
    }
    // The mask is made once but added at each opening; closeMaskView only fades it to alpha 0 and
    // never removes it.
    view()->addSubview(m_maskView);
    // The panel is a child of the mask, so it fades together with it.
    m_maskView->addSubview(panel.sharedView());
    auto mask = m_maskView;
    auto shown = panel.sharedView();
    ui::ViewAnimation::animate(kPanelSeconds, [mask, shown, height, riseFromBottom] {
        mask->setAlpha(1);
        ui::Rect frame = shown->frame();
        // In a view 460 points high, a rise of 226 puts the top at 234.
        frame.origin.y = height - riseFromBottom;
        shown->setFrame(frame);
    });
}

void OrderFormViewController::openRoomNumberView() {
    const ui::Rect bounds = view()->bounds();
    if (!m_roomNumberView) {
        // Created with its top at the view's bottom edge, so that the first rise starts out of
        // sight.
        m_roomNumberView =
            RoomNumberView::create({0, bounds.size.height, bounds.size.width, kRoomPanelHeight});
        m_roomNumberView->setDelegate(std::weak_ptr<RoomNumberViewDelegate>(self()));
    }
    // Money rule "2" counts the total price, any other rule the first day's. This and the values
    // below are set at each opening, because they may have changed since the panel was made.
    m_roomNumberView->setPrice(
        BookingGuarantee::amountOf(m_moneyRule == "2" ? m_totalPrice : m_fristDayPrice));
    m_roomNumberView->setPriceCode(m_priceCode);
    m_roomNumberView->setRooms(m_rooms);
    m_roomNumberView->setRomms(static_cast<int>(BookingGuarantee::amountOf(m_romms)));
    m_roomNumberView->reloadView();
    showPanel(*m_roomNumberView, kRoomPanelRise);
}

void OrderFormViewController::openArrivalTimeView() {
    const ui::Rect bounds = view()->bounds();
    if (!m_arrivalTimeView) {
        m_arrivalTimeView =
            ArrivalTimeView::create({0, bounds.size.height, bounds.size.width, kArrivalPanelHeight});
        m_arrivalTimeView->setDelegate(std::weak_ptr<ArrivalTimeViewDelegate>(self()));
    }
    const core::Value options = plan()["Garantee_Details"];
    // A plan without this list, or with something other than an array there, gives the panel an
    // empty array.
    m_arrivalTimeView->setGaranteeArray(options.isArray() ? options : core::Value::array());
    m_arrivalTimeView->setRooms(m_rooms);
    m_arrivalTimeView->setIndexGarantee(m_indexGarantee);
    m_arrivalTimeView->setPriceCode(m_priceCode);
    m_arrivalTimeView->setTotlePrice(m_totalPrice);
    m_arrivalTimeView->setFristDayPrice(m_fristDayPrice);
    // Must follow the setters, since the list is reloaded from the fields they fill.
    m_arrivalTimeView->reloadView();
    showPanel(*m_arrivalTimeView, kArrivalPanelRise);
}

// Lowers both selection panels without asking which one is up: one that is already down just keeps
// its place. The mask exists only after a first opening, hence the early return.
void OrderFormViewController::closeMaskView() {
    if (!m_maskView)
        return;
    const double height = view()->bounds().size.height;
    auto mask = m_maskView;
    auto rooms = m_roomNumberView;
    auto arrival = m_arrivalTimeView;
    ui::ViewAnimation::animate(kPanelSeconds, [mask, rooms, arrival, height] {
        mask->setAlpha(0);
        // Either panel may still be null if it was never opened.
        for (ui::View* panel : {static_cast<ui::View*>(rooms.get()), static_cast<ui::View*>(arrival.get())}) {
            if (!panel)
                continue;
            ui::Rect frame = panel->frame();
            frame.origin.y = height;
            panel->setFrame(frame);
        }
    });
}

// When the room rule holds, stores the guarantee amount, writes it into the room row and returns
// true. Otherwise it changes nothing and returns false, which leaves the row's text to the caller.
bool OrderFormViewController::showRoomRuleGuarantee() {
    if (!BookingGuarantee::roomRuleHolds(BookingGuarantee::amountOf(m_romms), m_rooms))
        return false;
    m_garanteePrice = BookingGuarantee::times(
        m_rooms, BookingGuarantee::amountOf(m_moneyRule == "2" ? m_totalPrice : m_fristDayPrice));
    m_numberLabel->setText(BookingGuarantee::roomRowText(m_rooms, m_garanteePrice, m_priceCode));
    return true;
}

void OrderFormViewController::selRoomNumber(int count) {
    // Stored first, because the rule check and both row texts below read m_rooms.
    m_rooms = count;
    closeMaskView();
    if (!showRoomRuleGuarantee())
        m_numberLabel->setText(core::text::format("%d间", m_rooms));
    if (m_garantee == "1") {
        // When the money rule yields no amount, the arrival row keeps its former text.
        if (auto amount =
                BookingGuarantee::amountForRule(m_moneyRule, m_rooms, m_totalPrice, m_fristDayPrice))
            m_timeLabel->setText(BookingGuarantee::arrivalRowText(m_latestTime, *amount, m_priceCode, false));
    }
    timeAndNumberReload();
}

void OrderFormViewController::cancelRoomNumberView(RoomNumberView&) {
    closeMaskView();
}

// The order matters: readArrivalOption comes after the new index is stored and before the texts,
// which use the arrival's time, money rule and guarantee flag.
void OrderFormViewController::timeViewBack(int index) {
    m_indexGarantee = index;
    closeMaskView();
    readArrivalOption();
    // The room row's guarantee is computed by the money rule of the arrival now chosen, as the
    // arrival row's and the bar's are: left as it was, it showed another amount than theirs.
    showRoomRuleGuarantee();
    if (m_garantee == "1") {
        if (auto amount =
                BookingGuarantee::amountForRule(m_moneyRule, m_rooms, m_totalPrice, m_fristDayPrice))
            m_timeLabel->setText(BookingGuarantee::arrivalRowText(m_latestTime, *amount, m_priceCode, false));
    } else {
        m_timeLabel->setText(m_latestTime);
    }
    timeAndNumberReload();
}

void OrderFormViewController::cancelArrivalTimeView(ArrivalTimeView&) {
    closeMaskView();
}

// ===================================================================
// The help panel

void OrderFormViewController::loadHelpPopView() {
    if (m_helpButton->isSelected()) {
        closeMaskHelpView();
        return;
    }
    // Title and picture are chosen at each opening, since whether a guarantee applies can change
    // with the choices made on the form.
    if (m_garanteeBool) {
        m_helpPopView->titleLabel().setText("担保规则");
        m_helpPopView->instructionView().setImage(ui::Image::imageNamed("danbao_text.png"));
    } else {
        m_helpPopView->titleLabel().setText("如何获得返现？");
        m_helpPopView->instructionView().setImage(ui::Image::imageNamed("fanxian_text.png"));
    }
    const double height = view()->bounds().size.height;
    auto mask = m_maskHelpView;
    auto panel = m_helpPopView;
    ui::ViewAnimation::animate(kPanelSeconds, [mask, panel, height] {
        mask->setAlpha(1);
        ui::Rect frame = panel->frame();
        frame.origin.y = height - kHelpPanelRise;
        panel->setFrame(frame);
    });
    // Set at once and not when the animation ends, so a second tap during the rise already closes
    // the panel.
    m_helpButton->setSelected(true);
}

// May be called with the panel already down, as orderButtonClicked does: the frame and alpha then
// animate to the values they have. Wherever the help mask exists, the help panel and button must
// exist too.
void OrderFormViewController::closeMaskHelpView() {
    if (!m_maskHelpView)
        return;
    const double height = view()->bounds().size.height;
    auto mask = m_maskHelpView;
    auto panel = m_helpPopView;
    ui::ViewAnimation::animate(kPanelSeconds, [mask, panel, height] {
        mask->setAlpha(0);
        ui::Rect frame = panel->frame();
        frame.origin.y = height;
        panel->setFrame(frame);
    });
    m_helpButton->setSelected(false);
}

} // namespace lirvo
