#pragma once

#include "map/Annotation.h"
#include "ui/Image.h"
#include "ui/View.h"

#include <memory>
#include <string>

namespace map {

class MapView;

// What a map shows for one annotation: an image (the view takes its size),
// centred on the annotation's point plus `centerOffset`, and what its callout
// may show. The map places the view, reuses it by identifier once its
// annotation leaves the visible region, and selects it when it is tapped.
//
// Main thread only. Owned by the map while on it (or queued for reuse).
class AnnotationView : public ui::View {
public:
    AnnotationView(std::shared_ptr<Annotation> annotation, std::string reuseIdentifier);

    std::string className() const override { return "MKAnnotationView"; }

    const std::shared_ptr<Annotation>& annotation() const { return m_annotation; }
    virtual void setAnnotation(std::shared_ptr<Annotation> annotation) {
        m_annotation = std::move(annotation);
    }
    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }
    // Called when the map hands the view out again; the base does nothing.
    virtual void prepareForReuse() {}

    const ui::ImagePtr& image() const { return m_image; }
    // The view takes the image's size, its centre kept.
    virtual void setImage(ui::ImagePtr image);
    ui::Point centerOffset() const { return m_centerOffset; }
    void setCenterOffset(ui::Point offset) { m_centerOffset = offset; }

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool canShowCallout() const { return m_canShowCallout; }
    void setCanShowCallout(bool can) { m_canShowCallout = can; }
    const std::shared_ptr<ui::View>& rightCalloutAccessoryView() const { return m_rightAccessory; }
    void setRightCalloutAccessoryView(std::shared_ptr<ui::View> view) { m_rightAccessory = std::move(view); }
    const std::shared_ptr<ui::View>& leftCalloutAccessoryView() const { return m_leftAccessory; }
    void setLeftCalloutAccessoryView(std::shared_ptr<ui::View> view) { m_leftAccessory = std::move(view); }

    bool isSelected() const { return m_selected; }
    // Selecting a view on a map selects its annotation there (the callout
    // opens when it may show one); a view not yet on a map is selected as
    // soon as the map shows it.
    void setSelected(bool selected, bool animated = false);
    // From the map only: the flag without telling the map.
    void markSelected(bool selected) { m_selected = selected; }

    // The map that shows the view, or nullptr.
    MapView* mapView() const;

    // A tap on the view selects its annotation.
    void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;
    std::vector<std::string> dumpFields() const override;

private:
    std::shared_ptr<Annotation> m_annotation;
    std::string m_reuseIdentifier;
    ui::ImagePtr m_image;
    ui::Point m_centerOffset;
    bool m_enabled{true};
    bool m_canShowCallout{false};
    bool m_selected{false};
    std::shared_ptr<ui::View> m_rightAccessory;
    std::shared_ptr<ui::View> m_leftAccessory;
};

} // namespace map
