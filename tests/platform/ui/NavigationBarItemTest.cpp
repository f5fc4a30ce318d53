/*
 * Drives a navigation bar that stands alone in the window, without a controller, and the device's
 * orientation notices. The bar test pushes one item, settles the layout, then taps by visible text
 * and reads which actions arrived. The device test counts posted notices while generation is off
 * and then on, and ends by resetting the kit to see the device return to its starting state.
 */
#include "KitTest.h"

#include "core/NotificationCenter.h"
#include "ui/BarButtonItem.h"
#include "ui/Device.h"
#include "ui/NavigationBar.h"
#include "uitest/Touches.h"
#include "uitest/ViewTree.h"

#include <algorithm>

namespace {

// Matches a whole visible text, not a part of one: "Sign in" would not find "Sign in here."
bool shows(const std::string& text) {
    std::vector<std::string> texts = ui::test::visibleTexts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

class NavigationBarItemTest : public KitTest {};

TEST_F(NavigationBarItemTest, ABarOfItsOwnShowsItsItemAndItsButtonsSendTheItemsActions) {
    // The height starts at 0, so the height checked below can come only from sizeToFit().
    auto bar = std::make_shared<ui::NavigationBar>(ui::Rect{0, 0, 320, 0});
    window->addSubview(bar);
    auto item = std::make_shared<ui::NavigationItem>();
    item->setTitle("example.com");
    item->setPrompt("Sign in here.");
    auto owner = std::make_shared<int>(0);
    std::vector<std::string> sent;
    auto cancel = ui::BarButtonItem::withSystemItem(ui::BarButtonSystemItem::Cancel);
    cancel->setTarget(owner, "cancel:", [&](ui::BarButtonItem&) { sent.push_back("cancel"); });
    auto done = ui::BarButtonItem::withSystemItem(ui::BarButtonSystemItem::Done);
    done->setTarget(owner, "done:", [&](ui::BarButtonItem&) { sent.push_back("done"); });
    item->setLeftBarButtonItem(cancel);
    item->setRightBarButtonItem(done);
    bar->pushNavigationItem(item, false);
    bar->sizeToFit();
    ui::test::settle();

    EXPECT_EQ(bar->frame().height(), ui::NavigationBar::kHeight + ui::NavigationBar::kPromptHeight);
    for (const char* text : {"Sign in here.", "example.com", "Cancel", "Done"}) {
        EXPECT_TRUE(shows(text)) << text;
    }
    ASSERT_TRUE(ui::test::tapText("Done"));
    ASSERT_TRUE(ui::test::tapText("Cancel"));
    // The order is that of the taps, Done first, which shows that each button ran its own action.
    EXPECT_EQ(sent, (std::vector<std::string>{"done", "cancel"}));

    // Without a prompt the bar fits to one line; a disabled item sends nothing.
    item->setPrompt("");
    done->setEnabled(false);
    bar->sizeToFit();
    bar->setNeedsLayout();
    ui::test::settle();
    EXPECT_EQ(bar->frame().height(), ui::NavigationBar::kHeight);
    EXPECT_FALSE(shows("Sign in here."));
    // The result is not asserted, since the tap may well land on something; what counts is that
    // sent stays at 2.
    ui::test::tapText("Done"); // lands on the bar behind the disabled button
    EXPECT_EQ(sent.size(), 2u);
}

TEST_F(NavigationBarItemTest, TurningThePhoneIsPostedOnlyWhileNotificationsAreOn) {
    ui::Device& device = ui::Device::currentDevice();
    int posted = 0;
    auto observer = core::NotificationCenter::defaultCenter().addObserver(
        ui::Device::kOrientationDidChangeNotification, nullptr, [&](const core::Notification&) { ++posted; });
    // Nothing is posted, yet the new orientation is kept: that is why setting LandscapeLeft again
    // below counts as unchanged and only the turn to Portrait raises posted to 1.
    device.setOrientation(ui::DeviceOrientation::LandscapeLeft);
    EXPECT_EQ(posted, 0);
    device.beginGeneratingDeviceOrientationNotifications();
    device.setOrientation(ui::DeviceOrientation::LandscapeLeft); // unchanged
    device.setOrientation(ui::DeviceOrientation::Portrait);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(device.orientation(), ui::DeviceOrientation::Portrait);
    // Leaves Portrait first, so that finding Portrait after the reset proves the reset did it.
    device.setOrientation(ui::DeviceOrientation::FaceUp);
    ui::test::resetKit();
    EXPECT_EQ(device.orientation(), ui::DeviceOrientation::Portrait);
    EXPECT_FALSE(device.isGeneratingDeviceOrientationNotifications());
}

} // namespace
