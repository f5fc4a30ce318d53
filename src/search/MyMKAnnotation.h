#pragma once

#include "core/Value.h"
#include "map/Annotation.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace lirvo {

// One place on a map: a hotel of the list's map, or a place around the
// hotel on the surroundings map. `index` is its position in the owner's list
// (pin buttons carry it as their tag); `handle_mb` says which map made it
// (1 for both maps); `dq` is a kind marker, 0 for every annotation made.
class MyMKAnnotation final : public map::Annotation {
public:
    static std::shared_ptr<MyMKAnnotation> create() { return std::make_shared<MyMKAnnotation>(); }

    map::Coordinate coordinate() const override { return m_coordinate; }
    void setCoordinate(map::Coordinate coordinate) { m_coordinate = coordinate; }
    std::optional<std::string> title() const override { return m_title; }
    void setTitle(std::optional<std::string> title) { m_title = std::move(title); }
    std::optional<std::string> subtitle() const override { return m_subtitle; }
    void setSubtitle(std::optional<std::string> subtitle) { m_subtitle = std::move(subtitle); }
    // An attached list; nobody sets it yet.
    const core::Value& nodes() const { return m_nodes; }
    void setNodes(core::Value nodes) { m_nodes = std::move(nodes); }
    std::int32_t index() const { return m_index; }
    void setIndex(std::int32_t index) { m_index = index; }
    std::int32_t dq() const { return m_dq; }
    void setDq(std::int32_t dq) { m_dq = dq; }
    std::int32_t handle_mb() const { return m_handle_mb; }
    void setHandle_mb(std::int32_t handle) { m_handle_mb = handle; }

private:
    map::Coordinate m_coordinate;
    std::optional<std::string> m_title;
    std::optional<std::string> m_subtitle;
    core::Value m_nodes;
    std::int32_t m_index{0};
    std::int32_t m_dq{0};
    std::int32_t m_handle_mb{0};
};

} // namespace lirvo
