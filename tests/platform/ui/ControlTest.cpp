/*
 * Follows touches from the window to control events, and checks how buttons choose per-state
 * values and lay out their parts. A tap helper or a hand-made touch enters through the window, the
 * view hit there turns it into events, and each registered target or action for that event adds to
 * a log or counter. The return value of a tap tells whether the touch reached a view, while the
 * log tells whether an action ran; the tests keep these two apart. Layout is checked with
 * worked-out frames, which need the system font and the named images to have the sizes assumed.
 */
#include "platform/ui/KitTest.h"

#include "ui/Button.h"
#include "ui/PageControl.h"
#include "uitest/Touches.h"
#include "uitest/ViewTree.h"

using namespace ui;

namespace {

using ControlTest = KitTest;

// A screen that receives button actions.
class ControlScreen {
public:
    // Takes the sender, while touchDown takes nothing: a target's method may have either form.
    void search(Button& sender) { log.push_back("search:" + sender.currentTitle()); }
    void touchDown() { log.push_back("down"); }
    std::vector<std::string> log;
};

// The title is set for the normal state only and serves other states through the fallback.
std::shared_ptr<Button> makeButton(Rect frame, std::string title = "搜索") {
    auto b = Button::buttonWithType(ButtonType::Custom);
    b->setFrame(frame);
    b->setTitle(title, controlState::kNormal);
    return b;
}

TEST_F(ControlTest, ATapSendsTouchDownThenTouchUpInsideToTheTargets) {
    auto screen = std::make_shared<ControlScreen>();
    auto button = makeButton({10, 356.5, 300, 48});
    button->addTarget(screen, &ControlScreen::search, "selSearchButton:", controlEvent::kTouchUpInside);
    button->addTarget(screen, &ControlScreen::touchDown, "touchDown", controlEvent::kTouchDown);
    window->addSubview(button);

    EXPECT_TRUE(test::tap(*button));
    // The search action was registered first but comes second, because the order follows the
    // touch, down before up, and not the registration.
    EXPECT_EQ(screen->log, (std::vector<std::string>{"down", "search:搜索"}));
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(button->actionsForControlEvent(controlEvent::kTouchUpInside),
              (std::vector<std::string>{"selSearchButton:"}));
}

TEST_F(ControlTest, ATapOnACoveredButtonDoesNothing) {
    auto screen = std::make_shared<ControlScreen>();
    auto button = makeButton({0, 0, 100, 40});
    button->addTarget(screen, &ControlScreen::search, "selSearchButton:", controlEvent::kTouchUpInside);
    window->addSubview(button);
    // Added after the button, the cover lies in front of it and is found first by the hit test.
    auto cover = View::create({0, 0, 320, 480}); // the mask of a pop-up
    window->addSubview(cover);

    EXPECT_FALSE(test::tap(*button));
    // This is the same spot as the button's centre. The tap counts as delivered because the cover
    // took it, though no action ran.
    EXPECT_TRUE(test::tapAt({50, 20})); // the finger lands on the cover
    EXPECT_TRUE(screen->log.empty());

    cover->setUserInteractionEnabled(false); // a cover that lets touches through
    EXPECT_TRUE(test::tap(*button));
    EXPECT_EQ(screen->log.size(), 1u);
}

TEST_F(ControlTest, TapNeedsTheControlOnScreenTakingTouchesAndEnabled) {
    // Each case spoils one condition and leaves the others met, so a failure points at that
    // condition alone.
    struct Case {
        const char* what;
        std::function<void(View& parent, Button& button)> change;
    } cases[] = {
        {"hidden", [](View&, Button& b) { b.setHidden(true); }},
        {"transparent", [](View&, Button& b) { b.setAlpha(0); }},
        {"disabled", [](View&, Button& b) { b.setEnabled(false); }},
        {"no touches", [](View&, Button& b) { b.setUserInteractionEnabled(false); }},
        {"hidden parent", [](View& p, Button&) { p.setHidden(true); }},
        {"parent takes no touches", [](View& p, Button&) { p.setUserInteractionEnabled(false); }},
        {"not in a window", [](View& p, Button&) { p.removeFromSuperview(); }},
    };
    for (const auto& c : cases) {
        int taps = 0;
        // Parent and button are made anew in each pass, so one case's change cannot leak into the
        // next.
        auto parent = View::create({0, 0, 320, 100});
        auto button = makeButton({0, 0, 100, 40});
        button->addAction(
            "tap:", [&](Control&, const Event*) { ++taps; }, controlEvent::kTouchUpInside);
        parent->addSubview(button);
        window->addSubview(parent);
        c.change(*parent, *button);
        EXPECT_FALSE(test::tap(*button)) << c.what;
        EXPECT_EQ(taps, 0) << c.what;
        // In the "not in a window" case the parent is already out, so removing it a second time
        // has to do nothing.
        parent->removeFromSuperview();
    }
}

TEST_F(ControlTest, AGoneTargetIsNotCalled) {
    auto screen = std::make_shared<ControlScreen>();
    auto button = makeButton({0, 0, 100, 40});
    button->addTarget(screen, &ControlScreen::search, "selSearchButton:", controlEvent::kTouchUpInside);
    window->addSubview(button);
    std::weak_ptr<ControlScreen> weak = screen;
    screen.reset();
    EXPECT_TRUE(weak.expired()) << "the button must not keep its target alive";
    // The touch still lands on the button and is reported as delivered; only the action is
    // skipped.
    EXPECT_TRUE(test::tap(*button)); // and does not crash
}

TEST_F(ControlTest, RemovingTargetsByEventAndName) {
    auto screen = std::make_shared<ControlScreen>();
    auto button = makeButton({0, 0, 100, 40});
    // One call registers the method for two events. Removing it for touch-down below must clear
    // that bit alone and leave touch-up in place, ahead of "own:" as registered.
    button->addTarget(screen, &ControlScreen::search,
                      "selSearchButton:", controlEvent::kTouchUpInside | controlEvent::kTouchDown);
    button->addAction(
        "own:", [](Control&, const Event*) {}, controlEvent::kTouchUpInside);
    button->removeTarget(screen.get(), "selSearchButton:", controlEvent::kTouchDown);
    EXPECT_TRUE(button->actionsForControlEvent(controlEvent::kTouchDown).empty());
    EXPECT_EQ(button->actionsForControlEvent(controlEvent::kTouchUpInside),
              (std::vector<std::string>{"selSearchButton:", "own:"}));
    // With a null target the removal is not tied to one object, so it also takes "own:", which was
    // added without a target.
    button->removeTarget(nullptr, "", controlEvent::kAllEvents);
    EXPECT_EQ(button->allControlEvents(), 0u);
}

TEST_F(ControlTest, DraggingReportsInsideOutsideAndWhereTheFingerLifts) {
    auto button = makeButton({100, 100, 100, 40});
    std::vector<std::string> events;
    for (auto [bit, name] : {std::pair{controlEvent::kTouchDown, "down"},
                             {controlEvent::kTouchDragInside, "dragInside"},
                             {controlEvent::kTouchDragOutside, "dragOutside"},
                             {controlEvent::kTouchDragExit, "exit"},
                             {controlEvent::kTouchDragEnter, "enter"},
                             {controlEvent::kTouchUpInside, "upInside"},
                             {controlEvent::kTouchUpOutside, "upOutside"}}) {
        std::string n = name;
        // Each closure keeps its own copy of the name, since it is called long after its loop pass
        // has ended.
        button->addAction(
            n, [&events, n](Control&, const Event*) { events.push_back(n); }, bit);
    }
    window->addSubview(button);

    auto touch = std::make_shared<Touch>(window, button, Point{150, 120}, 0);
    auto send = [&](TouchPhase phase, Point p) {
        // Only a move changes the position. The touch is created at the point where it begins, and
        // it is lifted at the point it last moved to.
        if (phase == TouchPhase::Moved) {
            touch->moveTo(p, 0);
        }
        touch->setPhase(phase);
        window->sendEvent(Event(EventType::Touches, EventSubtype::None, 0, {touch}));
    };
    send(TouchPhase::Began, {150, 120});
    EXPECT_TRUE(button->isHighlighted());
    send(TouchPhase::Moved, {160, 120});
    // The button ends at y 140, so with the 70 points of slop the limit is 210, and 300 is well
    // outside. The later point at 150 is below the button too, but only by 10.
    send(TouchPhase::Moved, {150, 300}); // more than 70 points below: outside
    EXPECT_FALSE(button->isHighlighted());
    send(TouchPhase::Moved, {150, 150}); // within the slop: inside again
    send(TouchPhase::Moved, {150, 300});
    send(TouchPhase::Ended, {150, 300});
    // A move that crosses the limit reports twice, first the drag with its new side, then the
    // crossing: "dragOutside", "exit" on the way out and "dragInside", "enter" on the way back.
    EXPECT_EQ(events, (std::vector<std::string>{"down", "dragInside", "dragOutside", "exit", "dragInside",
                                                "enter", "dragOutside", "exit", "upOutside"}));
}

struct StateCase {
    std::uint32_t state;
    const char* title;
    const char* image;
};

TEST_F(ControlTest, PerStateValuesFallBackToTheStateThatApplies) {
    auto button = Button::buttonWithType(ButtonType::Custom);
    button->setTitle("normal", controlState::kNormal);
    button->setTitle("selected", controlState::kSelected);
    button->setTitle("sel+high", controlState::kSelected | controlState::kHighlighted);
    button->setImage(Image::imageNamed("menu_search.png"), controlState::kNormal);
    button->setImage(Image::imageNamed("menu_search_selected.png"), controlState::kSelected);
    button->setTitleColor(Color::colorWithRGB255(31, 208, 3), controlState::kNormal);

    // Title and image fall back separately. For selected plus highlighted the title has its own
    // entry, but the image has none and uses the selected one. Disabled has no entry at all, so
    // alone it gives the normal values and together with selected the selected ones.
    const StateCase cases[] = {
        {controlState::kNormal, "normal", "menu_search.png"},
        {controlState::kHighlighted, "normal", "menu_search.png"},
        {controlState::kSelected, "selected", "menu_search_selected.png"},
        {controlState::kSelected | controlState::kHighlighted, "sel+high", "menu_search_selected.png"},
        {controlState::kDisabled, "normal", "menu_search.png"},
        {controlState::kDisabled | controlState::kSelected, "selected", "menu_search_selected.png"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(button->titleForState(c.state), c.title) << c.state;
        ASSERT_TRUE(button->imageForState(c.state)) << c.state;
        EXPECT_EQ(button->imageForState(c.state)->name(), c.image) << c.state;
    }

    button->setSelected(true);
    EXPECT_EQ(button->currentTitle(), "selected");
    EXPECT_EQ(button->titleLabel().text(), "selected");
    EXPECT_EQ(button->currentImage()->name(), "menu_search_selected.png");
    // The colour was set for the normal state only and still applies while the button is selected.
    EXPECT_EQ(button->currentTitleColor(), Color::colorWithRGB255(31, 208, 3));
    EXPECT_EQ(button->currentBackgroundImage(), nullptr);
    // An empty optional removes the entry. The button stays selected, so its title now falls back
    // to the normal one.
    button->setTitle(std::nullopt, controlState::kSelected);
    EXPECT_EQ(button->currentTitle(), "normal");
}

TEST_F(ControlTest, ButtonsSizeAndPlaceTitleAndImage) {
    // Title "清空" in the system font 15 is 30 x 18; the image 30 x 30.
    auto button = Button::buttonWithType(ButtonType::Custom);
    button->setTitle("清空", controlState::kNormal);
    button->titleLabel().setFont(Font::systemFontOfSize(15));
    button->sizeToFit();
    EXPECT_EQ(button->frame().size, (Size{30, 18}));

    button->setImage(Image::imageNamed("refresh"), controlState::kNormal);
    button->setContentEdgeInsets({2, 4, 2, 4});
    button->sizeToFit();
    // Width is image 30 + title 30 + insets 4 + 4 = 68. Height is the taller part, 30, + 2 + 2 =
    // 34.
    EXPECT_EQ(button->frame().size, (Size{68, 34}));

    button->setFrame({0, 0, 100, 44});
    button->layoutIfNeeded();
    // The 60-point block is centred in the 92-point content area from x 4.
    EXPECT_EQ(button->imageView().frame(), (Rect{20, 7, 30, 30}));
    // The title follows the image at 20 + 30 = 50. Each part is centred by itself in the 40-point
    // content height from y 2: the image at 2 + 5 = 7, the title at 2 + 11 = 13.
    EXPECT_EQ(button->titleLabel().frame(), (Rect{50, 13, 30, 18}));

    // Insets on the image alone centre it inside them (the tab icons do this).
    auto tab = Button::buttonWithType(ButtonType::Custom);
    tab->setFrame({0, 0, 64, 64});
    tab->setImage(Image::imageNamed("menu_search.png"), controlState::kNormal);
    tab->setImageEdgeInsets({17, 17, 17, 17});
    tab->layoutIfNeeded();
    // The insets leave 64 - 34 = 30 points each way, exactly the size of the image.
    EXPECT_EQ(tab->imageView().frame(), (Rect{17, 17, 30, 30}));
}

TEST_F(ControlTest, PageControlDotsAndTaps) {
    auto pages = std::make_shared<PageControl>(Rect{100, 400, 120, 36});
    pages->setNumberOfPages(3);
    int changes = 0;
    pages->addAction(
        "pageChanged:", [&](Control&, const Event*) { ++changes; }, controlEvent::kValueChanged);
    window->addSubview(pages);
    pages->layoutIfNeeded();

    ASSERT_EQ(pages->subviews().size(), 3u);
    // 3 dots of 7 with 9 between: 39 wide, centred in 120.
    EXPECT_EQ(pages->subviews()[0]->frame(), (Rect{40.5, 14.5, 7, 7}));
    // Dots start 7 + 9 = 16 points apart, so the third is at 40.5 + 32 = 72.5. Vertically, (36 -
    // 7) / 2 = 14.5.
    EXPECT_EQ(pages->subviews()[2]->frame(), (Rect{72.5, 14.5, 7, 7}));

    // The control spans x 100 to 220, so its middle is at 160: 200 is in the right half, 110 in
    // the left.
    EXPECT_TRUE(test::tapAt({200, 418})); // right half: next page
    EXPECT_EQ(pages->currentPage(), 1);
    EXPECT_TRUE(test::tapAt({110, 418})); // left half: back
    EXPECT_EQ(pages->currentPage(), 0);
    EXPECT_TRUE(test::tapAt({110, 418})); // already at the first page: no change
    EXPECT_EQ(pages->currentPage(), 0);
    // Three taps but two changes, as the tap at the first page moved nothing and sent no event.
    EXPECT_EQ(changes, 2);

    // A page past the end is held to the last one, index 2 of 3. Cutting the number of pages to 1
    // pulls the current page back to 0 in the same way.
    pages->setCurrentPage(7);
    EXPECT_EQ(pages->currentPage(), 2);
    pages->setNumberOfPages(1);
    EXPECT_EQ(pages->currentPage(), 0);
    pages->setHidesForSinglePage(true);
    EXPECT_TRUE(pages->isHidden());
}

} // namespace
