/*
 * Checks the two calendar views against fixed tables: MyDayButton, whose style number sets
 * background, colours, tag and whether it takes touches, and MyDateLabel, which splits a text of
 * two dates into day, weekday and month labels. SetUp resets the kit before it chooses the tall
 * screen and system 7.0, so the choice holds for the whole test. Table rows get a fresh view each,
 * while one further test restyles a single button to show what a style leaves behind.
 */
#include "core/Log.h"
#include "shell/MyDateLabel.h"
#include "shell/MyDayButton.h"
#include "support/ManualClock.h"
#include "uitest/Environment.h"
#include "uitest/ViewTree.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace lirvo {
namespace {

class DayViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::test::resetKit();
        ui::test::useTallScreen();
        ui::test::useSystemVersion("7.0");
    }

    support::ManualClock clock;
};

// A button without a normal background gives "(none)", so a failed comparison prints a readable
// name and no null image is followed.
std::string backgroundName(const ui::Button& button) {
    auto image = button.backgroundImageForState(ui::controlState::kNormal);
    return image ? image->name() : "(none)";
}

TEST_F(DayViewsTest, DayButtonStyles) {
    struct Row {
        int style;
        // Measured inside the button, so its origin of 10, 20 does not count. The middle of 45 by
        // 45 is 22.5; a style with a tag moves the day 10 down to 32.5 and centres the tag 10
        // above the middle, at 12.5.
        ui::Point dayCenter;
        ui::Color dayColor;
        const char* tag; // nullptr: the tag is hidden
        const char* background;
        bool touches;
    };
    const ui::Color orange = ui::Color::colorWithRGB255(255, 133, 17);
    // Touches do not follow from the look: check-in (3) refuses them just as the unavailable style
    // (1) does, while check-out (4) takes them.
    const Row rows[] = {
        {0, {22.5, 22.5}, ui::Color::blackColor(), nullptr, "calendar_normal_btn.png", true},
        {1, {22.5, 22.5}, ui::Color::grayColor(), nullptr, "calendar_disabled_btn.png", false},
        {2, {22.5, 32.5}, orange, "今天", "calendar_normal_btn.png", true},
        {3, {22.5, 32.5}, ui::Color::whiteColor(), "入住", "calendar_checkin_btn.png", false},
        {4, {22.5, 32.5}, ui::Color::whiteColor(), "离店", "calendar_checkout_btn.png", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.style);
        auto button = std::make_shared<MyDayButton>(ui::Rect{10, 20, 45, 45}, row.style);
        EXPECT_EQ(button->style(), row.style);
        EXPECT_EQ(button->dayLabel().center(), row.dayCenter);
        EXPECT_EQ(button->dayLabel().textColor(), row.dayColor);
        EXPECT_EQ(button->dayLabel().font().pointSize(), 18);
        EXPECT_EQ(button->dayLabel().textAlignment(), ui::TextAlignment::Center);
        EXPECT_EQ(button->tagLabel().font().pointSize(), 15);
        if (row.tag) {
            EXPECT_EQ(button->tagLabel().alpha(), 1);
            EXPECT_EQ(button->tagLabel().text(), row.tag);
            // The table has one colour for both labels because the tag is drawn in the colour of
            // the day number.
            EXPECT_EQ(button->tagLabel().textColor(), row.dayColor);
            EXPECT_EQ(button->tagLabel().center(), (ui::Point{22.5, 12.5}));
        } else {
            // Hiding is done through alpha, so the label stays in place and its text is not
            // checked here.
            EXPECT_EQ(button->tagLabel().alpha(), 0);
        }
        EXPECT_EQ(backgroundName(*button), row.background);
        EXPECT_EQ(button->isUserInteractionEnabled(), row.touches);
    }
}

TEST_F(DayViewsTest, DayButtonRestyledAndGivenItsDay) {
    auto button = std::make_shared<MyDayButton>(ui::Rect{0, 0, 40, 50});
    EXPECT_EQ(button->style(), 0);
    // Each label is half as high as the button, 25 of 50 points. The tag fills the top half, and
    // the centred day starts at (50 - 25) / 2 = 12.5.
    EXPECT_EQ(button->tagLabel().frame(), (ui::Rect{0, 0, 40, 25}));
    // Laid out in the lower half, then centred by the ordinary style.
    EXPECT_EQ(button->dayLabel().frame(), (ui::Rect{0, 12.5, 40, 25}));

    auto cell = std::make_shared<MyDateComponents>();
    cell->setYear(2014);
    cell->setMonth(3);
    cell->setDay(9);
    button->setStyle(MyDayButton::kToday);
    // Giving the day must leave the style alone, which the check of kToday below confirms.
    button->setDateComponents(cell);
    EXPECT_EQ(button->dayLabel().text(), "9"); // no leading zero
    EXPECT_EQ(button->dateComponents(), cell);
    EXPECT_EQ(button->style(), MyDayButton::kToday);
    EXPECT_EQ(ui::test::visibleTexts(*button), (std::vector<std::string>{"今天", "9"}));

    // Today, then unavailable: the tag goes and the day number moves back to the middle.
    button->setStyle(MyDayButton::kUnavailable);
    EXPECT_EQ(button->tagLabel().alpha(), 0);
    EXPECT_EQ(button->dayLabel().center(), (ui::Point{20, 25}));
    EXPECT_EQ(button->dayLabel().textColor(), ui::Color::grayColor());

    // The same cell again changes nothing, even a day changed behind its back.
    cell->setDay(10);
    // The button does not watch its cell, so the label keeps the 9 it was given first.
    button->setDateComponents(cell);
    EXPECT_EQ(button->dayLabel().text(), "9");
    // Null differs from the cell held, so it gets through and empties the label.
    button->setDateComponents(nullptr);
    EXPECT_EQ(button->dayLabel().text(), "");

    // A style outside 0...4 puts the ordinary background back and leaves the rest.
    button->setStyle(MyDayButton::kCheckIn);
    button->setStyle(9);
    EXPECT_EQ(button->style(), 9);
    EXPECT_EQ(backgroundName(*button), "calendar_normal_btn.png");
    EXPECT_EQ(button->tagLabel().text(), "入住");
    EXPECT_EQ(button->tagLabel().alpha(), 1);
    // Left over from the check-in style, which turned touches off; style 9 does not turn them on
    // again.
    EXPECT_FALSE(button->isUserInteractionEnabled());
}

