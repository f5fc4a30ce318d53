/*
 * Builds a two-column panel for choosing a year and a month, and reports the choice to a weakly
 * held delegate. `getStartYear`, `getYear` and `getMonth` work out the offered entries from
 * today's date. Choosing a year comes back through `selectPrevTableView`, which replaces the
 * months. The done button reads both columns and passes on plain digits. `create` must be used,
 * since the constructor leaves the picker and the buttons unset.
 */
#include "hotel/ExpiryDateView.h"

#include "core/Text.h"
#include "hotel/ExpiryDateViewDelegate.h"
#include "hotel/MyPickerView.h"
#include "shell/MyCalendar.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace lirvo {

namespace {

constexpr int kYearsAhead = 4;
constexpr int kFirstMonthAhead = 2; // months after this one

std::shared_ptr<ui::ImageView> image(const ui::Rect& frame, const char* name) {
    auto view = std::make_shared<ui::ImageView>(frame);
    view->setImage(ui::Image::imageNamed(name));
    return view;
}

} // namespace

std::shared_ptr<ExpiryDateView> ExpiryDateView::create(const ui::Rect& frame) {
    auto panel = std::make_shared<ExpiryDateView>(frame);
    // Has to follow make_shared, because `build` calls shared_from_this, which needs an owning
    // shared pointer.
    panel->build();
    return panel;
}

ExpiryDateView::ExpiryDateView(const ui::Rect& frame)
    : ui::View(frame) {}

// From November on, two months ahead is past December, so this year would have no months to offer.
// In October December is still left, and the year stays.
int ExpiryDateView::getStartYear() {
    const core::GregorianDate today = MyCalendar::getCurrentGregorianDate();
    return today.month > 10 ? today.year + 1 : today.year;
}

// In June 2024 this gives 2024 to 2028. In November 2024 the start is 2025 and the end is still
// 2028, so there is one entry fewer.
core::Value ExpiryDateView::getYear(int startYear) {
    const int last = MyCalendar::getCurrentGregorianDate().year + kYearsAhead;
    core::Value years = core::Value::array();
    for (int year = startYear; year <= last; ++year)
        years.append(core::Value(core::text::formatD(year)));
    return years;
}

core::Value ExpiryDateView::getMonth(int year) {
    const core::GregorianDate today = MyCalendar::getCurrentGregorianDate();
    int first = 1;
    // Month 13 is past the loop's end, so a past year gets an empty list.
    if (year < today.year)
        first = 13;
    else if (year == today.year)
        first = today.month + kFirstMonthAhead;
    else if (year == today.year + 1 && today.month == 12)
        first = 2;
    core::Value months = core::Value::array();
    for (int month = first; month <= 12; ++month)
        months.append(core::Value(core::text::formatD(month) + "月"));
    return months;
}

void ExpiryDateView::build() {
    const double w = frame().size.width;
    const double h = frame().size.height;
    auto me = std::static_pointer_cast<ExpiryDateView>(shared_from_this());
    std::weak_ptr<ExpiryDateView> weak = me;

    setBackgroundColor(ui::Color::whiteColor());
    addSubview(image({0, 52, w, 174}, "pop_window_picker_2.png"));

    m_picker = MyPickerView::create({0, 6, w, h - 50});
    // The delegate must be in place before the first year is selected below, or the callback that
    // follows the selection would not reach the panel.
    m_picker->setDelegate(std::weak_ptr<MyPickerViewDelgate>(me));
    const int startYear = getStartYear();
    m_picker->setPrevArray(getYear(startYear));
    m_picker->setNextArray(getMonth(startYear));
    addSubview(m_picker);
    // The first year's callback sets its months and their first entry.
    m_picker->setCurrentPrevIndex(0);
    m_picker->setCurrentNextIndex(0);

    // The line and the header are added after the picker, so they lie over it.
    addSubview(image({159, 51, 1, 176}, "pop_window_line.png"));
    auto header = image({0, 0, w, 51}, "pop_window_picker_1.png");
    header->setUserInteractionEnabled(true);
    auto title = std::make_shared<ui::Label>(ui::Rect{50, 6, 220, 44});
    title->setBackgroundColor(ui::Color::clearColor());
    title->setTextAlignment(ui::TextAlignment::Center);
    title->setFont(ui::Font::systemFontOfSize(15));
    title->setText(kTitle);
    header->addSubview(title);
    addSubview(header);

    auto button = [&](const ui::Rect& frame, const char* imageName, const char* actionName,
                      void (ExpiryDateView::*method)()) {
        auto made = std::make_shared<ui::Button>(frame);
        made->setBackgroundImage(ui::Image::imageNamed(imageName), ui::controlState::kNormal);
        // The action captures the weak pointer. A shared one would form a cycle, as the panel owns
        // the button and the button owns the action, and the panel would never be freed.
        made->addTarget(
            weak, actionName,
            [weak, method](ui::Control&, const ui::Event*) {
                if (auto alive = weak.lock())
                    ((*alive).*method)();
            },
            ui::controlEvent::kTouchUpInside);
        addSubview(made);
        return made;
    };
    m_cancelButton = button({5, 5, 44, 44}, "pop_window_cancel.png",
                            "cancelButtonClicked:", &ExpiryDateView::cancelButtonClicked);
    m_doneButton = button({270, 5, 44, 44}, "pop_window_done.png",
                          "doneButtonClicked:", &ExpiryDateView::doneButtonClicked);
}

void ExpiryDateView::cancelButtonClicked() {
    if (auto delegate = m_delegate.lock())
        delegate->cancelPicker(*this);
}

// Both values are copied out of the picker before the delegate is called, so they don't depend on
// what it does with the panel.
void ExpiryDateView::doneButtonClicked() {
    const std::string year = MyPickerView::getString(m_picker->currentPrevValue());
    std::string month = MyPickerView::getString(m_picker->currentNextValue());
    // Takes the unit off again, so "8月" becomes "8". The character is several bytes long in UTF-8,
    // hence the erased length comes from the string's size.
    for (std::size_t at = month.find("月"); at != std::string::npos; at = month.find("月"))
        month.erase(at, std::string("月").size());
    // Keeps the panel alive until the method returns, even if the delegate lets go of it during
    // the call.
    auto keep = sharedView();
    if (auto delegate = m_delegate.lock())
        delegate->donePicker(*this, year, month);
}

// The same row can mean another month in another year: in June the first row is August for this
// year but January for the next. The selection therefore goes back to the first row along with the
// new list.
void ExpiryDateView::selectPrevTableView(ui::TableView&, const core::Value& prevObject) {
    m_picker->setNextArray(getMonth(core::text::intValue(MyPickerView::getString(prevObject))));
    m_picker->setCurrentNextIndex(0);
}

} // namespace lirvo
