/*
 * Checks the view tree of the kit: subview order, tag lookup, geometry, hierarchy hooks, the
 * layout and drawing passes, and the responder chain. The tests build small trees and compare them
 * as strings, points or rectangles, so a failed check shows the state it met. Where being in a
 * window matters, the tree hangs on the fixture's `window`. Layout and drawing wait for the run
 * loop, which test::settle() turns, so checks made before that call see work still pending and
 * checks after it see the outcome.
 */
#include "platform/ui/KitTest.h"

#include "ui/Application.h"
#include "ui/Label.h"
#include "ui/LayoutPass.h"
#include "ui/View.h"
#include "uitest/Environment.h"

#include <cmath>
#include <numbers>

using namespace ui;

namespace {

using ViewTest = KitTest;

std::shared_ptr<View> taggedView(int tag, Rect frame = {}) {
    auto v = View::create(frame);
    v->setTag(tag);
    return v;
}

// The tags of the subviews, front-most last: "1 2 3".
std::string order(const View& parent) {
    // The separator goes in front of every tag but the first, so the string has no space at either
    // end, and a parent without subviews gives an empty string.
    std::string s;
    for (const auto& v : parent.subviews()) {
        s += (s.empty() ? "" : " ") + std::to_string(v->tag());
    }
    return s;
}

// Each step works on the order the step before it left, so changing one call shifts the
// expectations below it. In the strings a is 1, b is 2, c is 3 and d is 4.
TEST_F(ViewTest, SubviewOrderOperations) {
    auto parent = View::create();
    auto a = taggedView(1), b = taggedView(2), c = taggedView(3), d = taggedView(4);
    parent->addSubview(a);
    parent->addSubview(b);
    parent->addSubview(c);
    EXPECT_EQ(order(*parent), "1 2 3");

    parent->insertSubviewAtIndex(d, 1);
    EXPECT_EQ(order(*parent), "1 4 2 3");
    parent->bringSubviewToFront(a.get());
    EXPECT_EQ(order(*parent), "4 2 3 1");
    parent->sendSubviewToBack(c.get());
    EXPECT_EQ(order(*parent), "3 4 2 1");
    // Indexes count from the back: in "3 4 2 1" index 0 holds 3 and index 3 holds 1, and the two
    // swap while the middle stays.
    parent->exchangeSubviewAtIndex(0, 3);
    EXPECT_EQ(order(*parent), "1 4 2 3");
    // The view being inserted is already a subview, so this is a move. Taking 3 out of "1 4 2 3"
    // leaves "1 4 2", and placing it just below 2 gives "1 4 3 2".
    parent->insertSubviewBelowSubview(c, b.get());
    EXPECT_EQ(order(*parent), "1 4 3 2");
    // Again a move: without 1 the order is "4 3 2", and 1 lands directly above 4, which means
    // after it in the list.
    parent->insertSubviewAboveSubview(a, d.get());
    EXPECT_EQ(order(*parent), "4 1 3 2");
    // Adding a subview again brings it to the front.
    parent->addSubview(d);
    EXPECT_EQ(order(*parent), "1 3 2 4");
    // Out-of-range exchange and unknown views change nothing.
    parent->exchangeSubviewAtIndex(0, 9);
    // The temporary view lives until the end of the whole statement, so the raw pointer is valid
    // during the call. It is no subview of parent, which is the case meant here.
    parent->bringSubviewToFront(View::create().get());
    EXPECT_EQ(order(*parent), "1 3 2 4");

    b->removeFromSuperview();
    EXPECT_EQ(order(*parent), "1 3 4");
    EXPECT_EQ(b->superview(), nullptr);
    // Adding to another parent moves the view.
    auto other = View::create();
    other->addSubview(c);
    EXPECT_EQ(order(*parent), "1 4");
    EXPECT_EQ(c->superview(), other.get());
}

// Both bad calls are ignored without an error, and the tree stays root over child. A cycle would
// give a depth-first walk such as the one behind viewWithTag no end.
TEST_F(ViewTest, AViewCannotContainItselfOrItsAncestor) {
    auto root = View::create(), child = View::create();
    root->addSubview(child);
    child->addSubview(root);
    child->addSubview(child);
    EXPECT_EQ(root->superview(), nullptr);
    EXPECT_TRUE(child->subviews().empty());
}

// Tags 5 and 2 are each used twice, so that the search order decides which view is returned. With
// unique tags a breadth-first search would pass as well.
TEST_F(ViewTest, ViewWithTagLooksAtItselfFirstThenDepthFirst) {
    // root(7)
    //   a(1)
    //     a1(2)
    //       a11(5)
    //   b(5)
    //     b1(2)
    auto root = taggedView(7), a = taggedView(1), a1 = taggedView(2), a11 = taggedView(5), b = taggedView(5),
         b1 = taggedView(2);
    root->addSubview(a);
    a->addSubview(a1);
    a1->addSubview(a11);
    root->addSubview(b);
    b->addSubview(b1);

    EXPECT_EQ(root->viewWithTag(7), root); // itself, though none deeper has it
    EXPECT_EQ(root->viewWithTag(5), a11);  // deep in the first subview before a shallow later one
    EXPECT_EQ(root->viewWithTag(2), a1);   // first in depth-first order
    EXPECT_EQ(b->viewWithTag(5), b);       // a match on itself wins over its subviews
    EXPECT_EQ(b->viewWithTag(2), b1);      // only its own tree
    EXPECT_EQ(root->viewWithTag(99), nullptr);
}

// Centre and bounds are the stored geometry here, and the frame follows from them and the
// transform. That is why returning to the identity brings back the first frame exactly.
TEST_F(ViewTest, TransformIsKeptApartFromFrame) {
    auto v = View::create({10, 20, 100, 50});
    EXPECT_EQ(v->center(), (Point{60, 45}));
    EXPECT_EQ(v->bounds(), (Rect{0, 0, 100, 50}));

    // Scaling about the centre (60, 45) makes 100 x 50 into 50 x 100, so the origin is 60 - 25 =
    // 35 and 45 - 50 = -5.
    v->setTransform(AffineTransform::makeScale(0.5, 2));
    EXPECT_EQ(v->frame(), (Rect{35, -5, 50, 100}));
    EXPECT_EQ(v->bounds(), (Rect{0, 0, 100, 50})); // the bounds stay
    EXPECT_EQ(v->center(), (Point{60, 45}));

    v->setTransform(AffineTransform::makeTranslation(-60, 0));
    EXPECT_EQ(v->frame(), (Rect{-50, 20, 100, 50}));

    v->setTransform(AffineTransform::identity());
    EXPECT_EQ(v->frame(), (Rect{10, 20, 100, 50}));

    // A frame set with a transform in place moves the centre, keeps the size.
    v->setTransform(AffineTransform::makeScale(2, 2));
    // The new centre is the middle of the given rectangle, (5, 5). The given 10 x 10 size is not
    // divided by the scale and written back to the bounds.
    v->setFrame({0, 0, 10, 10});
    EXPECT_EQ(v->center(), (Point{5, 5}));
    EXPECT_EQ(v->bounds().size, (Size{100, 50}));
}

TEST_F(ViewTest, PointsConvertThroughOffsetsTransformsAndBoundsOrigins) {
    auto outer = View::create({10, 20, 200, 200});
    auto inner = View::create({30, 40, 100, 100});
    outer->addSubview(inner);
    window->addSubview(outer);

    // A null view stands for window coordinates. Each level adds its frame origin: (1, 2) + (30,
    // 40) is (31, 42) in outer, and + (10, 20) is (41, 62) in the window.
    EXPECT_EQ(inner->convertPointToView({1, 2}, nullptr), (Point{41, 62}));
    EXPECT_EQ(inner->convertPointToView({1, 2}, outer.get()), (Point{31, 42}));
    EXPECT_EQ(inner->convertPointFromView({41, 62}, nullptr), (Point{1, 2}));
    EXPECT_EQ(outer->convertPointFromView({1, 2}, inner.get()), (Point{31, 42}));

    // A bounds origin scrolls the content: subviews move the other way.
    outer->setBounds({0, 15, 200, 200});
    EXPECT_EQ(inner->convertPointToView({1, 2}, nullptr), (Point{41, 47}));

    // A transform works about the centre.
    inner->setTransform(AffineTransform::makeScale(2, 2));
    Point p = inner->convertPointToView({50, 50}, outer.get()); // the centre stays put
    EXPECT_EQ(p, (Point{80, 90}));
    // The point lies 10 to the right of inner's centre. Doubled, that is 20 to the right of (80,
    // 90) in outer, which gives (100, 90).
    Point q = inner->convertPointToView({60, 50}, outer.get());
    EXPECT_EQ(q, (Point{100, 90}));
    EXPECT_EQ(inner->convertPointFromView(q, outer.get()), (Point{60, 50}));

    // Rotations round-trip.
    inner->setTransform(AffineTransform::makeRotation(std::numbers::pi / 2));
    Point r = inner->convertPointToView({60, 50}, nullptr);
    Point back = inner->convertPointFromView(r, nullptr);
    // The sine and cosine of a quarter turn are not exact in floating point, so this round trip is
    // compared with a tolerance, unlike the ones above.
    EXPECT_NEAR(back.x, 60, 1e-9);
    EXPECT_NEAR(back.y, 50, 1e-9);
}

// Writes each hook call as a line into a log that several views can share, which makes the order
// between parent and child visible. The overrides do not call View's own versions.
class RecordingView : public View {
public:
    explicit RecordingView(std::vector<std::string>* log, std::string name)
        : m_log(log)
        , m_name(std::move(name)) {}
    void willMoveToSuperview(View* s) override {
        // A null target is written as "nil", so leaving a superview can be told from joining one.
        // The window hook below does the same.
        m_log->push_back(m_name + " willMoveToSuperview " + (s ? "view" : "nil"));
    }
    void didMoveToSuperview() override { m_log->push_back(m_name + " didMoveToSuperview"); }
    void willMoveToWindow(Window* w) override {
        m_log->push_back(m_name + " willMoveToWindow " + (w ? "window" : "nil"));
    }
    void didMoveToWindow() override { m_log->push_back(m_name + " didMoveToWindow"); }
    void didAddSubview(View*) override { m_log->push_back(m_name + " didAddSubview"); }
    void willRemoveSubview(View*) override { m_log->push_back(m_name + " willRemoveSubview"); }
    void layoutSubviews() override { m_log->push_back(m_name + " layoutSubviews"); }

private:
    std::vector<std::string>* m_log; // owned by the test
    std::string m_name;
};

TEST_F(ViewTest, HierarchyHooksComeInThePlatformsOrder) {
    std::vector<std::string> log;
    auto parent = std::make_shared<RecordingView>(&log, "parent");
    auto child = std::make_shared<RecordingView>(&log, "child");
    window->addSubview(parent);
    // Putting parent into the window fired its own hooks. They are dropped so the comparison holds
    // only what adding child causes.
    log.clear();

    // The window hooks are nested between the child's will and did superview hooks, and the parent
    // hears of the new subview last. On removal the parent is told first, before the child hears
    // anything.
    parent->addSubview(child);
    EXPECT_EQ(log, (std::vector<std::string>{"child willMoveToSuperview view",
                                             "child willMoveToWindow window", "child didMoveToWindow",
                                             "child didMoveToSuperview", "parent didAddSubview"}));
    log.clear();
    child->removeFromSuperview();
    EXPECT_EQ(log, (std::vector<std::string>{"parent willRemoveSubview", "child willMoveToSuperview nil",
                                             "child willMoveToWindow nil", "child didMoveToWindow",
                                             "child didMoveToSuperview"}));
}

TEST_F(ViewTest, LayoutRunsWhenTheLoopTurnsOnceForAllMarks) {
    std::vector<std::string> log;
    auto v = std::make_shared<RecordingView>(&log, "v");
    window->addSubview(v);
    // Joining the window leaves layout pending. It is run and its entries dropped here, or the
    // later check for exactly one layout would count it too.
    test::settle();
    log.clear();

    v->setNeedsLayout();
    v->setNeedsLayout();
    v->setFrame({0, 0, 10, 10}); // a new size marks it too
    EXPECT_TRUE(log.empty()) << "layout waits for the loop";
    EXPECT_TRUE(v->needsLayout());
    test::settle();
    EXPECT_EQ(log, (std::vector<std::string>{"v layoutSubviews"}));

    // Moving without resizing needs no layout.
    log.clear();
    // Only the origin differs from the frame set before, and the size is still 10 x 10, so the
    // view is not marked.
    v->setFrame({5, 5, 10, 10});
    test::settle();
    EXPECT_TRUE(log.empty());

    // layoutIfNeeded does it at once.
    v->setNeedsLayout();
    v->layoutIfNeeded();
    EXPECT_EQ(log, (std::vector<std::string>{"v layoutSubviews"}));
    // The first call cleared the mark, so a second one finds nothing to do and the log keeps its
    // single entry.
    v->layoutIfNeeded();
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(ViewTest, ViewsOutsideAWindowAreLaidOutOnlyWhenAsked) {
    std::vector<std::string> log;
    auto loose = std::make_shared<RecordingView>(&log, "loose");
    loose->setNeedsLayout();
    test::settle();
    EXPECT_TRUE(log.empty());
    // The pass above skipped the view because it was in no window. Once it joins one, the hooks
    // come at once and a single layout follows when the loop turns.
    window->addSubview(loose);
    test::settle();
    EXPECT_EQ(log, (std::vector<std::string>{"loose willMoveToSuperview view",
                                             "loose willMoveToWindow window", "loose didMoveToWindow",
                                             "loose didMoveToSuperview", "loose layoutSubviews"}));
}

// Draws one filled rectangle and one image, to show what ends up in drawnOperations(). The current
// context is fetched inside drawRect, where the display pass calls it.
class DrawingView : public View {
public:
    using View::View;
    void drawRect(const Rect& rect) override {
        auto* context = GraphicsContext::current();
        context->setFillColor(Color::colorWithRGB255(255, 136, 0));
        context->fillRect(rect);
        // A null image is still recorded, and its description ends in "(null)".
        context->drawImage(nullptr, {0, 0, 5, 5});
    }
};

TEST_F(ViewTest, DrawingIsRecordedInTheDisplayPass) {
    auto v = std::make_shared<DrawingView>(Rect{0, 0, 20, 10});
    auto label = std::make_shared<Label>(Rect{0, 0, 100, 30});
    label->setText("加载中");
    label->setFont(Font::fontWithName("Helvetica", 14));
    label->setTextAlignment(TextAlignment::Center);
    window->addSubview(v);
    window->addSubview(label);
    EXPECT_TRUE(v->drawnOperations().empty());
    test::settle();

    // Setting the fill colour is no operation of its own: it shows up as part of the fillRect
    // entry, so three calls give two operations. The assertion stops the test before the indexing
    // below could run past the end.
    ASSERT_EQ(v->drawnOperations().size(), 2u);
    EXPECT_EQ(v->drawnOperations()[0].description(), "fillRect (0 0; 20 10) rgba(255,136,0,1)");
    EXPECT_EQ(v->drawnOperations()[1].description(), "drawImage (0 0; 5 5) (null)");
    // The text origin is the leftover space halved: (100 - 42) / 2 = 29 and (30 - 17) / 2 = 6.5.
    ASSERT_EQ(label->drawnOperations().size(), 1u);
    // 3 x 14 = 42 wide, 17 high, centred in 100 x 30.
    EXPECT_EQ(label->drawnOperations()[0].description(),
              "drawText (29 6.5; 42 17) \"加载中\" Helvetica 14 center rgba(0,0,0,1)");
}

// Willing to become first responder, and otherwise a plain view.
class Field : public View {
public:
    bool canBecomeFirstResponder() const override { return true; }
};

TEST_F(ViewTest, FirstResponderNeedsAWindowAndEndsWhenTheViewLeavesIt) {
    auto field = std::make_shared<Field>();
    EXPECT_FALSE(field->becomeFirstResponder());
    auto holder = View::create();
    holder->addSubview(field);
    window->addSubview(holder);
    EXPECT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(Responder::currentFirstResponder(), field.get());

    auto other = std::make_shared<Field>();
    window->addSubview(other);
    // There is one current first responder at a time, so a second view taking the role ends it for
    // the first.
    EXPECT_TRUE(other->becomeFirstResponder());
    EXPECT_FALSE(field->isFirstResponder());

    holder->addSubview(other); // still in the window: stays first responder
    EXPECT_TRUE(other->isFirstResponder());
    // The removed view is holder, not the responder itself. Leaving the window counts for the
    // whole subtree, so the role ends although other still has its superview.
    holder->removeFromSuperview();
    EXPECT_EQ(Responder::currentFirstResponder(), nullptr);
    EXPECT_FALSE(View::create()->becomeFirstResponder()); // a plain view never is one
}

TEST_F(ViewTest, NextResponderIsTheControllerThenTheSuperviewThenTheApplication) {
    auto parent = View::create();
    auto child = View::create();
    parent->addSubview(child);
    window->addSubview(parent);
    EXPECT_EQ(child->nextResponder(), parent.get());
    Field controller; // any responder can stand for the owning controller
    // The view is given the address of a local object. It must be cleared again before the test
    // ends, because the window still holds parent after controller is gone.
    parent->setViewController(&controller);
    EXPECT_EQ(parent->nextResponder(), &controller);
    parent->setViewController(nullptr);
    EXPECT_EQ(window->nextResponder(), &Application::shared());
}

TEST_F(ViewTest, DescriptionStartsWithTheClassName) {
    auto v = View::create({0, 0, 320, 44});
    v->setTag(3);
    v->setHidden(true);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    // The address after it differs from run to run, which is why the remaining fields are looked
    // up separately.
    EXPECT_EQ(v->description().rfind("<UIView: 0x", 0), 0u) << v->description();
    EXPECT_NE(v->description().find("frame = (0 0; 320 44); tag = 3; hidden = YES>"), std::string::npos);
    EXPECT_EQ(Label().className(), "UILabel");
    EXPECT_EQ(window->className(), "UIWindow");
    EXPECT_EQ(Field().className(), "Field"); // the app's own classes keep their names
}

} // namespace
