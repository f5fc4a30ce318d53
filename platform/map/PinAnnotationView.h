#pragma once

#include "map/AnnotationView.h"

namespace map {

enum class PinColor { Red = 0, Green = 1, Purple = 2 };

// The map's own marker: a pin of a colour that may drop onto the map.
class PinAnnotationView : public AnnotationView {
public:
    using AnnotationView::AnnotationView;

    std::string className() const override { return "MKPinAnnotationView"; }

    PinColor pinColor() const { return m_pinColor; }
    void setPinColor(PinColor color) { m_pinColor = color; }
    bool animatesDrop() const { return m_animatesDrop; }
    void setAnimatesDrop(bool drops) { m_animatesDrop = drops; }

    std::vector<std::string> dumpFields() const override;

private:
    PinColor m_pinColor{PinColor::Red};
    bool m_animatesDrop{false};
};

} // namespace map
