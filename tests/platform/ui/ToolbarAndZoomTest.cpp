#include "platform/ui/KitTest.h"

#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/ScrollView.h"
#include "ui/Toolbar.h"
#include "ui/ViewAnimation.h"
#include "uitest/Touches.h"
#include "uitest/ViewTree.h"

#include <string>
#include <vector>

using namespace ui;

namespace {

using ToolbarAndZoomTest = KitTest;

// Items left to right from the margin, the flexible space taking the rest;
// a tap sends the item's action, a changed title shows once told.
TEST_F(ToolbarAndZoomTest, AToolbarShowsItsItemsAsButtons) {
    auto bar = std::make_shared<Toolbar>(Rect{0, 425, 320, 55});
    window->addSubview(bar);
    auto owner = std::make_shared<int>(0);
    std::vector<std::string> sent;
    auto cancel = BarButtonItem::withTitle("取消", BarButtonItemStyle::Done);
    cancel->setWidth(60);
    cancel->setTarget(owner, "cancel", [&](BarButtonItem&) { sent.push_back("cancel"); });
    auto choose = BarButtonItem::withTitle("选取", BarButtonItemStyle::Done);
    choose->setWidth(60);
    choose->setTarget(owner, "choose", [&](BarButtonItem&) { sent.push_back("choose"); });
    bar->setItems({cancel, BarButtonItem::withSystemItem(BarButtonSystemItem::FlexibleSpace), choose});

    EXPECT_EQ(bar->buttonForItem(*cancel)->frame(), Rect(12, 12.5, 60, 30));
    EXPECT_EQ(bar->buttonForItem(*choose)->frame(), Rect(248, 12.5, 60, 30));
    EXPECT_EQ(test::visibleTexts(*window), (std::vector<std::string>{"取消", "选取"}));
    ASSERT_TRUE(test::tapText("选取"));
    ASSERT_TRUE(test::tapText("取消"));
    EXPECT_EQ(sent, (std::vector<std::string>{"choose", "cancel"}));

    choose->setTitle("重试");
    choose->setEnabled(false);
    bar->itemsChanged();
    EXPECT_TRUE(test::findVisibleViewWithText(*window, "重试"));
    EXPECT_FALSE(bar->buttonForItem(*choose)->isEnabled());
    test::tapText("重试"); // a disabled button ignores the touch
    EXPECT_EQ(sent.size(), 2u);
}

class Zoomer final : public ScrollViewDelegate {
public:
    std::shared_ptr<View> target;
    int zooms{0};
    std::vector<double> ended;
    std::shared_ptr<View> viewForZoomingInScrollView(ScrollView&) override { return target; }
    void scrollViewDidZoom(ScrollView&) override { ++zooms; }
    void scrollViewDidEndZooming(ScrollView&, View*, double scale) override { ended.push_back(scale); }
};

// The zoom scales the delegate's view within the minimum and maximum; the
// content is the scaled view, from the origin.
TEST_F(ToolbarAndZoomTest, ZoomScalesTheDelegatesViewWithinItsRange) {
    auto scroll = std::make_shared<ScrollView>(Rect{0, 0, 320, 480});
    window->addSubview(scroll);
    auto picture = std::make_shared<ImageView>(Rect{0, 0, 1536, 2048});
    scroll->addSubview(picture);
    scroll->setMinimumZoomScale(0.25);
    scroll->setMaximumZoomScale(1.0);

    scroll->setZoomScale(0.5); // no delegate: kept, nothing scaled
    EXPECT_EQ(scroll->zoomScale(), 0.5);
    EXPECT_EQ(picture->frame(), Rect(0, 0, 1536, 2048));
    EXPECT_FALSE(scroll->userZoomedTo(0.5));

    auto zoomer = std::make_shared<Zoomer>();
    zoomer->target = picture;
    scroll->setDelegate(zoomer);
    struct Case {
        double asked, kept;
    } cases[] = {{0.5, 0.5}, {0.1, 0.25}, {3, 1.0}};
    for (const Case& c : cases) {
        scroll->setZoomScale(c.asked);
        EXPECT_EQ(scroll->zoomScale(), c.kept);
        EXPECT_EQ(picture->frame(), Rect(0, 0, 1536 * c.kept, 2048 * c.kept));
        EXPECT_EQ(scroll->contentSize(), Size(1536 * c.kept, 2048 * c.kept));
    }
    EXPECT_EQ(zoomer->zooms, 3);
    EXPECT_TRUE(scroll->userZoomedTo(0.3));
    EXPECT_EQ(zoomer->ended, std::vector<double>{0.3});
    EXPECT_EQ(picture->bounds().size, Size(1536, 2048)); // the view keeps its own size
}

// Removing a view's layer animations ends its running view animations:
// their completions hear NO on the next turn, not YES at their end.
TEST_F(ToolbarAndZoomTest, RemovingAViewsAnimationsInterruptsThem) {
    auto panel = View::create({0, 0, 100, 40});
    window->addSubview(panel);
    auto other = View::create({0, 0, 100, 40});
    window->addSubview(other);
    std::vector<bool> panelHeard, otherHeard;
    ViewAnimation::animate(
        0.5, [&] { panel->setAlpha(0.5); }, [&](bool finished) { panelHeard.push_back(finished); });
    ViewAnimation::animate(
        0.5, [&] { other->setAlpha(0.5); }, [&](bool finished) { otherHeard.push_back(finished); });
    panel->layer().removeAllAnimations();
    EXPECT_TRUE(panelHeard.empty());
    test::settle();
    EXPECT_EQ(panelHeard, std::vector<bool>{false});
    test::advance(1);
    EXPECT_EQ(panelHeard, std::vector<bool>{false});
    EXPECT_EQ(otherHeard, std::vector<bool>{true});
    EXPECT_EQ(ViewAnimation::pendingCount(), 0u);
    EXPECT_TRUE(ViewAnimation::log()[0].interrupted);
    EXPECT_FALSE(ViewAnimation::log()[1].interrupted);
}

} // namespace
