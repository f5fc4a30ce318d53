#pragma once

#include "shell/MyCalendar.h"
#include "shell/MyDateComponents.h"
#include "shell/MyDayButton.h"
#include "ui/ScrollView.h"
#include "ui/View.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace lirvo {

// The month grid both date screens stand on: whole months one under the
// other in a scroll view, a day button per day, and the two marks (check-in,
// check-out) that the taps move. The stay calendar and the single-date
// picker differ only in where the months start, how long the scroll to the
// check-in month takes, whether the stay length is limited and what a
// check-in on the grid's last day does; they say so through `Rules`, and
// hear the picks through the two hooks.
//
// Every rule compares positions in `dayButtonArray`, where index distance is
// day distance. Built by `build()` once the object is owned by a shared_ptr
// (the day buttons reach it weakly). Main thread only.
class MonthGridView : public ui::View {
public:
    static constexpr double kBlockWidth = 302;      // points
    static constexpr double kTitleHeight = 30;      // points
    static constexpr double kHeaderTop = 30;        // points
    static constexpr double kHeaderHeight = 23;     // points
    static constexpr double kFirstRowTop = 52;      // points
    static constexpr double kCellSide = 44;         // points
    static constexpr double kCellStep = 43;         // points: neighbours overlap by one
    static constexpr double kBlockGap = 10;         // points
    static constexpr double kContentBottom = 20;    // points below the last block
    static constexpr double kScrollInset = 9;       // points
    static constexpr std::int32_t kWindowDays = 60; // bookable days from the window's start

    static constexpr std::int32_t kChoosingCheckin = 0;
    static constexpr std::int32_t kChoosingCheckout = 1;

    struct Rules {
        double scrollSeconds{0.3};
        // A stay may last at most this many nights; 0 for no limit.
        std::int32_t maxNights{0};
        // Whether a check-in on the last day of the grid (which has no
        // following day to leave on) is refused rather than left without a
        // check-out.
        bool refuseCheckinOnLastDay{false};
    };

    MonthGridView(const ui::Rect& frame, std::int32_t style, Rules rules);
    ~MonthGridView() override;
    MonthGridView(const MonthGridView&) = delete;
    MonthGridView& operator=(const MonthGridView&) = delete;

    const std::shared_ptr<ui::ScrollView>& scrollView() const { return m_scrollView; }
    const std::vector<std::shared_ptr<ui::View>>& monthButtonArray() const { return m_monthButtonArray; }
    const std::vector<std::shared_ptr<MyDayButton>>& dayButtonArray() const { return m_dayButtonArray; }
    std::int32_t calendarStyle() const { return m_calendarStyle; }
    // nullptr while no day carries the mark.
    const std::shared_ptr<MyDayButton>& checkinDayButton() const { return m_checkinDayButton; }
    const std::shared_ptr<MyDayButton>& checkoutDayButton() const { return m_checkoutDayButton; }
    const std::shared_ptr<MyDateComponents>& checkinDateComponents() const { return m_checkinDateComponents; }
    const std::shared_ptr<MyDateComponents>& checkoutDateComponents() const {
        return m_checkoutDateComponents;
    }

    // Mark the first shown day with the same year, month and day; a day not
    // shown marks nothing. The very components already held change nothing.
    void setCheckinDateComponents(std::shared_ptr<MyDateComponents> components);
    void setCheckoutDateComponents(std::shared_ptr<MyDateComponents> components);
    // Takes the check-out mark off a day that is not after the check-in (a
    // preset stay that ends before it starts, or a check-in moved to today).
    void dropCheckoutNotAfterCheckin();
    // 0 choosing the check-in day, 1 the check-out day; repaints every day
    // and scrolls to the check-in month.
    void setCalendarStyle(std::int32_t style);
    // Target of every day button.
    void dayButtonClicked(MyDayButton& button);

    // The position of the button in `dayButtonArray`, or -1.
    std::ptrdiff_t indexOf(const MyDayButton* button) const;

protected:
    // The mode the grid starts in, before it is built.
    void setInitialCalendarStyle(std::int32_t style) { m_calendarStyle = style; }
    // Lays the months out; called once by the subclass's maker.
    void build(const std::vector<MyCalendar::Month>& months);

    // A check-in was picked (the check-out may be nullptr).
    virtual void didPickCheckin(MyDayButton& checkin, MyDayButton* checkout) = 0;
    // A check-out was accepted.
    virtual void didPickCheckout(MyDayButton* checkin, MyDayButton& checkout) = 0;
    // A check-out past `maxNights` was refused.
    virtual void didRefuseLongStay() {}

private:
    void addMonth(const MyCalendar::Month& month, double& blockTop);
    void blockBeforeCheckin(std::size_t end);
    void scrollToCheckinMonth();
    std::shared_ptr<MyDayButton> findDay(const MyDateComponents& components) const;
    static std::int32_t restingStyle(const MyDayButton& button);
    static std::int32_t unmarkedStyle(const MyDayButton& button);

    Rules m_rules;
    std::int32_t m_style{0}; // chooses the pressed background of the days
    std::int32_t m_calendarStyle{kChoosingCheckin};
    std::shared_ptr<ui::ScrollView> m_scrollView;
    std::vector<std::shared_ptr<ui::View>> m_monthButtonArray;
    std::vector<std::shared_ptr<MyDayButton>> m_dayButtonArray;
    // Both point into m_dayButtonArray (which owns the buttons with their
    // month blocks); either may be nullptr.
    std::shared_ptr<MyDayButton> m_checkinDayButton;
    std::shared_ptr<MyDayButton> m_checkoutDayButton;
    std::shared_ptr<MyDateComponents> m_checkinDateComponents;
    std::shared_ptr<MyDateComponents> m_checkoutDateComponents;
};

} // namespace lirvo
