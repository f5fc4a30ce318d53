/*
 * Drives layer animations and layer drawing through a clock that moves when a test advances it, so
 * each end time can be checked just before and just after it is due. The animation tests add
 * animations under a string key, step time forward, then look the key up again and read what the
 * stop callbacks recorded. The drawing test marks a layer dirty and settles the kit, because
 * drawing waits for the display pass. The fixture resets the kit before each test, so no animation
 * or window carries over.
 */
#include "platform/ui/KitTest.h"

#include "ui/GraphicsContext.h"
#include "ui/Layer.h"
#include "ui/Screen.h"
#include "uitest/Environment.h"

#include <cmath>
#include <numbers>

using namespace ui;

namespace {

using LayerTest = KitTest;

// Each call returns a fresh animation with no stop callback, so a test can change its copy without
// affecting another. The angles are radians, about 5.6 degrees to either side.
LayerAnimation rocking() {
    LayerAnimation rock;
    rock.keyPath = "transform.rotation.z";
    rock.fromValue = -0.0981748;
    rock.toValue = 0.0981748;
    rock.duration = 0.1;
    rock.autoreverses = true;
    rock.repeatCount = 4;
    return rock;
}

TEST_F(LayerTest, AnAnimationEndsAndIsRemovedWhenItsTimeHasPassed) {
    auto label = View::create({116, 208, 87, 64});
    window->addSubview(label);
    std::vector<bool> stops;
    LayerAnimation rock = rocking(); // 4 runs of 0.1 s there and back: 0.8 s
    rock.didStop = [&](bool finished) { stops.push_back(finished); };
    label->layer().addAnimation(rock, "摇摇定位中");

    // 0.79 s is just short of the 0.8 s end, and the next step reaches 0.81 s, so the two checks
    // bracket the moment of removal.
    test::advance(0.79);
    EXPECT_NE(label->layer().animationForKey("摇摇定位中"), nullptr);
    EXPECT_TRUE(stops.empty());
    test::advance(0.02);
    EXPECT_EQ(label->layer().animationForKey("摇摇定位中"), nullptr) << "removed on completion";
    EXPECT_EQ(stops, std::vector<bool>{true});

    // One that is kept stays, marked finished.
    LayerAnimation kept = rocking();
    kept.removedOnCompletion = false;
    label->layer().addAnimation(kept, "kept");
    test::advance(1);
    ASSERT_NE(label->layer().animationForKey("kept"), nullptr);
    EXPECT_TRUE(label->layer().isAnimationFinished("kept"));

    // One that repeats for ever never ends.
    LayerAnimation spinning = rocking();
    // An infinite count gives no end time; 60 s would be 75 full lengths of the finite version.
    spinning.repeatCount = HUGE_VAL;
    label->layer().addAnimation(spinning, "spin");
    test::advance(60);
    EXPECT_FALSE(label->layer().isAnimationFinished("spin"));
    EXPECT_EQ(label->layer().animationForKey("spin")->description(),
              "transform.rotation.z from -0.0981748 to 0.0981748 over 0.1s autoreverses repeat forever");
}

TEST_F(LayerTest, ReplacingOrRemovingBeforeTheEndTellsNotFinished) {
    auto view = View::create({0, 0, 10, 10});
    std::vector<std::string> stops;
    LayerAnimation first = rocking();
    first.didStop = [&](bool finished) { stops.push_back(finished ? "first done" : "first stopped"); };
    view->layer().addAnimation(first, "rock");
    LayerAnimation second = rocking();
    second.didStop = [&](bool finished) { stops.push_back(finished ? "second done" : "second stopped"); };
    // Reusing the key replaces the first animation, and its callback gets false during this call,
    // with no time advanced.
    view->layer().addAnimation(second, "rock");
    EXPECT_EQ(stops, std::vector<std::string>{"first stopped"});
    view->layer().removeAnimationForKey("rock");
    EXPECT_EQ(stops, (std::vector<std::string>{"first stopped", "second stopped"}));
    // Two seconds is past the 0.8 s both would have run, so an end still scheduled for either
    // would add a third entry.
    test::advance(2);
    EXPECT_EQ(stops.size(), 2u) << "no end after a removal";
    EXPECT_EQ(test::secondsUntilNextAnimationEnd(), std::nullopt);
}

TEST_F(LayerTest, TransitionsKeepTheirTypeAndKeyUntilTheyEnd) {
    auto calendar = View::create({0, 0, 320, 300});
    window->addSubview(calendar);
    calendar->layer().addAnimation(LayerAnimation::transition("rippleEffect", {}, 0.5), "animation");
    // This pointer refers to the layer's animation, so it is read only before finishAnimations
    // removes that animation.
    const LayerAnimation* ripple = calendar->layer().animationForKey("animation");
    ASSERT_NE(ripple, nullptr);
    EXPECT_TRUE(ripple->isTransition());
    EXPECT_EQ(ripple->type, "rippleEffect");
    EXPECT_EQ(ripple->description(), "transition rippleEffect over 0.5s");
    EXPECT_NEAR(*test::secondsUntilNextAnimationEnd(), 0.5, 1e-9);
    test::finishAnimations();
    EXPECT_EQ(calendar->layer().animationForKey("animation"), nullptr);
}

// The ring of a score: a layer that draws two sectors itself.
class RingLayer : public Layer {
public:
    double percent{0};
    double innerRadius{26};
    double outerRadius{30};

