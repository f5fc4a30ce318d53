/*
 * Runs the form that secures a booking with a card saved earlier. The factory closure fills a new
 * controller with the order, the saved cards, the rule text and the record of a doubtful booking;
 * viewDidLoad then builds the table and wires the order service. Table rows are built on first
 * request and double as the input store, since submitting reads the bank label and the digits
 * field back from them. A submission passes the doubtful-booking gate, then the bank and digits
 * checks, and goes out merged with the order; the service callbacks drive the loading animation
 * and hand the outcome on.
 */
#include "hotel/AssureForm2ViewController.h"

#include "core/ValueText.h"
#include "hotel/BookingGuarantee.h"
#include "hotel/DateStyleViewCell.h"
#include "hotel/GuaranteeFormParts.h"
#include "service/OrderDetailService.h"
#include "shell/AppNavigationController.h"
#include "shell/ControlActions.h"
#include "shell/CustomUITextField.h"
#include "shell/HotlineSheet.h"
#include "shell/LoadingAnimation.h"
#include "shell/MyNavigationBar.h"
#include "shell/ScreenFactory.h"
#include "shell/StackMoves.h"
#include "shell/WindowEditing.h"
#include "ui/Application.h"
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

// Indexed by CardRow for the three fixed rows. The rule row has no entry, because its height
// depends on the text.
constexpr double kRowHeights[] = {44, 43, 44};
constexpr double kForm2RuleWidth = 290;  // points
constexpr double kForm2RuleLimit = 2000; // points
constexpr double kForm2RuleMargin = 20;  // points below the rule text

// These values are table row numbers as well as indexes into kRowHeights and m_rows, so a new row
// has to be added in all of these places, in numberOfRowsInSection and in the clamp of
// cellForRowAtIndexPath.
enum CardRow { kCardBankRow = 0, kLastFourRow, kOtherCardRow, kRuleRow };

// Makes a view transparent but leaves it in the cell, so each row can start from the same full
// cell and blank out what it does not use.
void hideView(ui::View& view) {
    view.setAlpha(0);
}

} // namespace

std::shared_ptr<AssureForm2ViewController> AssureForm2ViewController::create() {
    return std::make_shared<AssureForm2ViewController>();
}

void AssureForm2ViewController::registerScreen() {
    // Values are matched by name, except the doubtful-booking record, which the last branch
    // recognises by its type. An entry that fits no branch is ignored.
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues& values) {
        auto form = create();
        for (const ScreenValues::Entry& entry : values.entries()) {
            if (entry.name == "orderDic") {
                form->setOrderDic(entry.value);
            } else if (entry.name == "guaranteeContent" && !entry.value.isNull()) {
                // A null rule never gets here, so the optional stays unset and ruleHeight gives 0.
                form->setGuaranteeContent(entry.value.stringValue());
            } else if (entry.name == "userCardsArray") {
                // The pointer form of any_cast yields null on a different type instead of
                // throwing; the form then keeps the empty list it was constructed with.
                if (auto* cards = std::any_cast<SharedItemList<UserCardsItem>>(&entry.object))
                    form->setUserCardsArray(*cards);
            } else if (auto* record = std::any_cast<std::shared_ptr<UncertainChange>>(&entry.object)) {
                form->setUncertainBooking(*record);
            }
        }
        return std::static_pointer_cast<ui::ViewController>(form);
    });
}

AssureForm2ViewController::AssureForm2ViewController() = default;

AssureForm2ViewController::~AssureForm2ViewController() {
    m_keyboardObserver.reset();
    if (m_tableView) {
        m_tableView->setDataSource({});
        m_tableView->setDelegate({});
    }
}

std::shared_ptr<AssureForm2ViewController> AssureForm2ViewController::self() {
    // shared_from_this needs a living shared_ptr owner, so this works neither in the constructor
    // nor in the destructor. That is why the delegates are connected in viewDidLoad.
    return std::static_pointer_cast<AssureForm2ViewController>(shared_from_this());
}

