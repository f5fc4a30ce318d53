/*
 * Shows one annotation's image and routes selection through the map that holds the view. The map
 * is found by walking up the superviews; off a map, the view just keeps its own flag.
 */
#include "map/AnnotationView.h"

#include "map/MapView.h"

namespace map {

namespace {

constexpr double kDefaultSide = 16; // points, a view without image

} // namespace

AnnotationView::AnnotationView(std::shared_ptr<Annotation> annotation, std::string reuseIdentifier)
    : ui::View(ui::Rect{0, 0, kDefaultSide, kDefaultSide})
    , m_annotation(std::move(annotation))
    , m_reuseIdentifier(std::move(reuseIdentifier)) {}

// A null image leaves the size as it was.
void AnnotationView::setImage(ui::ImagePtr image) {
    m_image = std::move(image);
    if (m_image) {
        // Read before the resize and set again after it, so the view grows or shrinks around its
        // middle.
        const ui::Point center = this->center();
        setBounds({0, 0, m_image->size().width, m_image->size().height});
        setCenter(center);
    }
}

void AnnotationView::setSelected(bool selected, bool animated) {
    // The map keeps the single selection, the callout and the delegate in step. It sets this
    // view's flag through markSelected, which does not come back here.
    if (MapView* map = mapView()) {
        if (selected)
            map->selectAnnotation(m_annotation, animated);
        else
            map->deselectAnnotation(m_annotation, animated);
        return;
    }
    m_selected = selected;
}

MapView* AnnotationView::mapView() const {
    for (ui::View* up = superview(); up != nullptr; up = up->superview()) {
        if (auto* map = dynamic_cast<MapView*>(up))
            return map;
    }
    return nullptr;
}

void AnnotationView::touchesEnded(const ui::TouchSet& touches, const ui::Event& event) {
    // A disabled view, or one off a map, leaves the touch to the base class.
    if (MapView* map = mapView(); map && m_enabled) {
        map->selectAnnotation(m_annotation, true);
        return;
    }
    ui::View::touchesEnded(touches, event);
}

std::vector<std::string> AnnotationView::dumpFields() const {
    std::vector<std::string> fields;
    if (m_image)
        fields.push_back("image=" + m_image->description());
    if (m_annotation && m_annotation->title())
        fields.push_back("title=" + *m_annotation->title());
    if (m_selected)
        fields.push_back("selected");
    return fields;
}

} // namespace map
