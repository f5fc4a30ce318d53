#pragma once

#include "core/Value.h"
#include "hotel/MyPickerViewDelgate.h"
#include "ui/View.h"

#include <memory>

namespace ui {
class Button;
class Label;
} // namespace ui

namespace lirvo {

class ExpiryDateViewDelegate;
class MyPickerView;

// The slide-up panel in which the new-card form takes the card's expiry:
// years on the left, months on the right. It offers only what a card used
// for a booking can still have: from two months after this month to the end
// of the year four years ahead (today from the platform's clock and time
// zone).
//
// Made with `create` (the picker holds it weakly as its delegate; its own
// delegate is weak).
class ExpiryDateView final : public ui::View, public MyPickerViewDelgate {
public:
    static constexpr const char* kTitle = "信用卡有效期";

    static std::shared_ptr<ExpiryDateView> create(const ui::Rect& frame);
    explicit ExpiryDateView(const ui::Rect& frame);

    void setDelegate(std::weak_ptr<ExpiryDateViewDelegate> delegate) { m_delegate = std::move(delegate); }

    // This year, or the next one in November and December (whose month lists are empty).
    static int getStartYear();
    // "%d" from the start year to this year + 4; empty when the start is past that.
    static core::Value getYear(int startYear);
    // "%d月" of the months a card can still have in that year.
    static core::Value getMonth(int year);

    void cancelButtonClicked();
    void doneButtonClicked();
    void selectPrevTableView(ui::TableView& table, const core::Value& prevObject) override;

    MyPickerView& picker() { return *m_picker; }
    ui::Button& cancelButton() { return *m_cancelButton; }
    ui::Button& doneButton() { return *m_doneButton; }

private:
    void build();

    std::weak_ptr<ExpiryDateViewDelegate> m_delegate;
    std::shared_ptr<MyPickerView> m_picker;
    std::shared_ptr<ui::Button> m_cancelButton;
    std::shared_ptr<ui::Button> m_doneButton;
};

} // namespace lirvo