void AssureForm2ViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    std::shared_ptr<AssureForm2ViewController> me = self();
    std::weak_ptr<AssureForm2ViewController> weak = me;
    // Handlers are bound to a weak pointer: the controller owns the table, the bar and the
    // recognizer, and a strong pointer held by them would keep it alive in a cycle.
    auto action = controlActions::boundTo(weak);
    const ui::Rect bounds = view()->bounds();
    // Kept in a member because doneButtonPressed works out the table's top edge from it again.
    m_top = ui::SystemLook::statusBarInset();

    // 1. Background, the tap that ends editing, the order service.
    view()->setBackgroundColor(ui::Color::colorWithRGB255(242, 242, 242));
    m_tap = std::make_shared<ui::TapGestureRecognizer>();
    // The recognizer only gets its target here. It is attached when a field begins editing and
    // detached by tapClicked or the return key.
    m_tap->addTarget(weak,
                     "tapClicked:", controlActions::boundTo(weak)(&AssureForm2ViewController::tapClicked));
    m_orderDetailService = std::make_shared<OrderDetailService>();
    m_orderDetailService->setDelegate(
        std::weak_ptr<ServiceDelegate>(std::static_pointer_cast<ServiceDelegate>(me)));

    // 2. The top bar.
    m_navigationBar =
        GuaranteeFormParts::addTopBar(*view(), MyNavigationBar::initWithBgImage("nav_bar_bg"), "担保", weak,
                                      action(&AssureForm2ViewController::navLeftItemClicked),
                                      action(&AssureForm2ViewController::navRightItemClicked));

    // 3. The form table.
    m_tableView = std::make_shared<ui::TableView>(
        ui::Rect{10, 54 + m_top, bounds.size.width - 20, bounds.size.height - 104 - m_top});
    m_tableView->setBackgroundColor(ui::Color::clearColor());
    m_tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    m_tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(me));
    m_tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(me));
    view()->addSubview(m_tableView);

    // 4. The total and the submit button.
    GuaranteeFormParts::addBottomBar(*view(), m_orderDic, weak,
                                     action(&AssureForm2ViewController::orderButtonClicked));
}

double AssureForm2ViewController::ruleHeight() const {
    // A missing or empty rule skips the measuring, which leaves a rule row of 0 + 20 = 20 points.
    if (!m_guaranteeContent || m_guaranteeContent->empty())
        return 0;
    return ui::TextMetrics::sizeOfText(*m_guaranteeContent, ui::Font::fontWithName("Helvetica", 14),
                                       {kForm2RuleWidth, kForm2RuleLimit}, ui::LineBreakMode::WordWrap)
        .height;
}

int AssureForm2ViewController::numberOfRowsInSection(ui::TableView&, int) {
    return 4;
}

std::optional<double> AssureForm2ViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                         const ui::IndexPath& indexPath) {
    // The range test also guards the array index. Any other row gets the text height plus the
    // margin: a rule measuring 34 points makes a row of 54.
    if (indexPath.row >= kCardBankRow && indexPath.row < kRuleRow)
        return kRowHeights[indexPath.row];
    return ruleHeight() + kForm2RuleMargin;
}

std::shared_ptr<ui::TableViewCell>
AssureForm2ViewController::cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    // Keeps the index inside the four slots of m_rows; a row of 7 would be served as 3, the rule
    // row.
    const int row = std::clamp(indexPath.row, 0, 3);
    auto& cell = m_rows[static_cast<std::size_t>(row)];
    if (!cell)
        cell = makeRow(row);
    // Written on each request, not only when the row is made, so the label follows
    // m_bankDictionary. orderButtonClicked takes an empty label to mean that no bank was picked.
    if (row == kCardBankRow)
        m_bankCell->valueLabel().setText(core::textOrEmpty(m_bankDictionary["name"]));
    return cell;
}

