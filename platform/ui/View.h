#pragma once

#include "ui/AffineTransform.h"
#include "ui/Color.h"
#include "ui/Geometry.h"
#include "ui/GraphicsContext.h"
#include "ui/Layer.h"
#include "ui/Responder.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class GestureRecognizer;
class Window;

enum class ContentMode {
    ScaleToFill = 0,
    ScaleAspectFit,
    ScaleAspectFill,
    Redraw,
    Center,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight
};

// Autoresizing flags, stored for the screens that set them; the kit does not
// resize by them.
namespace autoresizing {
constexpr std::uint32_t kNone = 0;
constexpr std::uint32_t kFlexibleLeftMargin = 1 << 0;
constexpr std::uint32_t kFlexibleWidth = 1 << 1;
constexpr std::uint32_t kFlexibleRightMargin = 1 << 2;
constexpr std::uint32_t kFlexibleTopMargin = 1 << 3;
constexpr std::uint32_t kFlexibleHeight = 1 << 4;
constexpr std::uint32_t kFlexibleBottomMargin = 1 << 5;
} // namespace autoresizing

// A rectangle of the screen and the views inside it. No pixels: the state is
// plain and readable, drawing is recorded (drawnOperations), and events come
// from the test driver through hit testing.
//
// Geometry: bounds (own coordinates), center (in the superview) and a
// transform about the centre are stored; the frame is computed from them.
// Ownership: a view owns its subviews; its superview pointer is a back
// pointer that the superview clears when it lets the view go.
// Threads: views, like everything of the kit, are main-thread only; the
// tree, geometry, layout, drawing and hit testing assert it in debug and
// sanitizer builds.
class View : public Responder {
public:
    View() = default;
    explicit View(const Rect& frame);
    ~View() override;

    static std::shared_ptr<View> create(const Rect& frame = {}) { return std::make_shared<View>(frame); }

    // ---- geometry ----
    // With a transform other than the identity, setting the frame moves the
    // centre to the frame's centre and leaves the bounds' size alone.
    Rect frame() const;
    virtual void setFrame(const Rect& frame);
    Rect bounds() const { return m_bounds; }
    virtual void setBounds(const Rect& bounds);
    Point center() const { return m_center; }
    void setCenter(Point center);
    const AffineTransform& transform() const { return m_transform; }
    void setTransform(const AffineTransform& transform);

    // A point or rectangle of this view in the coordinates of `other`
    // (nullptr: of this view's window, or its topmost superview).
    Point convertPointToView(Point point, const View* other) const;
    Point convertPointFromView(Point point, const View* other) const;
    Rect convertRectToView(const Rect& rect, const View* other) const;
    Rect convertRectFromView(const Rect& rect, const View* other) const;

    // ---- hierarchy ----
    View* superview() const { return m_superview; }
    const std::vector<std::shared_ptr<View>>& subviews() const { return m_subviews; }
    // The window this view is in, or nullptr.
    Window* window() const;
    // Adding a view that has another superview moves it; adding a subview
    // again brings it to the front.
    void addSubview(std::shared_ptr<View> view);
    void insertSubviewAtIndex(std::shared_ptr<View> view, std::size_t index);
    // Below or above a sibling; at the front (below: at the back) when
    // `sibling` is not a subview of this view.
    void insertSubviewBelowSubview(std::shared_ptr<View> view, const View* sibling);
    void insertSubviewAboveSubview(std::shared_ptr<View> view, const View* sibling);
    void removeFromSuperview();
    void bringSubviewToFront(const View* view);
    void sendSubviewToBack(const View* view);
    void exchangeSubviewAtIndex(std::size_t first, std::size_t second);
    bool isDescendantOfView(const View* view) const;
    // This view when it has the tag, else the first match depth first
    // through the subviews in order; nullptr when there is none.
    std::shared_ptr<View> viewWithTag(int tag);
    std::shared_ptr<View> sharedView() { return std::static_pointer_cast<View>(shared_from_this()); }

    // Hooks for subclasses, in the platform's order.
    virtual void willMoveToSuperview(View* /*newSuperview*/) {}
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(Window* /*newWindow*/) {}
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(View* /*subview*/) {}
    virtual void willRemoveSubview(View* /*subview*/) {}

    // ---- appearance ----
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    bool isHidden() const { return m_layer->isHidden(); }
    void setHidden(bool hidden);
    double alpha() const { return m_layer->opacity(); }
    void setAlpha(double alpha);
    const std::optional<Color>& backgroundColor() const { return m_layer->backgroundColor(); }
    void setBackgroundColor(std::optional<Color> color);
    bool isUserInteractionEnabled() const { return m_userInteractionEnabled; }
    void setUserInteractionEnabled(bool enabled) { m_userInteractionEnabled = enabled; }
    bool clipsToBounds() const { return m_layer->masksToBounds(); }
    void setClipsToBounds(bool clips) { m_layer->setMasksToBounds(clips); }
    bool isOpaque() const { return m_layer->isOpaque(); }
    void setOpaque(bool opaque) { m_layer->setOpaque(opaque); }
    ContentMode contentMode() const { return m_contentMode; }
    void setContentMode(ContentMode mode) { m_contentMode = mode; }
    std::uint32_t autoresizingMask() const { return m_autoresizingMask; }
    void setAutoresizingMask(std::uint32_t mask) { m_autoresizingMask = mask; }
    bool autoresizesSubviews() const { return m_autoresizesSubviews; }
    void setAutoresizesSubviews(bool autoresizes) { m_autoresizesSubviews = autoresizes; }
    bool isMultipleTouchEnabled() const { return m_multipleTouchEnabled; }
    void setMultipleTouchEnabled(bool enabled) { m_multipleTouchEnabled = enabled; }
    bool isExclusiveTouch() const { return m_exclusiveTouch; }
    void setExclusiveTouch(bool exclusive) { m_exclusiveTouch = exclusive; }

