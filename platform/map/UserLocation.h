#pragma once

#include "location/Location.h"
#include "map/Annotation.h"

#include <memory>
#include <optional>

namespace map {

// The phone's own position on a map that shows it. Its location follows the
// map's location updates; before the first fix there is none, and the map
// does not count it among its annotations. The title is the map owner's
// ("Current Location" until set).
class UserLocation final : public Annotation {
public:
    static constexpr const char* kDefaultTitle = "Current Location";

    Coordinate coordinate() const override { return m_location ? m_location->coordinate() : Coordinate{}; }
    std::optional<std::string> title() const override { return m_title; }
    void setTitle(std::optional<std::string> title) { m_title = std::move(title); }
    std::optional<std::string> subtitle() const override { return m_subtitle; }
    void setSubtitle(std::optional<std::string> subtitle) { m_subtitle = std::move(subtitle); }

    // The last fix; none before the first.
    const std::optional<location::Location>& location() const { return m_location; }
    void setLocation(std::optional<location::Location> fix) { m_location = std::move(fix); }
    bool isUpdating() const { return m_updating; }
    void setUpdating(bool updating) { m_updating = updating; }

private:
    std::optional<location::Location> m_location;
    std::optional<std::string> m_title{kDefaultTitle};
    std::optional<std::string> m_subtitle;
    bool m_updating{false};
};

} // namespace map
