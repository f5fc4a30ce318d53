#pragma once

#include "map/MapGeometry.h"

#include <optional>
#include <string>

namespace map {

// A thing placed on a map: where it is and the texts of its callout. The map
// holds its annotations shared and asks them every time it draws.
class Annotation {
public:
    virtual ~Annotation() = default;

    virtual Coordinate coordinate() const = 0;
    // The callout's first line; none: the annotation has no callout.
    virtual std::optional<std::string> title() const { return std::nullopt; }
    virtual std::optional<std::string> subtitle() const { return std::nullopt; }
};

} // namespace map