// Builds one row from a common cell, hiding the parts it does not need. The bank and digits rows
// are also stored in m_bankCell and m_cardLastNub, which point to the same cells as m_rows; both
// stay null until their row is first requested.
std::shared_ptr<ui::TableViewCell> AssureForm2ViewController::makeRow(int row) {
    auto cell = DateStyleViewCell::create(std::string());
    cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const double width = m_tableView->frame().size.width;
    CustomUITextField& field = cell->valueTextField();
    hideView(cell->messageView());
    hideView(cell->saveTextView());
    switch (row) {
    case kCardBankRow:
        cell->titleLabel().setText("所属银行");
        cell->bgView().setImage(ui::Image::imageNamed("cell_top.png"));
        cell->bgView().setFrame({0, 0, width, kRowHeights[kCardBankRow]});
        hideView(field);
        m_bankCell = cell;
        break;
    case kLastFourRow:
        cell->titleLabel().setText("信用卡卡号");
        cell->bgView().setImage(ui::Image::imageNamed("cell_middle.png"));
        cell->bgView().setFrame({0, 0, width, kRowHeights[kLastFourRow]});
        field.setTag(kNumberPadTag);
        field.setPlaceholder("后四位");
        field.setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
        field.setKeyboardType(ui::KeyboardType::NumberPad);
        field.setDelegate(
            std::weak_ptr<ui::TextFieldDelegate>(std::static_pointer_cast<ui::TextFieldDelegate>(self())));
        hideView(cell->valueLabel());
        hideView(cell->arrowView());
        m_cardLastNub = cell;
        break;
    case kOtherCardRow:
        cell->titleLabel().setText(kOtherCardTitle);
        cell->bgView().setImage(ui::Image::imageNamed("cell_bottom.png"));
        cell->bgView().setFrame({0, 0, width, kRowHeights[kOtherCardRow]});
        hideView(cell->valueLabel());
        hideView(field);
        break;
    default: {
        cell->setBackgroundColor(ui::Color::clearColor());
        hideView(cell->arrowView());
        hideView(cell->titleLabel());
        hideView(cell->valueLabel());
        hideView(field);
        // Width and font repeat those used in ruleHeight, so change them together. Text and height
        // are read once, as the row is cached: the rule has to be set before this row is first
        // drawn.
        auto rule = std::make_shared<ui::Label>(ui::Rect{5, 5, kForm2RuleWidth, ruleHeight()});
        rule->setFont(ui::Font::fontWithName("Helvetica", 14));
        rule->setBackgroundColor(ui::Color::clearColor());
        rule->setTextColor(ui::Color::colorWithRGB255(81, 81, 81));
        rule->setNumberOfLines(0);
        rule->setLineBreakMode(ui::LineBreakMode::CharacterWrap);
        rule->setText(m_guaranteeContent.value_or(std::string()));
        cell->contentView().addSubview(rule);
        break;
    }
    }
    return cell;
}

void AssureForm2ViewController::didSelectRowAtIndexPath(ui::TableView& tableView,
                                                        const ui::IndexPath& indexPath) {
    // Clears the selection at once. Only the bank row and the other-card row lead anywhere; taps
    // on the digits and rule rows end here.
    tableView.deselectRowAtIndexPath(indexPath, false);
    if (indexPath.row == kCardBankRow)
        openBankPicker();
    else if (indexPath.row == kOtherCardRow)
        openNewCardForm();
}

void AssureForm2ViewController::openBankPicker() {
    // A new picker every time, cut down to the banks of the saved cards.
    auto picker = ScreenFactory::shared().create(
        "BankViewController",
        ScreenValues()
            .setObject("delegate", std::weak_ptr<BankViewControllerDelegate>(self()),
                       "<AssureForm2ViewController>")
            .setObject("barkArrays", m_userCardsArray,
                       "<" + std::to_string(m_userCardsArray ? m_userCardsArray->size() : 0) + " cards>"));
    stackMoves::push(*this, picker);
}

void AssureForm2ViewController::openNewCardForm() {
    // The rule text is not handed on.
    auto form = ScreenFactory::shared().create(
        "AssureForm1ViewController",
        ScreenValues()
            .set("orderDic", m_orderDic)
            .setObject(BookingOutcomes::kValueKey, m_uncertainBooking, "<UncertainChange>"));
    // The counter goes up before the push, and only if the stack is an AppNavigationController;
    // with any other the cast gives null and the form is pushed without counting.
    if (auto* stack = dynamic_cast<AppNavigationController*>(navigationController()))
        stack->addNavCount(4);
    stackMoves::push(*this, form);
}

void AssureForm2ViewController::bankViewController(BankViewController&, const core::Value& result) {
    // The whole result is kept, because the row shows its "name" while the booking sends its
    // "code".
    m_bankDictionary = result;
    if (m_bankCell)
        m_bankCell->valueLabel().setText(core::textOrEmpty(m_bankDictionary["name"]));
    m_tableView->reloadData();
}

// Checks run in a fixed order, doubtful-booking gate, bank, digits, and the first that fails ends
// the attempt with nothing sent. The gate receives this form as alert delegate, so the answer
// comes back through alertViewClickedButtonAtIndex.
void AssureForm2ViewController::orderButtonClicked() {
    if (!m_uncertainBooking->allowsSending(std::weak_ptr<ui::AlertViewDelegate>(self())))
        return;
    // Built afresh for each attempt, so a failed one leaves nothing behind. With bank code "B1"
    // and digits "1234" it ends up as bank = "B1", last_four = "1234".
    core::Value card = core::Value::dictionary();
    if (!m_bankCell || m_bankCell->valueLabel().text().empty())
        return GuaranteeFormParts::alert("请选择银行");
    card.set("bank", core::Value(core::textOrEmpty(m_bankDictionary["code"])));
    // A digits row that was never drawn counts as an empty field and gives the same alert.
    const std::string lastFour = m_cardLastNub ? m_cardLastNub->valueTextField().text() : std::string();
    if (lastFour.empty())
        return GuaranteeFormParts::alert("请填写银行后四位");
    card.set("last_four", core::Value(lastFour)); // as typed: the service checks it
    GuaranteeFormParts::sendBooking(*m_orderDetailService, GuaranteeFormParts::merged(card, m_orderDic),
                                    *m_uncertainBooking, self());
}

