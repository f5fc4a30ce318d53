/*
 * Collects a credit card as guarantee for a hotel booking and sends it with the order. Table rows
 * are built once and kept, so the cells themselves hold what is typed, while the bank and the
 * expiry come back from their pickers through delegate calls and are stored in members. The submit
 * button reads these in turn, stops at the first empty entry, and otherwise hands the merged
 * values to the order service, which answers through the service callbacks. An uncertain earlier
 * booking can hold the submission back until its alert is answered.
 */
#include "hotel/AssureForm1ViewController.h"

#include "core/ValueText.h"
#include "hotel/BankViewController.h"
#include "hotel/BookingGuarantee.h"
#include "hotel/DateStyleViewCell.h"
#include "hotel/ExpiryDateView.h"
#include "hotel/GuaranteeFormParts.h"
#include "service/MyLirvoObject.h"
#include "service/OrderDetailService.h"
#include "shell/ControlActions.h"
#include "shell/CustomUITextField.h"
#include "shell/HotlineSheet.h"
#include "shell/LoadingAnimation.h"
#include "shell/MyNavigationBar.h"
#include "shell/ScreenFactory.h"
#include "shell/StackMoves.h"
#include "shell/ToggleSwitch.h"
#include "shell/WindowEditing.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Keyboard.h"
#include "ui/Label.h"
#include "ui/SystemLook.h"
#include "ui/TableView.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/TextMetrics.h"
#include "ui/ViewAnimation.h"
#include "ui/Window.h"

#include <algorithm>

namespace lirvo {

namespace {

constexpr double kRuleWidth = 290;     // points
constexpr double kRuleLimit = 2000;    // points
constexpr double kRuleMargin = 25;     // points below the rule text
constexpr double kRuleBackground = 30; // points added to the text for its background
constexpr double kKeepRowHeight = 68;
constexpr double kTopRowHeight = 44;
constexpr double kRowHeight = 43;
// These two are absolute positions, not offsets. With a status bar inset of 20 the table rests at
// 54 + 20 = 74, so editing the identity field lifts it by 118 points and the name field by 162.
constexpr double kIdentityRaise = -44; // table y while the identity field is edited
constexpr double kNameRaise = -88;     // table y while the name field is edited

// The values serve as table row, index into the titles and slot in m_rows. The rule row has no
// name here, because its table row depends on the login while its slot is always 7.
enum Row { kBankRow = 0, kDateRow, kNumberRow, kCvv2Row, kIdentityRow, kNameRow, kKeepRow };

void hide(ui::View& view) {
    view.setAlpha(0);
}

} // namespace

std::shared_ptr<AssureForm1ViewController> AssureForm1ViewController::create() {
    return std::make_shared<AssureForm1ViewController>();
}

void AssureForm1ViewController::registerScreen() {
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues& values) {
        auto form = create();
        // The order and the rule text are matched by name, the uncertain-booking record by its C++
        // type, whatever its name: any_cast on a pointer gives null for another type. A null
        // guaranteeContent is passed over, so the content stays unset and the rule row has no text
        // height.
        for (const ScreenValues::Entry& entry : values.entries()) {
            if (entry.name == "orderDic")
                form->setOrderDic(entry.value);
            else if (entry.name == "guaranteeContent" && !entry.value.isNull())
                form->setGuaranteeContent(entry.value.stringValue());
            else if (auto* record = std::any_cast<std::shared_ptr<UncertainChange>>(&entry.object))
                form->setUncertainBooking(*record);
        }
        return std::static_pointer_cast<ui::ViewController>(form);
    });
}

AssureForm1ViewController::AssureForm1ViewController() = default;

// The table can outlive the form, because a running moveTable animation holds its own reference to
// it, so its links back are cleared here.
AssureForm1ViewController::~AssureForm1ViewController() {
    m_keyboardObserver.reset();
    if (m_tableView) {
        m_tableView->setDataSource({});
        m_tableView->setDelegate({});
    }
}

// Needs a shared_ptr that already owns the form, so it can't be used in the constructor; the
// wiring is done in viewDidLoad instead.
std::shared_ptr<AssureForm1ViewController> AssureForm1ViewController::self() {
    return std::static_pointer_cast<AssureForm1ViewController>(shared_from_this());
}

