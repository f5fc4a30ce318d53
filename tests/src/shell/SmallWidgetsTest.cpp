/*
 * Checks small widgets by building each with literal frames, setting its values and reading back
 * frames, images, visible texts or drawing operations. The expected numbers are geometry worked
 * out from the frame given at construction, so a changed frame means new expectations. Tests that
 * tap or read visible texts first put the view into the fixture's window, while the colour and
 * row-model tests use no window. The badge has its own fixture, because it is read through a host
 * button and is drawn in a display pass rather than built from labels.
 */
#include "support/WidgetTest.h"

#include <algorithm>

#include "shell/AddBadge.h"
#include "shell/HexColor.h"
#include "shell/MyBackView.h"
#include "shell/MyBottomBar.h"
#include "shell/MyDateLabel.h"
#include "shell/MyHomeButton.h"
#include "shell/MyPriceView.h"
#include "shell/cellInfo.h"
#include "ui/Button.h"
#include "uitest/Touches.h"
#include "uitest/ViewTree.h"

namespace lirvo::testing {
namespace {

using SmallWidgetsTest = support::WidgetTest;

TEST(HexColorTest, TextsBecomeColoursOrClear) {
    struct Case {
        const char* text;
        const char* colour;
    };
    // A usable text leaves exactly six characters once the surrounding blanks and the prefix are
    // gone. " #ff8800 " is trimmed to "#ff8800", loses its "#", and splits into ff, 88 and 00,
    // giving 255, 136 and 0 with alpha 1. A wrong length gives the clear colour with alpha 0,
    // which differs from the opaque black that six unreadable characters give.
    const Case cases[] = {
        {" #ff8800 ", "rgba(255,136,0,1)"},
        {"0xF56A0C", "rgba(245,106,12,1)"},
        {"\n0x#112233\t", "rgba(17,34,51,1)"}, // "0x", then "#"
        {"ffffff", "rgba(255,255,255,1)"},
        {"FFF", "rgba(0,0,0,0)"},
        {"#FFF", "rgba(0,0,0,0)"},         // three digits left after "#"
        {"#FF88001", "rgba(0,0,0,0)"},     // seven digits
        {"##FF8800", "rgba(0,0,0,0)"},     // only one "#" goes
        {"GG8800", "rgba(0,136,0,1)"},     // a pair that is no number gives 0
        {"FF 800", "rgba(255,0,0,1)"},     // so does a blank inside
        {"ＦＦ８８００", "rgba(0,0,0,1)"}, // six characters, none of them ASCII digits
        {"", "rgba(0,0,0,0)"},
    };
    // The text is quoted in the failure message so that blanks at its ends can be seen.
    for (const Case& c : cases) {
        EXPECT_EQ(hexColor::colorWithHexString(c.text).description(), c.colour) << '"' << c.text << '"';
    }
}

// The host button sits at (100, 100) in the window and is 80 x 49, so a point in the badge's frame
// needs 100 added on both axes, plus the badge's own offset, to become a tap point.
class BadgeTest : public support::WidgetTest {
protected:
    // The operations the badge drew at its last display pass.
    std::vector<ui::DrawOperation> drawnFor(std::int32_t value) {
        // The value has to be set before the settle, since the display pass is what turns it into
        // drawing operations. Reading the operations without settling would show those of the
        // value before.
        addbadge::setBadgeNum(*host, value);
        ui::test::settle();
        return addbadge::badgeView(*host)->drawnOperations();
    }

    std::shared_ptr<ui::Button> host = std::make_shared<ui::Button>(ui::Rect{100, 100, 80, 49});
    int taps{0};

