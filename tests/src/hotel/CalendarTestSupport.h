#pragma once

#include "core/DateFormat.h"
#include "hotel/MonthGridView.h"
#include "shell/AppNavigationController.h"
#include "shell/MyDayButton.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"
#include "ui/Label.h"
#include "ui/Popup.h"
#include "ui/Screen.h"
#include "ui/Window.h"
#include "uitest/Environment.h"
#include "uitest/Touches.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace lirvo::testing {

// "2013-05-02" of a day cell.
inline std::string dayText(const MyDateComponents& day) {
    char text[32];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", static_cast<long long>(day.year()),
                  static_cast<long long>(day.month()), static_cast<long long>(day.day()));
    return text;
}

// The grid as a user reads it: per month its title, then per day
// "date column row tappable" (column 1 = Monday, rows from 0).
inline std::string gridText(const MonthGridView& grid) {
    std::string out;
    for (const auto& block : grid.monthButtonArray()) {
        for (const auto& view : block->subviews()) {
            if (auto title = std::dynamic_pointer_cast<ui::Label>(view)) {
                out += title->text() + "\n";
            } else if (auto day = std::dynamic_pointer_cast<MyDayButton>(view)) {
                const ui::Rect frame = day->frame();
                out += dayText(*day->dateComponents()) + " " +
                       std::to_string(static_cast<int>(frame.origin.x / MonthGridView::kCellStep) + 1) + " " +
                       std::to_string(static_cast<int>((frame.origin.y - MonthGridView::kFirstRowTop) /
                                                       MonthGridView::kCellStep)) +
                       " " + (day->isUserInteractionEnabled() ? "1" : "0") + "\n";
            }
        }
    }
    return out;
}

// The same from python's calendar and datetime: the months from `start`'s to
// the one holding the 60th day from `start`; a day is tappable inside that
// window, except `start` itself when `startTappable` is false.
inline std::string pythonGrid(const std::string& start, bool startTappable) {
    const std::string script =
        "import calendar,datetime,sys\n"
        "s=datetime.date.fromisoformat(sys.argv[1]);e=s+datetime.timedelta(days=59);keep=sys.argv[2]=='1'\n"
        "y,m=s.year,s.month\n"
        "while True:\n"
        "  off=datetime.date(y,m,1).weekday();n=calendar.monthrange(y,m)[1]\n"
        "  print('%d\\u5e74%d\\u6708'%(y,m))\n"
        "  for d in range(1,n+1):\n"
        "    day=datetime.date(y,m,d);ok=s<=day<=e and (keep or day!=s)\n"
        "    print(day.isoformat(),(off+d-1)%7+1,(off+d-1)//7,int(ok))\n"
        "  if (y,m)==(e.year,e.month): break\n"
        "  y,m=(y+1,1) if m==12 else (y,m+1)\n";
    int status = -1;
    std::string out = support::runCommand("python3 -c \"$(cat <<'PY'\n" + script + "PY\n)\" " + start + " " +
                                              (startTappable ? "1" : "0"),
                                          &status);
    return status == 0 ? out : "python failed";
}

inline std::shared_ptr<MyDayButton> dayButton(const MonthGridView& grid, const std::string& date) {
    for (const auto& button : grid.dayButtonArray())
        if (dayText(*button->dateComponents()) == date)
            return button;
    return nullptr;
}

// A finger on the day: the grid is scrolled to show it first (a day scrolled
// away cannot be touched). False when the day is not shown or takes no touch.
inline bool tapDay(const MonthGridView& grid, const std::string& date) {
    std::shared_ptr<MyDayButton> button = dayButton(grid, date);
    if (!button)
        return false;
    ui::ScrollView& scroll = *grid.scrollView();
    const double y = button->superview()->frame().origin.y + button->frame().origin.y;
    scroll.setContentOffset(scroll.clampedContentOffset({0, y - 10}));
    return ui::test::tap(*button);
}

// Each test: a phone of 320 x 568 (or 480) with system 7.0 in Asia/Shanghai,
// one navigation stack with a plain root screen, "today" set per test.
class CalendarScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::test::resetKit();
        ui::test::useTallScreen();
        ui::test::useSystemVersion("7.0");
        core::dates::setTimeZone("Asia/Shanghai");
        setToday("2013-05-01");
        makeStack();
    }
    void TearDown() override {
        ui::test::finishAnimations();
        ui::Popup::resetForTesting();
        stack.reset();
        window.reset();
    }

    // 09:00 on that day.
    void setToday(const std::string& day) {
        clock.reset();
        clock.emplace(*core::dates::parse(day + " 09:00", "yyyy-MM-dd HH:mm"));
    }

    void makeStack() {
        window = std::make_shared<ui::Window>(ui::Screen::mainScreen().bounds());
        window->makeKeyAndVisible();
        root = std::make_shared<ui::ViewController>();
        stack = std::make_shared<AppNavigationController>(root);
        stack->setNavigationBarHidden(true);
        window->addSubview(stack->view());
        ui::test::settle();
    }

    void push(const std::shared_ptr<ui::ViewController>& screen) {
        stack->pushViewController(screen);
        ui::test::advance(0.5);
    }

    std::optional<support::ManualClock> clock;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<AppNavigationController> stack;
};

} // namespace lirvo::testing
