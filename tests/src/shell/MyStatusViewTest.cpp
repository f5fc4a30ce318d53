/*
 * Checks a small view that turns a style number into up to two badge pictures. The fixture resets
 * the kit and fixes screen, system version and zone; the tests then set styles and read the badges
 * back through a helper that folds visibility and picture into one string.
 */
#include "shell/MyStatusView.h"
#include "core/DateFormat.h"
#include "support/ManualClock.h"
#include "uitest/Environment.h"

#include <gtest/gtest.h>

namespace lirvo {
namespace {

class MyStatusViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::test::resetKit();
        ui::test::useShortScreen();
        ui::test::useSystemVersion("7.0");
        core::dates::setTimeZone("Asia/Shanghai");
    }

    // "" for a hidden badge, else its picture's name.
    static std::string shown(const ui::ImageView& badge) {
        // Visibility is asked first, so a hidden badge reads "" whatever picture it holds. A
        // visible one without a picture reads "(none)", which no row expects.
        if (badge.isHidden()) {
            return "";
        }
        return badge.image() ? badge.image()->name() : "(none)";
    }

    support::ManualClock clock;
};

// In a height of 20 the badges of 10 start at (20 - 10) / 2 = 5. The second begins at 15, leaving
// 5 points after the first.
TEST_F(MyStatusViewTest, TwoHiddenBadgesCentredSideBySide) {
    MyStatusView status({0, 0, 40, 20});
    EXPECT_EQ(status.firstBadge().frame(), (ui::Rect{0, 5, 10, 10}));
    EXPECT_EQ(status.secondBadge().frame(), (ui::Rect{15, 5, 10, 10}));
    EXPECT_TRUE(status.firstBadge().isHidden());
    EXPECT_TRUE(status.secondBadge().isHidden());
}

TEST_F(MyStatusViewTest, EachStyleShowsItsBadges) {
    struct Case {
        int style;
        std::string first;
        std::string second;
    };
    const std::string wifi = "hotel_detail_wifi_412x410.png";
    const std::string park = "hotel_detail_park_447x410.png";
    const Case cases[] = {
        {1, wifi, ""},   {2, park, ""}, {3, wifi, park}, {0, "", ""},
        {3, wifi, park}, {7, "", ""},   {-1, "", ""},
    };
    // One view takes all rows in turn, so leftovers show up: style 0 after 3 must hide both
    // badges. Style 2 puts its picture in the first badge, and unknown numbers are stored but show
    // nothing.
    MyStatusView status({0, 0, 40, 20});
    for (const Case& c : cases) {
        status.setStyle(c.style);
        EXPECT_EQ(status.style(), c.style);
        EXPECT_EQ(shown(status.firstBadge()), c.first) << "style " << c.style;
        EXPECT_EQ(shown(status.secondBadge()), c.second) << "style " << c.style;
    }
}

TEST_F(MyStatusViewTest, TheStyleItHasChangesNothing) {
    MyStatusView status({0, 0, 40, 20});
    status.setStyle(1);
    // Someone hid the badge behind the view's back; the same style leaves it so.
    status.firstBadge().setHidden(true);
    status.setStyle(1);
    EXPECT_TRUE(status.firstBadge().isHidden());
    // Style 0 at creation is no change either: nothing shows.
    MyStatusView fresh({0, 0, 40, 20});
    fresh.setStyle(0);
    EXPECT_TRUE(fresh.firstBadge().isHidden());
}

} // namespace
} // namespace lirvo
