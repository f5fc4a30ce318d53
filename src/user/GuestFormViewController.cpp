/*
 * Carries one guest change from the press of the button to the alert that ends it. mayGoOut fixes
 * the key the change is sent under, and serviceChangeEnded lets the outcome table choose between
 * the closing alert, a new read of the guests and a plain alert. The end of that read, good or
 * bad, reaches readAgainEnded, which settles the record in m_inDoubt or leaves it in doubt.
 * startForm must run before anything that touches the service, the table or the fields.
 */
#include "user/GuestFormViewController.h"

#include "core/ValueText.h"
#include "service/MyLirvoObject.h"
#include "service/MyLirvoService.h"
#include "service/ServiceBase.h"
#include "shell/LoadingAnimation.h"
#include "shell/MyNavigationBar.h"
#include "shell/StackMoves.h"
#include "shell/UncertainChange.h"
#include "ui/ImageView.h"
#include "ui/SystemLook.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/TextField.h"

#include <utility>

namespace lirvo {

namespace {

// Shared by the table and the row backgrounds; a field at x 10 and 280 wide leaves 10 points free
// on the right.
constexpr double kRowWidth = 300; // points

} // namespace

// Views and service wait for startForm, because shared_from_this does not work inside a
// constructor.
GuestFormViewController::GuestFormViewController(double firstRowHeight)
    : m_firstRowHeight(firstRowHeight) {}

// Both checks are needed because a form may be destroyed before startForm made its parts.
GuestFormViewController::~GuestFormViewController() {
    if (m_myLirvoService)
        m_myLirvoService->setDelegate({});
    if (m_table_view) {
        m_table_view->setDataSource({});
        m_table_view->setDelegate({});
    }
}

void GuestFormViewController::checkAlert(const char* message) {
    ui::AlertView::create(std::string("提示"), message, {}, std::string("确定"))->show();
}

// The store must not be null. setChangesInDoubt swaps it whole, so records made before that call
// are no longer found here.
UncertainChange& GuestFormViewController::uncertainOf(const std::string& key) {
    return m_inDoubt->of(outcomes(), key);
}

// The asked key is kept before the record can raise its question, so the answer later finds the
// same record even if the fields have changed. m_sentKey moves only when true is returned; a
// question leaves the key of the earlier sending in place.
bool GuestFormViewController::mayGoOut() {
    const std::string key = changeKey();
    m_askedKey = key;
    UncertainChange& change = uncertainOf(key);
    if (!change.allowsSending(std::weak_ptr<ui::AlertViewDelegate>(
            std::static_pointer_cast<GuestFormViewController>(shared_from_this()))))
        return false;
    change.sent();
    m_sentKey = key;
    return true;
}

void GuestFormViewController::startForm(const char* title) {
    // The form must already be held by a shared_ptr here. Service, bar and table get weak
    // references, since the form owns them and a strong one back would keep it alive for good.
    auto me = std::static_pointer_cast<GuestFormViewController>(shared_from_this());
    std::weak_ptr<GuestFormViewController> weak = me;
    m_myLirvoService = std::make_shared<MyLirvoService>();
    m_myLirvoService->setDelegate(
        std::weak_ptr<ServiceDelegate>(std::static_pointer_cast<ServiceDelegate>(me)));
    // A refusal without words of its own says the form's.
    m_myLirvoService->setFailureMessage(outcomes().textOf(ChangeOutcome::Kind::kRefused));

    view()->setBackgroundColor(ui::Color::colorWithRGB255(247, 247, 247));
    m_navigationBar = MyNavigationBar::initWithBgImage();
    m_navigationBar->setTitle(title);
    m_navigationBar->addLeftItemWithStyle(MyNavigationBar::kLeftBack, weak, "back",
                                          action(weak, &GuestFormViewController::back));

    const double y = ui::SystemLook::belowStatusBar(58);
    m_table_view = std::make_shared<ui::TableView>(ui::Rect{10, y, kRowWidth, 88});
    m_table_view->setBackgroundColor(ui::Color::colorWithRGB255(242, 242, 242));
    m_table_view->setScrollEnabled(false);
    m_table_view->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    m_table_view->setDataSource(std::weak_ptr<ui::TableViewDataSource>(me));
    m_table_view->setDelegate(std::weak_ptr<ui::TableViewDelegate>(me));

    // Made once here and not per cell, so a rebuilt cell shows the same field with its typed text.
    m_textField0 = std::make_shared<ui::TextField>(ui::Rect{10, 0, 280, 44});
    m_textField1 = std::make_shared<ui::TextField>(ui::Rect{10, 0, 280, 44});
    for (const auto& field : {m_textField0, m_textField1})
        field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
}

void GuestFormViewController::finishForm() {
    view()->addSubview(m_navigationBar);
    view()->addSubview(m_table_view);
}

void GuestFormViewController::back() {
    stackMoves::pop(*this);
}

int GuestFormViewController::numberOfRowsInSection(ui::TableView&, int) {
    return 2;
}

std::optional<double> GuestFormViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                       const ui::IndexPath& indexPath) {
    return indexPath.row == 0 ? m_firstRowHeight : 45.0;
}