bool AssureForm1ViewController::signedIn() const {
    return MyLirvoObject::sharedMyLirvoObject()->loginBool();
}

// The login is asked afresh at each call. Signed out, the keep-card row drops out and the rule row
// takes its place: 7 rows with the rule at 6, against 8 rows with the rule at 7.
int AssureForm1ViewController::rowCount() const {
    return signedIn() ? 8 : 7;
}

// ===================================================================
// Building the screen

void AssureForm1ViewController::viewDidLoad() {
    // m_orderDic has to be filled by now, because the bottom bar takes its total from it below.
    ui::ViewController::viewDidLoad();
    std::shared_ptr<AssureForm1ViewController> me = self();
    // The form holds the table, the tap and the service, so they get weak pointers back; strong
    // ones would make a cycle that keeps the form alive.
    std::weak_ptr<AssureForm1ViewController> weak = me;
    auto action = controlActions::boundTo(weak);
    const ui::Rect bounds = view()->bounds();
    const double width = bounds.size.width;
    const double height = bounds.size.height;
    // Set before the table is laid out and read again whenever the table returns to rest. With a
    // height of 568 and an inset of 20, the table runs from 74 to 518 and leaves 50 points for the
    // bottom bar.
    m_top = ui::SystemLook::statusBarInset();

    // 1. Background.
    view()->setBackgroundColor(ui::Color::colorWithRGB255(242, 242, 242));
    view()->addSubview(std::make_shared<ui::View>());

    // 2. The tap that ends editing (attached only while a field is edited) and the order service.
    m_tap = std::make_shared<ui::TapGestureRecognizer>();
    m_tap->addTarget(weak,
                     "tapClicked:", controlActions::boundTo(weak)(&AssureForm1ViewController::tapClicked));
    m_orderDetailService = std::make_shared<OrderDetailService>();
    m_orderDetailService->setDelegate(
        std::weak_ptr<ServiceDelegate>(std::static_pointer_cast<ServiceDelegate>(me)));

    // 3. The form table.
    m_tableView = std::make_shared<ui::TableView>(ui::Rect{10, 54 + m_top, width - 20, height - 104 - m_top});
    m_tableView->setShowsVerticalScrollIndicator(false);
    m_tableView->setShowsHorizontalScrollIndicator(false);
    m_tableView->setBackgroundColor(ui::Color::clearColor());
    m_tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    m_tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(me));
    m_tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(me));
    view()->addSubview(m_tableView);

    // 4. The top bar.
    m_navigationBar = GuaranteeFormParts::addTopBar(*view(), MyNavigationBar::initWithBgImage(), "担保", weak,
                                                    action(&AssureForm1ViewController::navLeftItemClicked),
                                                    action(&AssureForm1ViewController::navRightItemClicked));

    // 5 and 6. The total and the submit button.
    m_garanteePrice = GuaranteeFormParts::addBottomBar(
        *view(), m_orderDic, weak, action(&AssureForm1ViewController::orderButtonClicked));
}

// Measures the rule as wrapped in a column 290 points wide and at most 2000 high. Without a rule
// the result is 0, and the row keeps just its 25 point margin.
double AssureForm1ViewController::ruleHeight() const {
    if (!m_guaranteeContent || m_guaranteeContent->empty())
        return 0;
    return ui::TextMetrics::sizeOfText(*m_guaranteeContent, ui::Font::fontWithName("Helvetica", 12),
                                       {kRuleWidth, kRuleLimit}, ui::LineBreakMode::WordWrap)
        .height;
}

// ===================================================================
// The table

int AssureForm1ViewController::numberOfRowsInSection(ui::TableView&, int) {
    return rowCount();
}

std::optional<double> AssureForm1ViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                         const ui::IndexPath& indexPath) {
    const int row = indexPath.row;
    if (row == kBankRow)
        return kTopRowHeight;
    // Tested before the keep-card row: signed out, row 6 is both the last row and kKeepRow, and
    // must get the rule's height. A rule 60 points high gives 60 + 25 = 85.
    if (row == rowCount() - 1)
        return ruleHeight() + kRuleMargin;
    if (row == kKeepRow)
        return kKeepRowHeight;
    return kRowHeight;
}

