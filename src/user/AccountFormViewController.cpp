/*
 * Gives account forms their common page, row table, keyboard handling, alerts and leaving. A
 * derived form calls buildPage and then buildTable with its rows; the table callbacks read those
 * stored rows, and fields() tells the keyboard code which fields to look at. Results of a change
 * go through tellChange, and the answers to its alerts come back through answerChangeAlert, which
 * either sends again, stays or pops the form. Callbacks given to controls, the service and the
 * notification center hold the form weakly, so none of them keeps it alive.
 */
#include "user/AccountFormViewController.h"

#include "core/NotificationCenter.h"
#include "core/Text.h"
#include "service/MyLirvoService.h"
#include "shell/CustomUITextField.h"
#include "shell/LoadingAnimation.h"
#include "shell/MyNavigationBar.h"
#include "shell/StackMoves.h"
#include "shell/UncertainChange.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Keyboard.h"
#include "ui/Label.h"
#include "ui/SystemLook.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/TextField.h"

namespace lirvo {

namespace {

constexpr double kPageTop = 58;            // points below the top of the screen, before the status bar
constexpr double kTableX = 10;             // points
constexpr double kTableWidth = 300;        // points
constexpr double kLabelX = 10;             // points
constexpr double kLabelWidth = 70;         // points
constexpr double kFieldFontSize = 15;      // points
constexpr double kFieldTextWhite = 0.6;    // grey level of the typed text
constexpr double kLabelTextWhite = 0.2;    // grey level of the row labels
constexpr double kSystemWithDidShow = 3.2; // from this version the keyboard says when it has shown

} // namespace

AccountFormViewController::AccountFormViewController() = default;

AccountFormViewController::~AccountFormViewController() {
    // The service is created in buildPage, so a form that goes away before its page was built has
    // none to detach.
    if (m_myLirvoService)
        m_myLirvoService->setDelegate({});
}

// Needs the form to be owned by a shared_ptr already, so neither this nor the build methods that
// use it can run from a constructor.
std::shared_ptr<AccountFormViewController> AccountFormViewController::formSelf() {
    return std::dynamic_pointer_cast<AccountFormViewController>(shared_from_this());
}

// Run this before any request is made, because the form's service does not exist until here. An
// empty title leaves the bar's title unset.
void AccountFormViewController::buildPage(const std::string& title, bool withBack) {
    view()->setBackgroundColor(ui::Color::colorWithRGB255(247, 247, 247));
    m_myLirvoService = std::make_shared<MyLirvoService>();
    m_myLirvoService->setDelegate(std::static_pointer_cast<ServiceDelegate>(formSelf()));

    m_navigationBar = MyNavigationBar::initWithBgImage();
    if (!title.empty())
        m_navigationBar->setTitle(title);
    // back is virtual and is called through a member pointer, so a derived form's override is the
    // one that runs.
    if (withBack)
        m_navigationBar->addLeftItemWithStyle(MyNavigationBar::kLeftBack, weak_from_this(), "back",
                                              actionOf(&AccountFormViewController::back));
    view()->addSubview(m_navigationBar);
}

// The table does not scroll, so the height has to hold the sum of the row heights; three rows of
// 44 need 132. Rows below that edge could not be reached.
void AccountFormViewController::buildTable(double height, std::vector<Row> rows) {
    // Stored before reloadData below, since the row count, heights and cells are all read from
    // m_rows.
    m_rows = std::move(rows);
    m_tableView = std::make_shared<ui::TableView>(
        ui::Rect{kTableX, kPageTop + ui::SystemLook::statusBarInset(), kTableWidth, height});
    m_tableView->setBackgroundColor(ui::Color::colorWithRGB255(242, 242, 242));
    m_tableView->setScrollEnabled(false);
    m_tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    auto self = formSelf();
    m_tableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    m_tableView->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    view()->addSubview(m_tableView);
    m_tableView->reloadData();
}

// Sets no tag and adds the field to no view. The caller places it in a row's controls, and gives
// it kNumberPadTag if it should have the done key.
std::shared_ptr<CustomUITextField> AccountFormViewController::makeField(const ui::Rect& frame,
                                                                        const std::string& placeholder) {
    auto field = std::make_shared<CustomUITextField>(frame);
    field->initLogInBackground();
    field->setPlaceholder(placeholder);
    field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    field->setTextColor(ui::Color::colorWithWhite(kFieldTextWhite, 1));
    field->setFont(ui::Font::systemFontOfSize(kFieldFontSize));
    field->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(formSelf()));
    return field;
}

