#pragma once

#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Geometry.h"
#include "ui/Image.h"
#include "ui/TextMetrics.h"

#include <optional>
#include <string>
#include <vector>

namespace ui {

class Layer;

// One recorded drawing step: what was done, where, and with what
// ("fillRect (0 0; 1 1) rgba(74,135,18,1)").
struct DrawOperation {
    std::string kind;
    Rect rect;
    std::string detail;
    std::optional<Color> color; // the fill of a fill
    ImagePtr image;             // the image drawn

    bool operator==(const DrawOperation&) const = default;
    std::string description() const;
};

enum class BlendMode { Normal, Clear, Copy };

// A drawing target that records what is drawn instead of making pixels. A
// view's drawRect draws into one; an image context turns what was drawn into
// an image value (see ImageContext). The context drawn into right now is
// GraphicsContext::current().
class GraphicsContext final {
public:
    GraphicsContext(Size size, double scale);
    ~GraphicsContext();
    GraphicsContext(const GraphicsContext&) = delete;
    GraphicsContext& operator=(const GraphicsContext&) = delete;

    // The innermost context being drawn into, or nullptr; owned by whoever
    // made it, valid while it lives.
    static GraphicsContext* current();

    Size size() const { return m_size; }
    double scale() const { return m_scale; }

    void setFillColor(Color color) { m_fill = color; }
    void setStrokeColor(Color color) { m_stroke = color; }
    void setLineWidth(double width) { m_lineWidth = width; }
    void setBlendMode(BlendMode mode);

    void fillRect(const Rect& rect);
    void strokeRect(const Rect& rect);
    void fillEllipseInRect(const Rect& rect);
    // Paths: begun by moveToPoint, filled (and forgotten) by fillPath.
    void moveToPoint(Point p);
    void addLineToPoint(Point p);
    void addArc(Point center, double radius, double startRadians, double endRadians, bool clockwise);
    void closePath();
    void fillPath();
    void drawImage(const ImagePtr& image, const Rect& rect);
    void drawText(const std::string& text, const Rect& rect, const Font& font,
                  TextAlignment alignment = TextAlignment::Left);
    // What renderInContext records: the layer and the view it shows.
    void renderLayer(const Layer& layer);

    const std::vector<DrawOperation>& operations() const { return m_operations; }

private:
    DrawOperation& record(std::string kind, const Rect& rect, std::string detail);
    void includeInPath(Point p);

    Size m_size;
    double m_scale{1};
    Color m_fill{Color::blackColor()};
    Color m_stroke{Color::blackColor()};
    double m_lineWidth{1};
    BlendMode m_blend{BlendMode::Normal};
    std::string m_path; // the path being built, in words
    bool m_pathHasPoints{false};
    Point m_pathMin; // the path's bounding box so far
    Point m_pathMax;
    std::vector<DrawOperation> m_operations;
    GraphicsContext* m_previous{nullptr}; // the context current before this one; outlives this
};

// A bitmap image context: begin, draw into current(), take the image, end.
// The image is a value of the context's size and scale that says what was
// drawn: a context filled with one colour gives a solid image, one that drew
// a single image over its whole area gives a scaled copy of it, one that
// rendered a layer gives a rendering of that view.
class ImageContext final {
public:
    // A scale of 0 means the screen's scale.
    ImageContext(Size size, bool opaque, double scale);
    ~ImageContext() = default;
    ImageContext(const ImageContext&) = delete;
    ImageContext& operator=(const ImageContext&) = delete;

    GraphicsContext& context() { return m_context; }
    ImagePtr image() const;

private:
    GraphicsContext m_context;
    bool m_opaque{false};
};

} // namespace ui