std::shared_ptr<ui::TableViewCell>
AssureForm1ViewController::cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    // The rule row is the last one, 6 or 7 by the login: it is made for the place it has now.
    const int row = indexPath.row == rowCount() - 1 ? 7 : std::clamp(indexPath.row, 0, 6);
    // A row is built when first asked for and returned again on later reloads. That keeps typed
    // text in its field and lets members such as m_cardNumberCell go on pointing to the cell in
    // the table.
    auto& cell = m_rows[static_cast<std::size_t>(row)];
    if (!cell)
        cell = makeRow(row);
    return cell;
}

// Makes the cell for a slot, not for a table row: 0 to 6 follow the Row names and 7 is the rule.
// One cell type serves them all, with the parts a slot doesn't use hidden. Cells for input are
// also stored in members, which is how the submission finds them.
std::shared_ptr<DateStyleViewCell> AssureForm1ViewController::makeRow(int row) {
    static const char* const kTitles[] = {"所属银行",   "信用卡有效期", "信用卡卡号",    "CVV2码",
                                          "身份证号码", "姓名",         "保持信用卡信息"};
    auto cell = DateStyleViewCell::create(kCellIdentifier);
    cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const double width = m_tableView->frame().size.width;
    std::weak_ptr<ui::TextFieldDelegate> asFieldDelegate =
        std::static_pointer_cast<ui::TextFieldDelegate>(self());
    CustomUITextField& field = cell->valueTextField();

    // Has to return before the titles are read, since kTitles has entries for 0 to 6 only.
    if (row == 7) {
        // The plan's guarantee rule in small print.
        cell->setBackgroundColor(ui::Color::clearColor());
        const double text = ruleHeight();
        cell->messageView().setText(m_guaranteeContent.value_or(std::string()));
        ui::Rect frame = cell->messageView().frame();
        frame.size.height = text;
        cell->messageView().setFrame(frame);
        cell->bgView().setFrame({0, 0, width, text + kRuleBackground});
        hide(cell->titleLabel());
        hide(cell->valueLabel());
        hide(field);
        hide(cell->arrowView());
        return cell;
    }

    cell->titleLabel().setText(kTitles[row]);
    const char* background = row == kBankRow   ? "cell_top.png"
                             : row == kKeepRow ? "cell_style2.png"
                                               : "cell_middle.png";
    const double height = row == kBankRow ? kTopRowHeight : row == kKeepRow ? kKeepRowHeight : kRowHeight;
    cell->bgView().setImage(ui::Image::imageNamed(background));
    cell->bgView().setFrame({0, 0, width, height});
    hide(cell->messageView());
    if (row != kKeepRow)
        hide(cell->saveTextView());

    switch (row) {
    case kBankRow:
    case kDateRow:
        hide(field);
        (row == kBankRow ? m_bankCell : m_cardDateCell) = cell;
        break;
    case kNumberRow:
    case kCvv2Row:
        field.setTag(kNumberPadTag);
        field.setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
        field.setKeyboardType(ui::KeyboardType::NumberPad);
        if (row == kCvv2Row)
            field.setPlaceholder("位于信用卡签名区后三位数");
        (row == kNumberRow ? m_cardNumberCell : m_cardCvv2Cell) = cell;
        break;
    case kIdentityRow:
        field.setKeyboardType(ui::KeyboardType::NumbersAndPunctuation);
        field.setClearButtonMode(ui::TextFieldViewMode::Never);
        m_identityCell = cell;
        break;
    case kNameRow:
        field.setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
        m_nameCell = cell;
        break;
    default: { // the keep-card row
        cell->saveTextView().setText(kKeepCardText);
        hide(cell->valueLabel());
        hide(field);
        hide(cell->arrowView());
        std::weak_ptr<AssureForm1ViewController> weak = self();
        m_mySwitch =
            ToggleSwitch::create({240, 25, 50, 30}, weak,
                                 controlActions::boundTo(weak)(&AssureForm1ViewController::switchChanged));
        m_mySwitch->setThumbBorderColor(ui::Color::grayColor());
        m_mySwitch->setContrastColor(ui::Color::whiteColor());
        m_mySwitch->setOnTintColor(ui::Color::greenColor());
        // Starts on, so a signed-in user's submission sends ishold "1" unless the switch is turned
        // off.
        m_mySwitch->setOn(true);
        cell->contentView().addSubview(m_mySwitch);
        return cell;
    }
    }
    // True for slots 2 to 5, the typed ones, as the keep-card row has already returned. The
    // delegate set here is what lets the form slide the table and add the Done key for them.
    if (row >= kNumberRow) {
        hide(cell->valueLabel());
        hide(cell->arrowView());
        field.setDelegate(asFieldDelegate);
    }
    // The chosen bank and expiry, when there are any.
    if (row == kBankRow)
        cell->valueLabel().setText(core::textOrEmpty(m_bankDictionary["name"]));
    if (row == kDateRow)
        cell->valueLabel().setText(m_expiryDate);
    return cell;
}