std::shared_ptr<ui::Button> AccountFormViewController::makeImageButton(const ui::Rect& frame,
                                                                       const std::string& image,
                                                                       std::string actionName,
                                                                       ui::Control::Action action) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame(frame);
    button->setImage(ui::Image::imageNamed(image), ui::controlState::kNormal);
    button->addTarget(weak_from_this(), std::move(actionName), std::move(action),
                      ui::controlEvent::kTouchUpInside);
    // The button starts on the page itself. If it is also listed in a row's controls, building
    // that row's cell moves it there.
    view()->addSubview(button);
    return button;
}

// ===================================================================
// The table of form rows

int AccountFormViewController::numberOfRowsInSection(ui::TableView& /*tableView*/, int /*section*/) {
    return static_cast<int>(m_rows.size());
}

std::optional<double> AccountFormViewController::heightForRowAtIndexPath(ui::TableView& /*tableView*/,
                                                                         const ui::IndexPath& indexPath) {
    // The cast turns a negative row into a huge index, so one comparison with the size catches
    // both ends; such a row gets no height of its own.
    const auto index = static_cast<std::size_t>(indexPath.row);
    return index < m_rows.size() ? std::optional<double>(m_rows[index].height) : std::nullopt;
}

std::shared_ptr<ui::TableViewCell>
AccountFormViewController::cellForRowAtIndexPath(ui::TableView& /*tableView*/,
                                                 const ui::IndexPath& indexPath) {
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default,
                                                    "row" + std::to_string(indexPath.row));
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const auto index = static_cast<std::size_t>(indexPath.row);
    if (index >= m_rows.size())
        return cell;
    const Row& row = m_rows[index];
    cell->setBackgroundView(std::make_shared<ui::ImageView>(ui::Image::imageNamed(row.background)));
    if (!row.label.empty()) {
        auto label = std::make_shared<ui::Label>(ui::Rect{kLabelX, 0, kLabelWidth, row.height});
        label->setText(row.label);
        label->setFont(ui::Font::systemFontOfSize(kFieldFontSize));
        label->setTextColor(ui::Color::colorWithWhite(kLabelTextWhite, 1));
        label->setBackgroundColor(ui::Color::clearColor());
        cell->contentView().addSubview(label);
    }
    for (const auto& control : row.controls) {
        // Cells are made anew on each call, but the controls are the same objects every time. Each
        // is taken off its earlier cell first, and typed text survives a reload because the field
        // itself is kept.
        control->removeFromSuperview();
        cell->contentView().addSubview(control);
    }
    return cell;
}

// ===================================================================
// Keyboard

void AccountFormViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // The done key is put on a keyboard that is already showing where the system can report that;
    // before 3.2 the notice that it is about to show has to do.
    const char* name = ui::SystemLook::isAtLeast(kSystemWithDidShow) ? ui::Keyboard::kDidShowNotification
                                                                     : ui::Keyboard::kWillShowNotification;
    // The form holds the observer, so a strong capture in its callback could make the form keep
    // itself alive.
    std::weak_ptr<ui::Responder> weak = weak_from_this();
    m_keyboardObserver = core::NotificationCenter::defaultCenter().addObserver(
        name, nullptr, [weak](const core::Notification&) {
            if (auto form = std::dynamic_pointer_cast<AccountFormViewController>(weak.lock()))
                form->keyboardDidShow();
        });
}

void AccountFormViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // Pairs with viewWillAppear, which takes a new observer each time the form comes back into
    // view.
    m_keyboardObserver.reset();
}

// The notification is not asked which field raised the keyboard, so the form looks for the one
// that has the focus. If none of its own has it, nothing happens.
void AccountFormViewController::keyboardDidShow() {
    for (const auto& field : fields()) {
        if (field->isFirstResponder())
            updateDoneKey(*field);
    }
}

// Does nothing for a field without the number pad tag, so callers may pass any field of the form.
void AccountFormViewController::updateDoneKey(CustomUITextField& field) {
    if (field.tag() != kNumberPadTag)
        return;
    field.updateKeyboardButtonFor(std::string(kDoneKeyTitle), weak_from_this(), "doneButtonPressed:",
                                  actionOf(&AccountFormViewController::doneButtonPressed));
}

void AccountFormViewController::textFieldDidBeginEditing(ui::TextField& textField) {
    // Also done here and not just on the keyboard notification, so that moving between fields
    // updates the key too.
    if (auto* field = dynamic_cast<CustomUITextField*>(&textField))
        updateDoneKey(*field);
}

