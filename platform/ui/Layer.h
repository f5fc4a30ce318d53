#pragma once

#include "ui/AffineTransform.h"
#include "ui/Color.h"
#include "ui/Geometry.h"
#include "ui/Image.h"
#include "ui/LayerAnimation.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ui {

class GraphicsContext;
class View;

// The visual state of a view (opacity, hidden, background, clipping, corner
// radius, border, shadow, mask) and its keyed animations. A view owns its
// layer and the layer's geometry is the view's; a layer made on its own (a
// mask) keeps its own frame.
class Layer final : public std::enable_shared_from_this<Layer> {
public:
    Layer() = default;
    explicit Layer(View* view)
        : m_view(view) {}
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    static std::shared_ptr<Layer> create() { return std::make_shared<Layer>(); }

    // The view this layer belongs to, or nullptr; the view owns the layer.
    const View* view() const { return m_view; }
    View* view() { return m_view; }

    Rect frame() const;
    void setFrame(const Rect& frame);
    Rect bounds() const;
    Point position() const;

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

    // Keyed animations, in the order they were added; adding under a key
    // that is in use replaces that animation.
    void addAnimation(LayerAnimation animation, const std::string& key);
    const LayerAnimation* animationForKey(const std::string& key) const;
    void removeAnimationForKey(const std::string& key);
    void removeAllAnimations();
    std::vector<std::string> animationKeys() const;

    // Records the layer (and so the view) into a drawing, as a screenshot does.
    void renderInContext(GraphicsContext& context) const;

private:
    View* m_view{nullptr}; // the owning view; it outlives its layer
    Rect m_frame;          // only for layers without a view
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
    std::vector<std::pair<std::string, LayerAnimation>> m_animations;
};

} // namespace ui