// Holds the six texts as one value, so a row compares in one step and a default object stands for
// a cleared label.
struct DateLabelTexts {
    std::string day1, week1, month1, day2, week2, month2;
    bool operator==(const DateLabelTexts&) const = default;
};

DateLabelTexts textsOf(MyDateLabel& label) {
    return {label.dayLabel1().text(), label.weekLabel1().text(), label.monthLabel1().text(),
            label.dayLabel2().text(), label.weekLabel2().text(), label.monthLabel2().text()};
}

// Lets the test library print a mismatch as 09|周日|03月|10|周一|03月. It must stay in the namespace of
// the type to be found there.
std::ostream& operator<<(std::ostream& out, const DateLabelTexts& t) {
    return out << t.day1 << "|" << t.week1 << "|" << t.month1 << "|" << t.day2 << "|" << t.week2 << "|"
               << t.month2;
}

TEST_F(DayViewsTest, DateLabelLayout) {
    // Opened before the label is built, so the empty log at the end also covers its construction.
    core::Log::Capture log;
    auto label = std::make_shared<MyDateLabel>(ui::Rect{160, 0, 136, 60});
    // In subview order, which the loop below compares by identity. The second date repeats the
    // first one 75 points further right: 8 becomes 83 and 41 becomes 116.
    const std::vector<std::pair<ui::View*, ui::Rect>> frames = {
        {&label->dayLabel1(), {8, 0, 30, 60}},     {&label->weekLabel1(), {41, 21, 20, 9}},
        {&label->monthLabel1(), {41, 31, 20, 9}},  {&label->midelView(), {67, 0, 12, 60}},
        {&label->dayLabel2(), {83, 0, 30, 60}},    {&label->weekLabel2(), {116, 21, 20, 9}},
        {&label->monthLabel2(), {116, 31, 20, 9}},
    };
    // Has to stop the test on a mismatch, because the loop indexes both lists with the same i.
    ASSERT_EQ(label->subviews().size(), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(label->subviews()[i].get(), frames[i].first);
        EXPECT_EQ(frames[i].first->frame(), frames[i].second) << i;
        EXPECT_EQ(frames[i].first->backgroundColor(), ui::Color::clearColor()) << i;
    }
    EXPECT_EQ(label->dayLabel1().font().pointSize(), 24);
    EXPECT_EQ(label->dayLabel1().textAlignment(), ui::TextAlignment::Right);
    EXPECT_EQ(label->weekLabel2().font().pointSize(), 9);
    ASSERT_TRUE(label->midelView().image());
    EXPECT_EQ(label->midelView().image()->name(), "hotel_detail_ dash_455x592.png");
    EXPECT_EQ(label->midelView().contentMode(), ui::ContentMode::ScaleAspectFit);
    EXPECT_EQ(log.text(), "");
}

TEST_F(DayViewsTest, DateLabelReadsOnlyTwoDaysOfTheRightShape) {
    const DateLabelTexts empty;
    struct Row {
        const char* text;
        DateLabelTexts shown;
    };
    // A readable text has 10 + 1 + 10 = 21 characters, and the separator may be any of the three
    // used here. 至 takes three bytes in UTF-8 but counts as one, so bytes must not be counted. The
    // row ending in xx also has 21 characters (8 + 1 + 12) and fails on its shape alone. The
    // weekday is not in the text and has to be worked out from the date.
    const Row rows[] = {
        {"2014-03-09 2014-03-10", {"09", "周日", "03月", "10", "周一", "03月"}},
        {"2013-12-31~2014-01-01", {"31", "周二", "12月", "01", "周三", "01月"}},
        {"2014-05-01至2014-05-03", {"01", "周四", "05月", "03", "周六", "05月"}},
        {"2014-03-09 2014-03-1", empty},   // 20 characters
        {"2014-03-09 2014-03-100", empty}, // 22
        {"2014-03-09  2014-03-10", empty}, // two separators
        {"2014-3-9 2014-03-10xx", empty},
        {"2014-03-0a 2014-03-10", empty},
        {"2014/03/09 2014-03-10", empty},
        {"", empty},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        auto label = std::make_shared<MyDateLabel>(ui::Rect{0, 0, 136, 60});
        label->setDateText("2000-01-01 2000-01-02"); // stale dates must go
        label->setDateText(row.text);
        // The text is kept as given even when it cannot be read; just the labels are cleared.
        EXPECT_EQ(label->dateText(), row.text);
        EXPECT_EQ(textsOf(*label), row.shown);
    }
}

} // namespace
} // namespace lirvo
