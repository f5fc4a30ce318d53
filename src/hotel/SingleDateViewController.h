#pragma once

#include "hotel/SingleDateViewDelegate.h"
#include "shell/SingleDateViewControllerDelegate.h"
#include "ui/ViewController.h"

#include <memory>
#include <string>

namespace lirvo {

class MyNavigationBar;
class ScreenValues;
class SingleDateView;

// The comment form's check-out date picker: the month grid from the stay's
// check-in on, the check-in marked, the days after it open up to the end of
// the 60-day window; the first day tapped goes to the delegate and the
// screen leaves.
//
// The caller sets "defaultValue" ("yyyy-MM-dd yyyy-MM-dd": check-in, then the
// check-out chosen so far or "0000-00-00") and "delegate" (a
// std::weak_ptr<SingleDateViewControllerDelegate>) through the screen factory.
// Made with `create`; the grid reaches it weakly.
class SingleDateViewController final : public ui::ViewController, public SingleDateViewDelegate {
public:
    static constexpr const char* kClassName = "SingleDateViewController";
    static constexpr const char* kTitle = "选择离店日期";
    static constexpr double kRippleSeconds = 0.3;

    static std::shared_ptr<SingleDateViewController> create();
    static std::shared_ptr<SingleDateViewController> create(const ScreenValues& values);
    static void registerScreen();

    SingleDateViewController() = default;

    std::string className() const override { return kClassName; }

    std::shared_ptr<SingleDateViewControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<SingleDateViewControllerDelegate> delegate) {
        m_delegate = std::move(delegate);
    }
    const std::string& defaultValue() const { return m_defaultValue; }
    void setDefaultValue(std::string value) { m_defaultValue = std::move(value); }

    void viewDidLoad() override;

    // ---- actions ----
    void leftNavBtnClicked();
    void chageToCheckIn(bool animated);
    void chageToCheckOut(bool animated);
    void checkoutBtnClicked();
    void animationView();

    // ---- the grid's answers: either ends the screen ----
    void calendarViewCheckin(MyDayButton& checkin, MyDayButton* checkOut) override;
    void calendarViewCheckout(MyDayButton* checkin, MyDayButton& checkOut) override;

    const std::shared_ptr<SingleDateView>& singleDateView() const { return m_singleDateView; }

private:
    void answer(const MyDayButton& day);
    void leave();

    std::weak_ptr<SingleDateViewControllerDelegate> m_delegate;
    std::string m_defaultValue;
    std::shared_ptr<MyNavigationBar> m_navigationBar;
    std::shared_ptr<SingleDateView> m_singleDateView;
};

} // namespace lirvo