    void drawInContext(GraphicsContext& context) override {
        // Only the frame's size is used, since drawing is in the layer's own coordinates. A 61 by
        // 61 frame gives (30.5, 30.5), and the outer radius of 30 just fits.
        Point c{frame().width() / 2, frame().height() / 2};
        // percent is a fraction of a full turn: 0.55 gives about 3.46 radians, or 198 degrees.
        double theta = percent * 2 * std::numbers::pi;
        context.setFillColor(Color::colorWithRGBA(1.0, 0.404, 0, 1));
        // Starts at the top of the inner circle, where the first arc begins, so no stray line is
        // added. For 0.55 the inner arc runs from -90 to -288 degrees and the outer one comes
        // back, which encloses a band 4 wide instead of a full wedge.
        context.moveToPoint({c.x, c.y - innerRadius});
        context.addArc(c, innerRadius, -std::numbers::pi / 2, -std::numbers::pi / 2 - theta, true);
        context.addArc(c, outerRadius, -std::numbers::pi / 2 - theta, -std::numbers::pi / 2, false);
        context.closePath();
        context.fillPath();
    }
};

TEST_F(LayerTest, ALayerSubclassDrawsItselfInTheDisplayPassAtItsScale) {
    auto host = View::create({20, 20, 61, 61});
    window->addSubview(host);
    test::settle();
    auto ring = std::make_shared<RingLayer>();
    ring->setContentsScale(Screen::mainScreen().scale());
    ring->setFrame(host->bounds());
    auto thumb = Layer::create();
    thumb->setFrame({0, 0, 10, 10});
    thumb->setHidden(true);
    host->layer().addSublayer(ring);
    host->layer().addSublayer(thumb);
    ASSERT_EQ(host->layer().sublayers().size(), 2u);
    EXPECT_EQ(ring->superlayer(), &host->layer());
    EXPECT_EQ(ring->className(), "RingLayer");
    EXPECT_EQ(thumb->className(), "CALayer");

    ring->percent = 0.55;
    // Setting percent is a plain field write that marks nothing, so the redraw has to be requested
    // here.
    ring->setNeedsDisplay();
    EXPECT_EQ(ring->displayCount(), 0u) << "drawn in the pass, not at once";
    test::settle();
    // These two checks abort on failure because back() must not be called on an empty list.
    ASSERT_EQ(ring->displayCount(), 1u);
    ASSERT_FALSE(ring->drawnOperations().empty());
    EXPECT_EQ(ring->drawnOperations().back().kind, "fillPath");
    EXPECT_EQ(ring->drawnOperations().back().color, Color::colorWithRGBA(1.0, 0.404, 0, 1));
    test::settle();
    EXPECT_EQ(ring->displayCount(), 1u) << "only when marked";

    // Position is the frame's centre; moving it moves the frame.
    EXPECT_EQ(thumb->position(), (Point{5, 5}));
    // The size stays 10 by 10, so the origin becomes 30.5 - 5 = 25.5 across and 5 - 5 = 0 down.
    thumb->setPosition({30.5, 5});
    EXPECT_EQ(thumb->frame(), (Rect{25.5, 0, 10, 10}));
    EXPECT_EQ(host->layer().position(), host->center()) << "a view's layer sits at the view's centre";
    EXPECT_EQ(ring->contentsScale(), 2);

    // Out of the tree, it is not drawn by the pass any more; displayIfNeeded draws it.
    ring->removeFromSuperlayer();
    EXPECT_EQ(ring->superlayer(), nullptr);
    ring->setNeedsDisplay();
    test::settle();
    EXPECT_EQ(ring->displayCount(), 1u);
    // The mark set before the settle is still pending, so this call draws once and the count goes
    // from 1 to 2.
    ring->displayIfNeeded();
    EXPECT_EQ(ring->displayCount(), 2u);

    // A layer cannot go inside itself.
    ring->addSublayer(thumb);
    // ring is already thumb's parent, so this would close a loop; ring keeps its null superlayer
    // because the call is refused.
    thumb->addSublayer(ring);
    EXPECT_EQ(ring->superlayer(), nullptr);
}

} // namespace