void AccountFormViewController::textFieldDidEndEditing(ui::TextField& textField) {
    auto* field = dynamic_cast<CustomUITextField*>(&textField);
    if (field == nullptr || field->tag() != kNumberPadTag)
        return;
    updateDoneKey(*field);
    field->updatedeleteDonn();
}

bool AccountFormViewController::textFieldShouldReturn(ui::TextField& /*textField*/) {
    // Resigns all the fields, not only the one that returned, so the keyboard goes away without
    // finding out which has the focus.
    for (const auto& field : fields())
        field->resignFirstResponder();
    return true;
}

void AccountFormViewController::doneButtonPressed() {
    for (const auto& field : fields())
        field->resignFirstResponder();
}

// ===================================================================
// Alerts, service, leaving

void AccountFormViewController::showAlert(const std::string& message, bool asDelegate) {
    // Left empty unless the form is to hear the button, so a plain check message cannot reach
    // answerChangeAlert and close the form.
    std::weak_ptr<ui::AlertViewDelegate> delegate;
    if (asDelegate)
        delegate = std::static_pointer_cast<ui::AlertViewDelegate>(formSelf());
    ui::AlertView::create(std::string(kAlertTitle), message, delegate, std::string(kAlertButton))->show();
}

// The table's row for the outcome's kind decides the step, and its text is only what gets shown.
void AccountFormViewController::tellChange(const ChangeOutcomeTable& table, const ChangeOutcome& outcome,
                                           UncertainChange& uncertain) {
    const std::string text = table.textFor(outcome);
    switch (table.row(outcome.kind).then) {
    case OutcomeStep::kCloses:
        // Shown even when the text is empty, because pressing its button is what lets the form
        // close.
        showAlert(text, true);
        break;
    case OutcomeStep::kAsksFirst:
        uncertain.happened(text);
        break;
    default:
        if (!text.empty())
            showAlert(text, false);
        break;
    }
}

// Pass only alerts that belong to the form's change. Any alert without the ask-again tag pops the
// form here, whichever button was pressed.
void AccountFormViewController::answerChangeAlert(const ui::AlertView& alert, int buttonIndex,
                                                  UncertainChange& uncertain,
                                                  const std::function<void()>& sendAgain) {
    // Asked first, because a yes must send again and leave the form open. A no to the same
    // question falls through to the tag check and also leaves it open.
    if (uncertain.answered(alert, buttonIndex)) {
        sendAgain();
        return;
    }
    if (alert.tag() != UncertainChange::kAskAgainAlertTag)
        popSelf();
}

// Only takes the loading animation off the page. The error is not shown, so a form that has more
// to undo or tell has to override this.
void AccountFormViewController::serviceFailed(int /*handle*/, const std::optional<core::Error>& /*error*/) {
    loadingAnimation::stopLoadingAnimation(*view());
}

void AccountFormViewController::back() {
    popSelf();
}

// answerChangeAlert calls this directly and not back(), so overriding back() does not change how a
// finished form closes.
void AccountFormViewController::popSelf() {
    stackMoves::pop(*this);
}

void AccountFormViewController::push(const std::shared_ptr<ui::ViewController>& screen) {
    stackMoves::push(*this, screen);
}

// Looks for the plain space character alone; a tab or a full-width space does not count.
bool AccountFormViewController::hasSpace(const std::string& text) {
    return text.find(' ') != std::string::npos;
}

// Differs from text.size(), which counts bytes: a Chinese character takes 3 bytes in UTF-8 but
// counts as 1 here, and an emoji outside the basic plane counts as 2.
std::size_t AccountFormViewController::lengthOf(const std::string& text) {
    return core::text::utf16Length(text);
}

// The first problem found wins: mobile "1 2" with passwords "a" and "b" reports the space, not the
// mismatch. Length and digits are not checked here. The result points to a string literal, so the
// caller must not free it.
const char* AccountFormViewController::mobileAndPasswordProblem(const std::string& mobile,
                                                                const std::string& password,
                                                                const std::string& again) {
    if (mobile.empty())
        return "手机号不能为空";
    if (password.empty() || again.empty())
        return "密码不能为空";
    if (hasSpace(mobile))
        return "手机号有误 不能有空格符号";
    if (hasSpace(password) || hasSpace(again))
        return "密码有误 不能有空格符号";
    if (password != again)
        return "两次密码输入不一致！";
    return nullptr;
}

} // namespace lirvo