void AssureForm1ViewController::didSelectRowAtIndexPath(ui::TableView& tableView,
                                                        const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, false);
    if (indexPath.row == kBankRow)
        openBankPicker();
    else if (indexPath.row == kDateRow)
        openExpiryPicker();
    else if (indexPath.row == 7 && signedIn())
        stackMoves::push(*this, ScreenFactory::shared().create("SafetyViewController"));
}

// ===================================================================
// The bank and the expiry

void AssureForm1ViewController::openBankPicker() {
    // The picker is made at the first tap and kept for later ones. It gets the form as a weak
    // pointer, since the form holds the picker.
    if (!m_bankViewController) {
        m_bankViewController = ScreenFactory::shared().create(
            "BankViewController",
            ScreenValues().setObject("delegate", std::weak_ptr<BankViewControllerDelegate>(self()),
                                     "<AssureForm1ViewController>"));
    }
    stackMoves::push(*this, m_bankViewController);
    // Marks the bank chosen before (0: none yet).
    if (auto* picker = dynamic_cast<BankViewController*>(m_bankViewController.get()))
        picker->setIndex(m_bankDictionary["index"].intValue());
}

// The label is set directly because makeRow fills it only when the cell is built, and the reload
// hands back the same cell. The whole dictionary is kept: the submission reads its code and
// openBankPicker its index.
void AssureForm1ViewController::bankViewController(BankViewController&, const core::Value& result) {
    m_bankDictionary = result;
    if (m_bankCell)
        m_bankCell->valueLabel().setText(core::textOrEmpty(m_bankDictionary["name"]));
    m_tableView->reloadData();
}

void AssureForm1ViewController::openExpiryPicker() {
    const ui::Rect bounds = view()->bounds();
    const double height = bounds.size.height;
    // Mask and panel are built once and reused. The panel starts with its top at the view's lower
    // edge, out of sight, and the animation places it kPickerRise above that edge.
    if (!m_maskView) {
        std::weak_ptr<AssureForm1ViewController> weak = self();
        m_maskView = std::make_shared<ui::Button>(ui::Rect{0, 0, bounds.size.width, height});
        m_maskView->setBackgroundColor(ui::Color::colorWithRGBA(0, 0, 0, 0.5));
        m_maskView->setAlpha(0);
        m_maskView->setUserInteractionEnabled(true);
        m_maskView->addTarget(
            weak, "closeMaskView:", controlActions::boundTo(weak)(&AssureForm1ViewController::closeMaskView),
            ui::controlEvent::kTouchUpInside);
        view()->addSubview(m_maskView);
        m_expiryDateView = ExpiryDateView::create({0, height, bounds.size.width, kPickerHeight});
        m_expiryDateView->setDelegate(std::weak_ptr<ExpiryDateViewDelegate>(self()));
    }
    m_maskView->addSubview(m_expiryDateView);
    auto mask = m_maskView;
    auto panel = m_expiryDateView;
    ui::ViewAnimation::animate(kPickerSeconds, [mask, panel, height] {
        mask->setAlpha(1);
        ui::Rect frame = panel->frame();
        frame.origin.y = height - kPickerRise;
        panel->setFrame(frame);
    });
}

// Reached from a touch on the mask and from both picker answers. The panel slides back below the
// edge and the mask fades, but both are kept for the next opening.
void AssureForm1ViewController::closeMaskView() {
    if (!m_maskView)
        return;
    const double height = view()->bounds().size.height;
    auto mask = m_maskView;
    auto panel = m_expiryDateView;
    ui::ViewAnimation::animate(kPickerSeconds, [mask, panel, height] {
        mask->setAlpha(0);
        ui::Rect frame = panel->frame();
        frame.origin.y = height;
        panel->setFrame(frame);
    });
}

