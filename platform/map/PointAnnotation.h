/*
 * Holds a map point whose position and texts can be replaced at run time, through setters paired
 * with getters that override the read-only view in Annotation.
 */
#pragma once

#include "map/Annotation.h"

#include <memory>

namespace map {

// A plain annotation: a coordinate and two texts, all settable.
class PointAnnotation : public Annotation {
public:
    static std::shared_ptr<PointAnnotation> create() { return std::make_shared<PointAnnotation>(); }

    Coordinate coordinate() const override { return m_coordinate; }
    void setCoordinate(Coordinate coordinate) { m_coordinate = coordinate; }
    std::optional<std::string> title() const override { return m_title; }
    void setTitle(std::optional<std::string> title) { m_title = std::move(title); }
    std::optional<std::string> subtitle() const override { return m_subtitle; }
    void setSubtitle(std::optional<std::string> subtitle) { m_subtitle = std::move(subtitle); }

private:
    // The setters store the new value and do nothing else: nothing here tells a map of the change.
    Coordinate m_coordinate;
    std::optional<std::string> m_title;
    std::optional<std::string> m_subtitle;
};

} // namespace map