void AssureForm2ViewController::serviceStarted(int) {
    loadingAnimation::startLoadingAnimation(*view());
}

void AssureForm2ViewController::serviceFinished(int) {
    loadingAnimation::stopLoadingAnimation(*view());
}

void AssureForm2ViewController::serviceFailed(int) {
    loadingAnimation::stopLoadingAnimation(*view());
}

void AssureForm2ViewController::serviceChangeEnded(int handle, const ChangeOutcome& outcome) {
    // Stopped before the outcome is handed on, since the animation belongs to this form's view.
    loadingAnimation::stopLoadingAnimation(*view());
    GuaranteeFormParts::bookingEnded(*this, handle, outcome, m_orderDetailService, *m_uncertainBooking);
}

void AssureForm2ViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
    // A positive answer runs the full submission again, gate and field checks included, so it uses
    // what the fields hold now.
    if (m_uncertainBooking->answered(alert, buttonIndex))
        orderButtonClicked();
}

void AssureForm2ViewController::navLeftItemClicked() {
    stackMoves::popTop(*this);
}

void AssureForm2ViewController::navRightItemClicked() {
    HotlineSheet::show(*this, std::weak_ptr<ui::ActionSheetDelegate>(self()));
}

void AssureForm2ViewController::actionSheetDidDismissWithButtonIndex(ui::ActionSheet& sheet,
                                                                     int buttonIndex) {
    HotlineSheet::answered(sheet, buttonIndex, GuaranteeFormParts::hotlineAddress());
}

void AssureForm2ViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    std::weak_ptr<AssureForm2ViewController> weak = self();
    // The observer is held only while the form is showing; otherwise a keyboard opened on a screen
    // pushed above would still call keyboardwillshow here.
    m_keyboardObserver = GuaranteeFormParts::observeKeyboard(
        controlActions::boundTo(weak)(&AssureForm2ViewController::keyboardwillshow));
    // Starts each appearance with no digits being edited and the tap detached. On the first one
    // the digits row may not exist yet, which tapClicked allows for.
    tapClicked();
}

void AssureForm2ViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    m_keyboardObserver.reset();
}

void AssureForm2ViewController::putDoneKey(ui::TextField& field) {
    std::weak_ptr<AssureForm2ViewController> weak = self();
    GuaranteeFormParts::putDoneKey(
        field, weak, controlActions::boundTo(weak)(&AssureForm2ViewController::doneButtonPressed));
}

void AssureForm2ViewController::keyboardwillshow() {
    // With no field being edited the notification is ignored.
    if (auto responder = GuaranteeFormParts::editedField(*this))
        putDoneKey(*responder);
}

void AssureForm2ViewController::textFieldDidBeginEditing(ui::TextField& field) {
    putDoneKey(field);
    GuaranteeFormParts::attachTap(*this, m_tap);
}

void AssureForm2ViewController::textFieldDidEndEditing(ui::TextField& field) {
    putDoneKey(field);
    GuaranteeFormParts::fieldEnded(field);
}

bool AssureForm2ViewController::textFieldShouldReturn(ui::TextField& field) {
    field.resignFirstResponder();
    GuaranteeFormParts::detachTap(*this, m_tap);
    return true;
}

void AssureForm2ViewController::tapClicked() {
    if (m_cardLastNub)
        m_cardLastNub->valueTextField().resignFirstResponder();
    GuaranteeFormParts::detachTap(*this, m_tap);
}

void AssureForm2ViewController::doneButtonPressed() {
    if (m_tableView) {
        ui::Rect frame = m_tableView->frame();
        // The same top edge viewDidLoad uses: with a status bar inset of 20 it is 74. Only the y
        // position is set; x and size stay as they are.
        frame.origin.y = 54 + m_top;
        // The closure holds its own pointer to the table and a copy of the frame, so it does not
        // need the controller to be alive.
        auto table = m_tableView;
        ui::ViewAnimation::animate(kMoveSeconds, [table, frame] { table->setFrame(frame); });
    }
    // Ends editing for the whole window, whereas tapClicked only releases the digits field. There
    // may be no key window, hence the test.
    if (auto window = ui::Application::shared().keyWindow())
        window->endEditing(true);
}

} // namespace lirvo