void AssureForm1ViewController::donePicker(ExpiryDateView&, const std::string& year,
                                           const std::string& month) {
    // Joined with a dash, for example "2027-5"; orderButtonClicked splits it there again.
    m_expiryDate = year + "-" + month;
    closeMaskView();
    if (m_cardDateCell)
        m_cardDateCell->valueLabel().setText(m_expiryDate);
    m_tableView->reloadData();
}

void AssureForm1ViewController::cancelPicker(ExpiryDateView&) {
    closeMaskView();
}

// ===================================================================
// The submission

std::string AssureForm1ViewController::fieldText(const std::shared_ptr<DateStyleViewCell>& cell) {
    // A row that was never built has no cell and reads as empty, so the submission stops with that
    // row's alert instead of using a null pointer.
    return cell ? cell->valueTextField().text() : std::string();
}

std::string AssureForm1ViewController::valueText(const std::shared_ptr<DateStyleViewCell>& cell) {
    return cell ? cell->valueLabel().text() : std::string();
}

// Called by the button, and again when the uncertain-booking alert has been answered in favour.
// Each call reads and checks the form from the start, so no card details have to be stored between
// the two.
void AssureForm1ViewController::orderButtonClicked() {
    // The record may refuse for now. It gets the form as alert delegate, so that the user's answer
    // arrives in alertViewClickedButtonAtIndex.
    if (!m_uncertainBooking->allowsSending(std::weak_ptr<ui::AlertViewDelegate>(self())))
        return;
    // The card keys, in the order they are checked; the first failure alerts and nothing is sent.
    core::Value card = core::Value::dictionary();
    if (valueText(m_bankCell).empty())
        return GuaranteeFormParts::alert("请选择银行");
    card.set("bank", core::Value(core::textOrEmpty(m_bankDictionary["code"])));
    if (valueText(m_cardDateCell).empty())
        return GuaranteeFormParts::alert("信用卡有效期不能为空");
    const std::size_t dash = m_expiryDate.find('-');
    if (dash == std::string::npos)
        return GuaranteeFormParts::alert("请正确填写");
    const std::string year = m_expiryDate.substr(0, dash);
    std::string month = m_expiryDate.substr(dash + 1);
    // Cuts off anything after a second dash; without one, find returns npos and substr keeps the
    // whole text.
    month = month.substr(0, month.find('-'));
    // A one-digit month is padded for sending: "5" becomes "05", while "12" stays as it is.
    if (core::Value(month).intValue() < 10)
        month = "0" + month;
    card.set("YCard", core::Value(year));
    card.set("MCard", core::Value(month));
    const std::string number = fieldText(m_cardNumberCell);
    if (number.empty())
        return GuaranteeFormParts::alert("信用卡号不能为空");
    card.set("numberCard", core::Value(number));
    const std::string cvv2 = fieldText(m_cardCvv2Cell);
    if (cvv2.empty())
        return GuaranteeFormParts::alert("CCV2码不能为空");
    card.set("ccv2", core::Value(cvv2));
    const std::string identity = fieldText(m_identityCell);
    if (identity.empty())
        return GuaranteeFormParts::alert("身份证号码不能为空");
    card.set("guestNmber", core::Value(identity));
    card.set("CFIndex", core::Value("0")); // an identity card
    const std::string holder = fieldText(m_nameCell);
    if (holder.empty())
        return GuaranteeFormParts::alert("持卡人不能为空");
    card.set("guestName", core::Value(holder));
    // "1" takes three things: a login, a switch that has been built, and the switch being on.
    // Signed out, "0" is sent even if the switch was built during an earlier login.
    card.set("ishold", core::Value(signedIn() && m_mySwitch && m_mySwitch->isOn() ? "1" : "0"));

    m_garanteeDic = GuaranteeFormParts::merged(card, m_orderDic);
    GuaranteeFormParts::sendBooking(*m_orderDetailService, m_garanteeDic, *m_uncertainBooking, self());
    // The card is on its way: nothing here keeps a copy of it.
    m_garanteeDic = core::Value();
}

void AssureForm1ViewController::switchChanged() {}

// ===================================================================
// Replies

void AssureForm1ViewController::serviceStarted(int) {
    loadingAnimation::startLoadingAnimation(*view());
}

void AssureForm1ViewController::serviceFinished(int) {
    loadingAnimation::stopLoadingAnimation(*view());
}

