#pragma once

#include "hotel/MyCalendarViewDelegate.h"
#include "shell/CalendarViewControllerDelegate.h"
#include "ui/ViewController.h"

#include <memory>
#include <string>

namespace lirvo {

class MyCalendarTitleView;
class MyCalendarView;
class MyDateComponents;
class MyNavigationBar;
class ScreenValues;

// The stay-dates picker the hotel detail and the home search push: two tabs
// (check-in, check-out) over the month grid; a check-in pick moves on to the
// check-out, an accepted check-out goes to the delegate and the screen
// leaves. The back button leaves without telling anybody.
//
// The caller sets "defaultValue" (the two dates as "yyyy-MM-dd yyyy-MM-dd")
// and "delegate" (a std::weak_ptr<CalendarViewControllerDelegate>) through the
// screen factory. Made with `create`; the grid reaches it weakly.
class CalendarViewController final : public ui::ViewController, public MyCalendarViewDelegate {
public:
    static constexpr const char* kClassName = "CalendarViewController";
    static constexpr const char* kTitle = "日期选择";
    static constexpr double kRippleSeconds = 0.3;
    static constexpr const char* kRippleType = "rippleEffect";
    static constexpr const char* kRippleKey = "animation";

    static std::shared_ptr<CalendarViewController> create();
    static std::shared_ptr<CalendarViewController> create(const ScreenValues& values);
    static void registerScreen();

    CalendarViewController() = default;

    std::string className() const override { return kClassName; }

    std::shared_ptr<CalendarViewControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<CalendarViewControllerDelegate> delegate) {
        m_delegate = std::move(delegate);
    }
    const std::string& defaultValue() const { return m_defaultValue; }
    void setDefaultValue(std::string value) { m_defaultValue = std::move(value); }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // ---- actions ----
    void leftNavBtnClicked();
    void checkinBtnClicked();
    void checkoutBtnClicked();
    void chageToCheckIn(bool animated);
    void chageToCheckOut(bool animated);
    void animationView();

    // ---- the grid's answers ----
    void calendarViewCheckin(MyDayButton& checkin, MyDayButton* checkOut) override;
    void calendarViewCheckout(MyDayButton& checkin, MyDayButton& checkOut) override;

    const std::shared_ptr<MyCalendarTitleView>& checkInBtn() const { return m_checkInBtn; }
    const std::shared_ptr<MyCalendarTitleView>& checkOutBtn() const { return m_checkOutBtn; }
    const std::shared_ptr<MyCalendarView>& calendarView() const { return m_calendarView; }

private:
    void presetDates();
    void showDates(MyDayButton& checkin, MyDayButton* checkout);
    void leave();

    std::weak_ptr<CalendarViewControllerDelegate> m_delegate;
    std::string m_defaultValue;
    std::shared_ptr<MyNavigationBar> m_navigationBar;
    std::shared_ptr<MyCalendarTitleView> m_checkInBtn;
    std::shared_ptr<MyCalendarTitleView> m_checkOutBtn;
    std::shared_ptr<MyCalendarView> m_calendarView;
};

} // namespace lirvo
