/*
 * Puts the pin's colour before the base class's dumped fields and the drop flag after them.
 */
#include "map/PinAnnotationView.h"

namespace map {

std::vector<std::string> PinAnnotationView::dumpFields() const {
    auto fields = AnnotationView::dumpFields();
    // Indexed by PinColor's values, so the order must match.
    static const char* const kColors[] = {"red", "green", "purple"};
    fields.insert(fields.begin(), std::string("pin=") + kColors[static_cast<int>(m_pinColor)]);
    if (m_animatesDrop)
        fields.push_back("drops");
    return fields;
}

} // namespace map