void AssureForm1ViewController::serviceFailed(int) {
    loadingAnimation::stopLoadingAnimation(*view());
}

void AssureForm1ViewController::serviceChangeEnded(int handle, const ChangeOutcome& outcome) {
    loadingAnimation::stopLoadingAnimation(*view());
    GuaranteeFormParts::bookingEnded(*this, handle, outcome, m_orderDetailService, *m_uncertainBooking);
}

void AssureForm1ViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
    if (m_uncertainBooking->answered(alert, buttonIndex))
        orderButtonClicked();
}

// ===================================================================
// Leaving and the telephone

void AssureForm1ViewController::navLeftItemClicked() {
    stackMoves::popTop(*this);
}

void AssureForm1ViewController::navRightItemClicked() {
    HotlineSheet::show(*this, std::weak_ptr<ui::ActionSheetDelegate>(self()));
}

void AssureForm1ViewController::actionSheetDidDismissWithButtonIndex(ui::ActionSheet& sheet,
                                                                     int buttonIndex) {
    HotlineSheet::answered(sheet, buttonIndex, GuaranteeFormParts::hotlineAddress());
}

// ===================================================================
// Appearing and the keyboard

void AssureForm1ViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Puts the table at rest and ends editing before the form shows. On the first showing the rows
    // may not be built yet, which tapClicked allows for by skipping null cells.
    tapClicked();
    std::weak_ptr<AssureForm1ViewController> weak = self();
    // Kept only until viewWillDisappear drops it, so a keyboard raised on another screen doesn't
    // reach this form.
    m_keyboardObserver = GuaranteeFormParts::observeKeyboard(
        controlActions::boundTo(weak)(&AssureForm1ViewController::keyboardwillshow));
}

void AssureForm1ViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    m_keyboardObserver.reset();
}

void AssureForm1ViewController::putDoneKey(ui::TextField& field) {
    std::weak_ptr<AssureForm1ViewController> weak = self();
    GuaranteeFormParts::putDoneKey(
        field, weak, controlActions::boundTo(weak)(&AssureForm1ViewController::doneButtonPressed));
}

void AssureForm1ViewController::keyboardwillshow() {
    if (auto responder = GuaranteeFormParts::editedField(*this))
        putDoneKey(*responder);
}

void AssureForm1ViewController::textFieldDidBeginEditing(ui::TextField& field) {
    putDoneKey(field);
    // The two lowest fields are the ones that lift the table. Their cells are null until the rows
    // exist, so that is tested before the addresses are compared.
    if (m_identityCell && &field == &m_identityCell->valueTextField())
        moveTable(kIdentityRaise);
    else if (m_nameCell && &field == &m_nameCell->valueTextField())
        moveTable(kNameRaise);
    GuaranteeFormParts::attachTap(*this, m_tap);
}

void AssureForm1ViewController::textFieldDidEndEditing(ui::TextField& field) {
    putDoneKey(field);
    GuaranteeFormParts::fieldEnded(field);
}

bool AssureForm1ViewController::textFieldShouldReturn(ui::TextField& field) {
    moveTable(54 + m_top);
    field.resignFirstResponder();
    GuaranteeFormParts::detachTap(*this, m_tap);
    return true;
}

// The key's action gets no field, so it ends editing for the whole key window.
void AssureForm1ViewController::doneButtonPressed() {
    moveTable(54 + m_top);
    if (auto window = ui::Application::shared().keyWindow())
        window->endEditing(true);
}

void AssureForm1ViewController::tapClicked() {
    moveTable(54 + m_top);
    for (const auto& cell : {m_cardNumberCell, m_cardCvv2Cell, m_identityCell, m_nameCell})
        if (cell)
            cell->valueTextField().resignFirstResponder();
    GuaranteeFormParts::detachTap(*this, m_tap);
}

// Takes an absolute y for the table's top and leaves its size alone. The early return covers calls
// made before the table exists and avoids an animation when the table is already in place.
void AssureForm1ViewController::moveTable(double y) {
    if (!m_tableView || m_tableView->frame().origin.y == y)
        return;
    ui::Rect frame = m_tableView->frame();
    frame.origin.y = y;
    auto table = m_tableView;
    ui::ViewAnimation::animate(kMoveSeconds, [table, frame] { table->setFrame(frame); });
}

} // namespace lirvo