    void SetUp() override {
        support::WidgetTest::SetUp();
        // The tap count belongs to the host, not to the badge, so it rises only when a touch gets
        // through to the button.
        host->addAction(
            "tabTapped:", [this](ui::Control&, const ui::Event*) { ++taps; },
            ui::controlEvent::kTouchUpInside);
        window->addSubview(host);
    }
};

TEST_F(BadgeTest, EachCountHasItsBackgroundAndDigitPlaces) {
    struct Case {
        std::int32_t value;
        ui::Rect background;
        std::vector<double> digitX;
        std::vector<std::string> digits;
    };
    // Digits start 9 points inside the background's left edge and follow each other at 7 points:
    // the one-digit background begins at 5, so its digit is at 5 + 9 = 14, while 128 has digits at
    // 9, 16 and 23. The background grows with the digit count, from 24 through 32 and 41 to 49
    // points. A count above four digits is drawn as 9999, as the last row shows.
    const Case cases[] = {
        {7, {5, 0, 24, 24}, {14}, {"num7.png"}},
        {128, {0, 0, 41, 24}, {9, 16, 23}, {"num1.png", "num2.png", "num8.png"}},
        {10, {0, 0, 32, 24}, {9, 16}, {"num1.png", "num0.png"}},
        {9999, {0, 0, 49, 24}, {9, 16, 23, 30}, {"num9.png", "num9.png", "num9.png", "num9.png"}},
        {12345, {0, 0, 49, 24}, {9, 16, 23, 30}, {"num9.png", "num9.png", "num9.png", "num9.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const auto ops = drawnFor(c.value);
        // One operation is expected for the background and one for each digit, and the background
        // comes first so that the digits are painted over it. The assertion stops the test here on
        // a mismatch, as the loop below indexes by digit.
        ASSERT_EQ(ops.size(), c.digits.size() + 1);
        EXPECT_EQ(ops[0].kind, "drawImage");
        EXPECT_EQ(ops[0].rect, c.background);
        ASSERT_NE(ops[0].image, nullptr);
        EXPECT_EQ(ops[0].image->name(), "number_bg.png");
        EXPECT_EQ(ops[0].image->leftCapWidth(), 12);
        for (std::size_t i = 0; i < c.digits.size(); ++i) {
            EXPECT_EQ(ops[i + 1].rect, (ui::Rect{c.digitX[i], 5, 7, 14}));
            ASSERT_NE(ops[i + 1].image, nullptr);
            EXPECT_EQ(ops[i + 1].image->name(), c.digits[i]);
        }
        EXPECT_FALSE(addbadge::badgeView(*host)->isHidden());
        EXPECT_EQ(addbadge::badgeNum(*host), c.value) << "the value is kept as given";
    }

    // Zero hides the badge, and -3 comes straight after it on purpose: finding the badge shown
    // again proves that a negative count clears the hidden state even though it draws nothing.
    addbadge::setBadgeNum(*host, 0);
    EXPECT_TRUE(addbadge::badgeView(*host)->isHidden());
    EXPECT_TRUE(drawnFor(-3).empty()) << "nothing below 1, though shown";
    EXPECT_FALSE(addbadge::badgeView(*host)->isHidden());
}

TEST_F(BadgeTest, AHostHasOneBadgeInItsCornerThatTouchesPassThrough) {
    // The badge is made on the first request and found again on later ones, so two calls give the
    // same view and the tag search finds one. Its frame ends at 30 + 50 = 80, the host's right
    // edge, and starts at the host's top.
    auto badge = addbadge::badgeView(*host);
    EXPECT_EQ(addbadge::badgeView(*host), badge);
    EXPECT_EQ(badge->tag(), 1322);
    EXPECT_EQ(badge->frame(), (ui::Rect{30, 0, 50, 33}));
    EXPECT_EQ(ui::test::findViewsWithTag(*host, 1322).size(), 1u);

    addbadge::setBadgeNum(*host, 3);
    // In window coordinates the badge covers x from 130 to 180 and y from 100 to 133, so this
    // point is well inside it.
    ASSERT_TRUE(ui::test::tapAt({155, 115})) << ui::test::lastRefusal(); // on the badge
    EXPECT_EQ(taps, 1) << "the tap reaches the button beneath";

    // The settle uses up any redraw still due from the count of 3. Without it, the needsDisplay
    // check below could not tell that redraw from one asked for by setBadgeValue.
    ui::test::settle();
    badge->setBadgeValue(42);
    EXPECT_EQ(addbadge::badgeNum(*host), 42);
    EXPECT_FALSE(badge->needsDisplay()) << "stored without drawing";
}

// The mark's left edge is the view's width less the price's width less the mark's own 10 points.
// With no price that is 100 - 0 - 10 = 90, with "299" it is 100 - 30 - 10 = 60, and with "1299" at
// 14 points it is 100 - 28 - 10 = 62. Each setter used here has to lay the mark out again, or it
// would overlap the price or stand away from it.
TEST_F(SmallWidgetsTest, ThePriceMarkEndsWhereThePriceBegins) {
    auto price = std::make_shared<MyPriceView>(ui::Rect{200, 10, 100, 30});
    EXPECT_EQ(price->markLabel().frame(), (ui::Rect{0, 20, 100, 10}));
    EXPECT_EQ(price->priceLabel().frame(), (ui::Rect{0, 0, 100, 30}));
    EXPECT_EQ(price->subviews().front().get(), &price->markLabel()) << "the mark lies behind the price";

    price->setMark("￥");
    EXPECT_EQ(price->markLabel().frame(), (ui::Rect{90, 18, 10, 12})) << "no price: at the right edge";
    price->setText("299"); // 3 x 10 points in the 20-point font
    EXPECT_EQ(price->markLabel().frame(), (ui::Rect{60, 18, 10, 12}));
    price->setText("1299");
    EXPECT_EQ(price->markLabel().frame(), (ui::Rect{50, 18, 10, 12})) << "a wider price pushes it left";
    price->setPriceFont(ui::Font::systemFontOfSize(14));
    EXPECT_EQ(price->markLabel().frame(), (ui::Rect{62, 18, 10, 12})) << "4 x 7 points";

    // The mark stays on the view's bottom edge: a height of 24 in a view 30 high puts its top at
    // 6, where the earlier height of 12 put it at 18. The width remains 10 although the font is
    // larger.
    price->setMarkFont(ui::Font::systemFontOfSize(20));
    EXPECT_EQ(price->markLabel().frame(), (ui::Rect{62, 6, 10, 24})) << "only the height follows the font";

    // One colour setter serves both labels, so mark and price cannot drift apart in colour.
    price->setTextColor(ui::Color::redColor());
    EXPECT_EQ(price->markLabel().textColor(), ui::Color::redColor());
    EXPECT_EQ(price->priceLabel().textColor(), ui::Color::redColor());
    window->addSubview(price);
    EXPECT_EQ(ui::test::visibleTexts(*window), (std::vector<std::string>{"1299", "￥"}))
        << "the price label spans the view, so it reads first";
}

TEST_F(SmallWidgetsTest, TheTagTextSitsOnItsPicture) {
    MyBackView tag({0, 0, 60, 15});
    EXPECT_EQ(tag.bankBgView().frame(), (ui::Rect{0, 0, 60, 15}));
    // The text starts 13 points in and takes the rest of the width, 60 - 13 = 47, so it is centred
    // in that part and not in the whole picture.
    EXPECT_EQ(tag.backLabel().frame(), (ui::Rect{13, 0, 47, 15}));
    EXPECT_EQ(tag.backLabel().textColor(), ui::Color::whiteColor());
    EXPECT_EQ(tag.backLabel().textAlignment(), ui::TextAlignment::Center);
    tag.setText("返50");
    tag.setFont(ui::Font::boldSystemFontOfSize(9));
    EXPECT_EQ(tag.backLabel().text(), "返50");
    EXPECT_EQ(tag.backLabel().font(), ui::Font::boldSystemFontOfSize(9));
}

TEST_F(SmallWidgetsTest, AHomeFormRowShowsItsCaptionAndValue) {
    // The icon and the arrow are centred in the row's height of 48: (48 - 25) / 2 = 11.5 and (48 -
    // 10) / 2 = 19. The value label ends at 160 + 136 = 296, which leaves 8 points before the
    // arrow at 304.
    auto row = std::make_shared<MyHomeButton>(ui::Rect{0, 100, 320, 48});
    EXPECT_EQ(row->valueStyle(), 0);
    EXPECT_EQ(row->iconImageView().frame(), (ui::Rect{9, 11.5, 23.5, 25}));
    EXPECT_EQ(row->iconImageView().contentMode(), ui::ContentMode::ScaleAspectFill);
    EXPECT_EQ(row->titleLabel().frame(), (ui::Rect{43, 0, 120, 48}));
    // The style picked at construction decides which of the two right-hand labels exists, and the
    // other is null. Code that reads either one has to check the style or the pointer first.
    ASSERT_NE(row->valueLabel(), nullptr);
    EXPECT_EQ(row->dateLabel(), nullptr);
    EXPECT_EQ(row->valueLabel()->frame(), (ui::Rect{160, 0, 136, 48}));
    EXPECT_EQ(row->valueLabel()->textAlignment(), ui::TextAlignment::Right);
    EXPECT_EQ(row->indicatorView().frame(), (ui::Rect{304, 19, 7, 10}));
    EXPECT_EQ(row->indicatorView().image()->name(), "home_indicator_icon.png");
    auto pressed = row->backgroundImageForState(ui::controlState::kHighlighted);
    ASSERT_NE(pressed, nullptr);
    EXPECT_EQ(pressed->solidColor(), ui::Color::colorWithRGB255(233, 233, 233));
    EXPECT_EQ(pressed->size(), (ui::Size{1, 1}));

    // The icon is given without its extension, and the image that results carries the name with
    // ".png".
    row->setIcon("home_price_icon");
    row->setTitle("价格");
    row->setValue("不限");
    window->addSubview(row);
    EXPECT_EQ(row->iconImageView().image()->name(), "home_price_icon.png");
    EXPECT_EQ(ui::test::visibleTexts(*window), (std::vector<std::string>{"价格", "不限"}));

    // The search values ride along unseen.
    row->setCityId("0101");
    // The visible texts are compared with the same list as before, so a search value that leaked
    // into a label would show up as an extra or changed entry.
    row->setPriceResultArray(core::Value::array({"0", "5000"}));
    EXPECT_EQ(row->cityId(), "0101");
    EXPECT_EQ(ui::test::visibleTexts(*window), (std::vector<std::string>{"价格", "不限"}));
}

TEST_F(SmallWidgetsTest, TheDateRowHandsThePairToItsDateLabel) {
    auto row = std::make_shared<MyHomeButton>(ui::Rect{0, 100, 320, 48}, MyHomeButton::kDateStyle);
    EXPECT_EQ(row->valueLabel(), nullptr);
    ASSERT_NE(row->dateLabel(), nullptr);
    EXPECT_EQ(row->dateLabel()->className(), "MyDateLabel");
    EXPECT_EQ(row->dateLabel()->frame(), (ui::Rect{160, 0, 136, 48}));
    // The row keeps the joined text as its value and also passes it on. The date label takes it
    // apart at the blank, so "2014-03-09" gives day "09" and month "03月", and "2014-03-10" gives
    // the second day "10".
    row->setValue("2014-03-09 2014-03-10");
    EXPECT_EQ(row->value(), "2014-03-09 2014-03-10");
    auto dates = std::dynamic_pointer_cast<MyDateLabel>(row->dateLabel());
    ASSERT_NE(dates, nullptr);
    EXPECT_EQ(dates->dateText(), "2014-03-09 2014-03-10");
    EXPECT_EQ(dates->dayLabel1().text(), "09");
    EXPECT_EQ(dates->dayLabel2().text(), "10");
    EXPECT_EQ(dates->monthLabel1().text(), "03月");
    // Just the presence of a weekday is checked, which leaves its wording free.
    EXPECT_FALSE(dates->weekLabel2().text().empty());
    window->addSubview(row);
    const auto texts = ui::test::visibleTexts(*window);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "2014-03-09 2014-03-10"), 0)
        << "the pair is laid out, not shown whole";
    EXPECT_NE(std::find(texts.begin(), texts.end(), "09"), texts.end());
}

TEST_F(SmallWidgetsTest, TheBottomBarPlacesItsThreeButtons) {
    // In a bar 320 wide the outer buttons keep 15 points from the edges, as 275 + 30 = 305 = 320 -
    // 15, and the middle one starts at (320 - 30) / 2 = 145.
    auto bar = std::make_shared<MyBottomBar>(ui::Rect{0, 431, 320, 49});
    ASSERT_EQ(bar->subviews().size(), 1u) << "the background";
    // An unknown type leaves the slot null instead of holding an empty button, so callers of
    // midBtn must expect null.
    bar->setMidItemType(9);
    EXPECT_EQ(bar->midBtn(), nullptr);
    EXPECT_EQ(bar->subviews().size(), 1u) << "type 9 adds nothing";
    EXPECT_EQ(MyBottomBar::buttonWithType(-1), nullptr);

    bar->setLeftItemType(3);
    bar->setMidItemType(4);
    bar->setRightItemType(8);
    EXPECT_EQ(bar->leftBtn()->frame(), (ui::Rect{15, 12, 30, 30}));
    EXPECT_EQ(bar->midBtn()->frame(), (ui::Rect{145, 12, 30, 30}));
    EXPECT_EQ(bar->rightBtn()->frame(), (ui::Rect{275, 12, 30, 30}));
    EXPECT_EQ(bar->leftBtn()->imageForState(ui::controlState::kNormal)->name(), "bottom_icon_back.png");
    EXPECT_EQ(bar->midBtn()->imageForState(ui::controlState::kNormal)->name(), "bottom_icon_share.png");
    EXPECT_EQ(bar->rightBtn()->imageForState(ui::controlState::kNormal)->name(), "bottom_icon_refresh.png");
    EXPECT_EQ(bar->midItemType(), 4);

    auto screen = std::make_shared<int>(0);
    int shares = 0;
    // The target given here ties the action's life to a screen object. The bar must not keep that
    // object alive, or the reset below would not silence the action.
    bar->addMidTarget(screen, "shareClicked:", [&](ui::Control&, const ui::Event*) { ++shares; });
    window->addSubview(bar);
    ASSERT_TRUE(ui::test::tap(*bar->midBtn()));
    EXPECT_EQ(shares, 1);
    screen.reset();
    // The tap itself still succeeds, because the button stays in place and enabled; just the
    // action is skipped.
    ASSERT_TRUE(ui::test::tap(*bar->midBtn()));
    EXPECT_EQ(shares, 1) << "the screen is gone";

    // A new type takes the place of the earlier button.
    bar->setLeftItemType(0);
    // Four is the background and three buttons. A left button that was added without removing the
    // earlier one would make it five.
    EXPECT_EQ(bar->subviews().size(), 4u);
    EXPECT_EQ(bar->leftBtn()->imageForState(ui::controlState::kNormal)->name(), "bottom_icon_cancel.png");
}

TEST(CellInfoTest, ARowHoldsItsTargetWeakly) {
    auto screen = std::make_shared<int>(0);
    int opened = 0;
    // The action is stored beside its target, and perform reports whether it ran. Once the target
    // is gone it returns false and leaves the action alone, even though the action itself could
    // still be called.
    auto row = cellInfo::info(
        "关于我们", screen, "selAboutUs:", [&] { ++opened; }, nullptr);
    EXPECT_EQ(row->title(), "关于我们");
    EXPECT_TRUE(row->userInfo().isNull());
    EXPECT_TRUE(row->perform());
    EXPECT_EQ(opened, 1);
    // The weak pointer shows that the reset really destroyed the object. Checking the row's null
    // target alone would not prove that nothing else held it.
    std::weak_ptr<int> gone = screen;
    screen.reset();
    EXPECT_TRUE(gone.expired()) << "the row does not keep its screen";
    EXPECT_EQ(row->target(), nullptr);
    EXPECT_FALSE(row->perform());
    EXPECT_EQ(opened, 1);

    // A row may have neither target nor action and still carry its extra value.
    auto withInfo = cellInfo::info("版本", {}, "", {}, nullptr, core::Value("2.1"));
    EXPECT_EQ(withInfo->userInfo(), core::Value("2.1"));
}

} // namespace
} // namespace lirvo::testing
