#pragma once

#include "ui/AffineTransform.h"
#include "ui/Color.h"
#include "ui/Geometry.h"
#include "ui/GraphicsContext.h"
#include "ui/Image.h"
#include "ui/LayerAnimation.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class View;

// The visual state of a view (opacity, hidden, background, clipping, corner
// radius, border, shadow, mask), its own sublayers and its keyed animations.
// A view owns its layer and the layer's geometry is the view's; a layer made
// on its own (a mask, a ring drawn by a subclass) keeps its own frame in its
// superlayer's coordinates. A view's subviews are not listed among its
// layer's sublayers: sublayers are only the layers added with addSublayer.
//
// Drawing: a subclass overrides drawInContext; setNeedsDisplay marks the
// layer and it is drawn, into a recording context at its contents scale, in
// the next display pass when it hangs (through its superlayers) from a view
// in a window, or at once by displayIfNeeded. What it drew stays readable
// (drawnOperations). Make layers with std::make_shared.
//
// Main thread only.
class Layer : public std::enable_shared_from_this<Layer> {
public:
    Layer() = default;
    explicit Layer(View* view)
        : m_view(view) {}
    virtual ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    static std::shared_ptr<Layer> create() { return std::make_shared<Layer>(); }

    // The view this layer belongs to, or nullptr; the view owns the layer.
    const View* view() const { return m_view; }
    View* view() { return m_view; }

    // ---- geometry ----
    Rect frame() const;
    void setFrame(const Rect& frame);
    Rect bounds() const;
    void setBounds(const Rect& bounds);
    // The centre of the frame, in the superlayer's (the superview's) coordinates.
    Point position() const;
    void setPosition(Point position);
    // Pixels per point of what the layer draws; 1 unless set (screens set
    // the screen's scale).
    double contentsScale() const { return m_contentsScale; }
    void setContentsScale(double scale);

    // ---- sublayers (owned) ----
    const std::vector<std::shared_ptr<Layer>>& sublayers() const { return m_sublayers; }
    // Not owning: the superlayer owns this layer and clears this when it lets go.
    Layer* superlayer() const { return m_superlayer; }
    // Adding a layer that has another superlayer moves it; adding it again
    // brings it to the front. A layer cannot be added inside itself.
    void addSublayer(std::shared_ptr<Layer> layer);
    void insertSublayerAtIndex(std::shared_ptr<Layer> layer, std::size_t index);
    void removeFromSuperlayer();

    // ---- drawing ----
    // For a view's layer: the view's setNeedsDisplay.
    void setNeedsDisplay();
    bool needsDisplay() const { return m_needsDisplay; }
    // Draws now when marked (and this layer's sublayers, front last).
    void displayIfNeeded();
    // Draws now: drawInContext into a recording context of the bounds' size
    // at the contents scale.
    void display();
    // Override to draw; the base draws nothing.
    virtual void drawInContext(GraphicsContext& /*context*/) {}
    // What the last display drew, and how many times the layer was drawn.
    const std::vector<DrawOperation>& drawnOperations() const { return m_drawnOperations; }
    std::size_t displayCount() const { return m_displayCount; }

    // ---- appearance ----
    double opacity() const { return m_opacity; }
    void setOpacity(double opacity) { m_opacity = opacity; }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }
    const std::optional<Color>& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(std::optional<Color> color) { m_backgroundColor = color; }
    bool masksToBounds() const { return m_masksToBounds; }
    void setMasksToBounds(bool masks) { m_masksToBounds = masks; }
    bool isOpaque() const { return m_opaque; }
    void setOpaque(bool opaque) { m_opaque = opaque; }
    const ImagePtr& contents() const { return m_contents; }
    void setContents(ImagePtr image) { m_contents = std::move(image); }

    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius) { m_cornerRadius = radius; }
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width) { m_borderWidth = width; }
    const std::optional<Color>& borderColor() const { return m_borderColor; }
    void setBorderColor(std::optional<Color> color) { m_borderColor = color; }

    const std::optional<Color>& shadowColor() const { return m_shadowColor; }
    void setShadowColor(std::optional<Color> color) { m_shadowColor = color; }
    double shadowOpacity() const { return m_shadowOpacity; }
    void setShadowOpacity(double opacity) { m_shadowOpacity = opacity; }
    Size shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(Size offset) { m_shadowOffset = offset; }
    double shadowRadius() const { return m_shadowRadius; }
    void setShadowRadius(double radius) { m_shadowRadius = radius; }

    // A layer whose shape clips this one; owned by this layer.
    const std::shared_ptr<Layer>& mask() const { return m_mask; }
    void setMask(std::shared_ptr<Layer> mask) { m_mask = std::move(mask); }

    // ---- animations ----
    // Keyed animations, in the order they were added. Adding under a key in
    // use replaces that animation (its didStop hears false). An animation
    // ends when its active duration has passed by the clock (the main loop
    // runs it): then it is removed, unless it says otherwise, and its
    // didStop hears true. Removing one before its end tells didStop false.
    void addAnimation(LayerAnimation animation, const std::string& key);
    const LayerAnimation* animationForKey(const std::string& key) const;
    void removeAnimationForKey(const std::string& key);
    void removeAllAnimations();
    std::vector<std::string> animationKeys() const;
    // Whether the animation under `key` has run out (one kept after its end).
    bool isAnimationFinished(const std::string& key) const;

    // Records the layer (and so the view) into a drawing, as a screenshot does.
    void renderInContext(GraphicsContext& context) const;

    // "CALayer" for the kit's layer, a subclass's own name otherwise.
    virtual std::string className() const;

private:
    struct KeyedAnimation {
        std::string key;
        LayerAnimation animation;
        std::uint64_t end{0}; // the main loop's id of its end, 0 when none is due
        bool finished{false};
    };

    void attach(std::shared_ptr<Layer> layer, std::size_t index);
    void animationEnded(const std::string& key, std::uint64_t end);
    // The view this layer hangs from (itself or through superlayers), or nullptr.
    View* hostView();

    View* m_view{nullptr};        // the owning view; it outlives its layer
    Layer* m_superlayer{nullptr}; // owns this layer; clears this pointer when it lets go
    Rect m_frame;                 // only for layers without a view
    double m_contentsScale{1};
    std::vector<std::shared_ptr<Layer>> m_sublayers;
    bool m_needsDisplay{false};
    std::vector<DrawOperation> m_drawnOperations;
    std::size_t m_displayCount{0};
    double m_opacity{1};
    bool m_hidden{false};
    std::optional<Color> m_backgroundColor;
    bool m_masksToBounds{false};
    bool m_opaque{false};
    ImagePtr m_contents;
    double m_cornerRadius{0};
    double m_borderWidth{0};
    std::optional<Color> m_borderColor{Color::blackColor()};
    std::optional<Color> m_shadowColor{Color::blackColor()};
    double m_shadowOpacity{0};
    Size m_shadowOffset{0, -3};
    double m_shadowRadius{3};
    std::shared_ptr<Layer> m_mask;
    std::vector<KeyedAnimation> m_animations;
};

} // namespace ui