std::shared_ptr<ui::TableViewCell>
GuestFormViewController::cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "");
    const bool first = indexPath.row == 0;
    // The height repeats heightForRowAtIndexPath: row 0 takes m_firstRowHeight, row 1 takes 45.
    // The image goes in first so that the field lies over it.
    auto background =
        std::make_shared<ui::ImageView>(ui::Rect{0, 0, kRowWidth, first ? m_firstRowHeight : 45.0});
    background->setImage(ui::Image::imageNamed(first ? "cell_top.png" : "cell_bottom.png"));
    cell->contentView().addSubview(background);
    cell->contentView().addSubview(first ? m_textField0 : m_textField1);
    return cell;
}

bool GuestFormViewController::textFieldShouldReturn(ui::TextField& textField) {
    textField.resignFirstResponder();
    return true;
}

void GuestFormViewController::serviceStarted(int) {
    loadingAnimation::startLoadingAnimation(*view());
}

// Only a failed read of the guests is followed up here, as unanswered; the outcome of a change is
// handled in serviceChangeEnded.
void GuestFormViewController::serviceFailed(int handle, const std::optional<core::Error>&) {
    loadingAnimation::stopLoadingAnimation(*view());
    if (handle == ServiceBase::kMyLirvoServiceHandle &&
        m_myLirvoService->myLirvoServiceState() == MyLirvoService::kUserGetCommonGuest)
        readAgainEnded(false);
}

// A finished read is not yet a good one: the verdict decides whether it counts as answered.
void GuestFormViewController::serviceFinished(int handle) {
    loadingAnimation::stopLoadingAnimation(*view());
    if (handle == ServiceBase::kMyLirvoServiceHandle &&
        m_myLirvoService->myLirvoServiceState() == MyLirvoService::kUserGetCommonGuest)
        readAgainEnded(m_myLirvoService->readVerdict().isAnswered());
}

void GuestFormViewController::readGuestsAgain() {
    const MyLirvoObject::Snapshot user = MyLirvoObject::sharedMyLirvoObject()->snapshot();
    // Raised before the request, so that even an answer arriving during the call is taken as this
    // read's.
    m_readingAgain = true;
    m_myLirvoService->userGetCommonGuest(
        core::Value::dictionary({{"userid", core::Value(user.userid)}, {"key", core::Value(user.key)}}));
}

void GuestFormViewController::readAgainEnded(bool answered) {
    // Clears the flag while testing it, so each read is handled once and an end without a pending
    // read does nothing.
    if (!std::exchange(m_readingAgain, false))
        return;
    const ChangeOutcomeTable& table = outcomes();
    // Guests given without their ids cannot show whether the change was made either.
    if (!answered || !m_myLirvoService->guestsReadWhole()) {
        // Still unknown: said, and the next press asks before the change goes out again; what it
        // then finds may be this press's doing.
        listedNoLongerWhole();
        // Filed under the key that was sent, not under what the fields give now.
        uncertainOf(m_sentKey).happened(table.textOf(ChangeOutcome::Kind::kUnknown));
        return;
    }
    // The read shows whether the change is there: nothing is uncertain any more.
    uncertainOf(m_sentKey).settled();
    const core::Value& guests = m_myLirvoService->userGetCommonGuestArray();
    // The guests are handed on even when the change turns out not to be there.
    handOnGuests(guests);
    const GuestReadAgain::Found found = changeFound(guests);
    const std::string text = GuestReadAgain::textFor(table, found);
    // There (made now or before): as after done, its alert's "确定" closing the form.
    if (found != GuestReadAgain::Found::kNotThere)
        showDone(text);
    else if (!text.empty())
        checkAlert(text.c_str());
}

void GuestFormViewController::showDone(const std::string& text) {
    auto alert =
        ui::AlertView::create(std::string("提示"), text,
                              std::weak_ptr<ui::AlertViewDelegate>(
                                  std::static_pointer_cast<GuestFormViewController>(shared_from_this())),
                              std::string("确定"));
    // The tag tells this alert from others that also answer to the form, so only its button closes
    // the form.
    alert->setTag(kDoneAlertTag);
    alert->show();
}

void GuestFormViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
    // The record's question comes first. A yes runs submit again, and the return keeps that press
    // from also being taken as the done alert's.
    if (uncertainOf(m_askedKey).answered(alert, buttonIndex)) {
        submit();
        return;
    }
    if (alert.tag() == kDoneAlertTag)
        closeAfterDone();
}

void GuestFormViewController::serviceChangeEnded(int handle, const ChangeOutcome& outcome) {
    loadingAnimation::stopLoadingAnimation(*view());
    // An outcome of another service or another call only stops the animation; the record and the
    // alerts stay untouched.
    if (handle != ServiceBase::kMyLirvoServiceHandle || static_cast<unsigned>(outcome.call) != call())
        return;
    uncertainOf(m_sentKey).outcomeTold();
    const ChangeOutcomeTable& table = outcomes();
    const std::string text = table.textFor(outcome);
    switch (table.row(outcome.kind).then) {
    case OutcomeStep::kCloses:
        showDone(text);
        break;
    case OutcomeStep::kReadsAgain:
        // The service may have made the change all the same: the form reads the
        // guests and says what it found before the user can send it a second
        // time (an add would then answer that the guest exists).
        readGuestsAgain();
        break;
    default:
        // Steps other than closing and reading again end here with the form left open; an empty
        // text shows no alert.
        if (!text.empty())
            checkAlert(text.c_str());
        break;
    }
}

} // namespace lirvo