    // Shown on the screen: in a window, and neither it nor a superview
    // hidden or (nearly) transparent.
    bool isEffectivelyVisible() const;
    // Touchable: effectively visible, and it and every superview take touches.
    bool isEffectivelyInteractive() const;

    Layer& layer() { return *m_layer; }
    const Layer& layer() const { return *m_layer; }

    // ---- layout ----
    // Marks the view; the layout pass runs when the main run loop next turns.
    void setNeedsLayout();
    // Lays out now whatever in this view's tree is marked.
    void layoutIfNeeded();
    bool needsLayout() const { return m_needsLayout; }
    // Override to place subviews; the base does nothing.
    virtual void layoutSubviews() {}
    virtual Size sizeThatFits(Size size) const;
    void sizeToFit();

    // ---- drawing (recorded) ----
    void setNeedsDisplay();
    bool needsDisplay() const { return m_needsDisplay; }
    // Override to draw into GraphicsContext::current(); the base draws nothing.
    virtual void drawRect(const Rect& /*rect*/) {}
    // Draws now when marked; records what was drawn.
    void displayIfNeeded();
    const std::vector<DrawOperation>& drawnOperations() const { return m_drawnOperations; }

    // ---- events ----
    // The deepest, front-most view under the point (in this view's
    // coordinates) that takes touches: hidden views, views with alpha of 0.01
    // or less and views with user interaction off are passed over with their
    // subviews. A disabled control is still hit (and ignores the touch).
    virtual std::shared_ptr<View> hitTest(Point point, const Event* event);
    virtual bool pointInside(Point point, const Event* event) const;

    void addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer);
    void removeGestureRecognizer(const GestureRecognizer* recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const {
        return m_recognizers;
    }

    // A view's next responder is the controller that owns it, else its superview.
    Responder* nextResponder() const override;
    bool becomeFirstResponder() override;
    // Makes the first responder give up the keyboard when it is this view or
    // inside it; `force` makes it go even when it would rather stay. False
    // when it stayed.
    bool endEditing(bool force);
    // True while endEditing(true) runs: a field's delegate is not asked then.
    static bool isForcingEndEditing();
    // Set by the view controller whose view this is; not owned (the
    // controller owns this view and clears it when it lets the view go).
    void setViewController(Responder* controller) { m_viewController = controller; }
    Responder* viewController() const { return m_viewController; }

    // ---- inspection ----
    // "<UIView: 0x...; frame = (0 0; 320 480); tag = 3; hidden = YES>"
    std::string description() const override;
    // The texts this view itself shows, in reading order (a label's text, a
    // button's title); not those of its subviews.
    virtual std::vector<std::string> shownTexts() const { return {}; }
    // Extra fields for the one-line dump of this view (title, image, state),
    // each "key=value"; the base adds nothing.
    virtual std::vector<std::string> dumpFields() const { return {}; }
    // Whether a picture this view shows fills its whole frame, so that it
    // hides what lies beneath as an opaque background would.
    virtual bool showsPictureFillingFrame() const { return false; }

protected:
    // Point conversion one level up and down (this view <-> its superview).
    Point toSuperview(Point point) const;
    Point fromSuperview(Point point) const;

private:
    void detachSubview(std::size_t index);
    void attach(std::shared_ptr<View> view, std::size_t index);
    static void notifyWillMoveToWindow(View& view, Window* newWindow);
    static void notifyDidMoveToWindow(View& view);
    static bool liesInControllerView(const View& view);
    static void announceWindowMove(View& view, bool covered, bool appearing, bool did);
    const View* topmostView() const;

    Rect m_bounds;
    Point m_center;
    AffineTransform m_transform;
    View* m_superview{nullptr}; // owns this view; clears this pointer when it lets go
    std::vector<std::shared_ptr<View>> m_subviews;
    std::shared_ptr<Layer> m_layer{std::make_shared<Layer>(this)};
    std::vector<std::shared_ptr<GestureRecognizer>> m_recognizers;
    Responder* m_viewController{nullptr}; // owns this view as its main view
    int m_tag{0};
    bool m_userInteractionEnabled{true};
    ContentMode m_contentMode{ContentMode::ScaleToFill};
    std::uint32_t m_autoresizingMask{autoresizing::kNone};
    bool m_autoresizesSubviews{true};
    bool m_multipleTouchEnabled{false};
    bool m_exclusiveTouch{false};
    bool m_needsLayout{true};
    bool m_needsDisplay{true};
    std::vector<DrawOperation> m_drawnOperations;
};

} // namespace ui
