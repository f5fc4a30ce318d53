/*
 * Turns the filled-in form into an order and sends it down one of three paths. Without a guarantee
 * the booking is sent from here; a guest who is not signed in goes straight to a card form; a
 * member's saved cards are requested first, and the reply picks the card form. All paths read
 * m_orderDic, so it is filled before any of them starts. Service replies are told apart by handle
 * and then by the service's state.
 */
#include "hotel/OrderFormViewController.h"

#include "core/Text.h"
#include "core/ValueText.h"
#include "hotel/GuaranteeFormParts.h"
#include "service/MyLirvoObject.h"
#include "service/MyLirvoService.h"
#include "service/OrderDetailService.h"
#include "shell/AppNavigationController.h"
#include "shell/CustomUITextField.h"
#include "shell/LoadingAnimation.h"
#include "shell/ReadFailure.h"
#include "shell/ScreenFactory.h"
#include "shell/StackMoves.h"
#include "storage/DataFactory.h"
#include "storage/HotelContactModel.h"
#include "ui/TextField.h"

// The order: the order button's checks, the order dictionary, the booking sent or the card
// form opened, and the replies of the form's services.

namespace lirvo {

// ===================================================================
// The order

void OrderFormViewController::orderButtonClicked() {
    // Runs before the checks, so the help panel goes down even when the order is refused.
    closeMaskHelpView();
    const std::string mobile = m_mobileField->text();
    // The mobile is checked before the guest, so with both wrong only the phone alert appears.
    if (!isPhoneNumber(mobile)) {
        ui::AlertView::create(std::string("提示"), "手机号码有误", {}, std::string("取消"), {"确定"})->show();
        return;
    }
    const std::string guest = m_guestField->text();
    if (guest.empty()) {
        ui::AlertView::create(std::nullopt, "请输入入住人姓名", {}, std::string("确定"))->show();
        return;
    }

    const bool member = signedIn();
    if (!member) {
        // The guest is kept on the phone for the next booking; the name is the record's key.
        auto factory = DataFactory::shardDataFactory();
        bool known = false;
        // The callback sets a local by reference and it is read right below, so this relies on
        // searchWhere calling back before it returns.
        factory->searchWhere(core::Value::dictionary({{"name", core::Value(guest)}}), {}, 0, 100,
                             DataFactory::kHotelContact,
                             [&known](const auto& models) { known = !models.empty(); });
        HotelContactModel contact;
        contact.name = guest;
        contact.phone = mobile;
        if (known) {
            factory->updateToDB(contact, DataFactory::kHotelContact);
            m_userName = guest;
            m_userPhone = mobile;
        } else {
            factory->insertToDB(contact, DataFactory::kHotelContact);
            m_userName = guest;
        }
    }

    const core::Value chosen = plan();
    // Built as a new dictionary on each click: uid and garanteePrice are set only in some cases,
    // and a value from an earlier attempt must not linger in m_orderDic.
    core::Value order = core::Value::dictionary();
    order.set("priceCode", core::Value(m_priceCode));
    order.set("hid", core::Value(m_hotelId));
    // Without a room item the key is still sent, with an empty text.
    order.set("rid", core::Value(m_roomTtem ? core::textOrEmpty(m_roomTtem->roomId) : std::string()));
    order.set("pid", core::Value(core::textOrEmpty(chosen["planid"])));
    order.set("tm1", core::Value(m_startTime));
    order.set("tm2", core::Value(m_endTime));
    order.set("rm", core::Value(core::text::formatD(m_rooms)));
    order.set("mobile", core::Value(mobile));
    order.set("guest", core::Value(guest));
    order.set("end", core::Value(m_latestTimeVale));
    const MyLirvoObject::Snapshot user = MyLirvoObject::sharedMyLirvoObject()->snapshot();
    if (member)
        order.set("uid", core::Value(user.userid));
    if (m_garanteeBool)
        order.set("garanteePrice", core::Value(core::text::formatD(m_garanteePrice)));
    m_orderDic = order;

    if (!m_garanteeBool) {
        // After a booking that may have gone through, the user first says
        // whether to book again (a card form asks at its own submission).
        if (m_uncertainBooking->allowsSending(std::weak_ptr<ui::AlertViewDelegate>(self())))
            GuaranteeFormParts::sendBooking(*m_orderDetailService, m_orderDic, *m_uncertainBooking, self());
    } else if (!member) {
        // Someone not signed in has no uid to ask saved cards for, so the form without them opens
        // at once.
        pushGuaranteeForm(false);
    } else {
        // Nothing is pushed yet: serviceFinished opens the card form when this reply arrives.
        m_orderDetailService->getUserCards(
            core::Value::dictionary({{"uid", core::Value(user.userid)}, {"key", core::Value(user.key)}}));
    }
}

// Opens AssureForm2ViewController with the saved cards, or AssureForm1ViewController without them.
// Passing true needs a finished saved-cards reply, because the cards are read from the service at
// this moment.
void OrderFormViewController::pushGuaranteeForm(bool savedCards) {
    ScreenValues values;
    values.set("orderDic", m_orderDic);
    // The card form gets the same object, not a copy of its state, so both forms share one record
    // of a booking whose outcome is uncertain.
    values.setObject(BookingOutcomes::kValueKey, m_uncertainBooking, "<UncertainChange>");
    if (savedCards) {
        const auto cards = m_orderDetailService->userCardsArray();
        values.setObject("userCardsArray", cards, "<" + std::to_string(cards->size()) + " cards>");
    }
    // A plan without this rule gives null, and the value is then left out instead of being passed
    // as null.
    const core::Value rule = plan()["description"]["GaranteeRule"];
    if (!rule.isNull())
        values.set("guaranteeContent", rule);
    auto form = ScreenFactory::shared().create(
        savedCards ? "AssureForm2ViewController" : "AssureForm1ViewController", values);
    // The cast gives null when there is no navigation controller or it is of another type; the
    // count is then skipped, but the form is still pushed.
    if (auto* stack = dynamic_cast<AppNavigationController*>(navigationController()))
        stack->addNavCount(2);
    push(form);
}

void OrderFormViewController::push(const std::shared_ptr<ui::ViewController>& screen) {
    stackMoves::push(*this, screen);
}

// ===================================================================
// Replies

void OrderFormViewController::serviceStarted(int) {
    loadingAnimation::startLoadingAnimation(*view());
}

// Stops the loading animation first, so that no early return below can leave it running.
void OrderFormViewController::serviceFinished(int handle) {
    loadingAnimation::stopLoadingAnimation(*view());
    if (handle == ServiceBase::kMyLirvoServiceHandle) {
        if (m_myLirvoService &&
            m_myLirvoService->myLirvoServiceState() == MyLirvoService::kUserGetCommonGuest) {
            // Guests that did not arrive are no "no guests", yet the name can still be typed.
            if (const ReadVerdict& verdict = m_myLirvoService->readVerdict(); !verdict.isAnswered()) {
                decideCustomers(false);
                ReadFailure::tell(verdict);
                return;
            }
            decideCustomers(!m_myLirvoService->userGetCommonGuestArray().empty());
        }
        // Ends here for each My Lirvo reply, so none of them reaches the order service's switch.
        return;
    }
    if (handle != ServiceBase::kOrderDetailServiceHandle || !m_orderDetailService)
        return;
    switch (m_orderDetailService->orderDetailState()) {
    case OrderDetailService::kUserCardsState:
        // Saved cards that did not arrive are no "no saved card": the form stays, and the next
        // 提交订单 asks for them again.
        if (const ReadVerdict& verdict = m_orderDetailService->readVerdict(); !verdict.isAnswered()) {
            ReadFailure::tell(verdict);
            return;
        }
        // An answered but empty list opens the form without saved cards; one card or more opens
        // the form that lists them.
        pushGuaranteeForm(!m_orderDetailService->userCardsArray()->empty());
        break;
    default:
        break;
    }
}

// The service's state tells which request failed. Failed guests are treated like an unread reply:
// decideCustomers(false) leaves the name to be typed. Failed cards leave the form as it is.
// Failures of other requests only stop the animation.
void OrderFormViewController::serviceFailed(int handle, const std::optional<core::Error>& error) {
    loadingAnimation::stopLoadingAnimation(*view());
    const bool guests = handle == ServiceBase::kMyLirvoServiceHandle && m_myLirvoService &&
                        m_myLirvoService->myLirvoServiceState() == MyLirvoService::kUserGetCommonGuest;
    const bool cards = handle == ServiceBase::kOrderDetailServiceHandle && m_orderDetailService &&
                       m_orderDetailService->orderDetailState() == OrderDetailService::kUserCardsState;
    if (guests)
        decideCustomers(false);
    // The service told a connection that failed and a time-out; the form tells the rest.
    if (guests || cards)
        ReadFailure::tellFailure(error);
}

// The outcome of a change arrives here and not in serviceFinished, whose order branch acts on
// saved cards alone. The shared uncertain-booking record goes along, the same one
// orderButtonClicked asks before sending.
void OrderFormViewController::serviceChangeEnded(int handle, const ChangeOutcome& outcome) {
    loadingAnimation::stopLoadingAnimation(*view());
    GuaranteeFormParts::bookingEnded(*this, handle, outcome, m_orderDetailService, *m_uncertainBooking);
}

} // namespace lirvo
