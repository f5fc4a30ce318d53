#pragma once

#include "ui/Touch.h"

#include <memory>
#include <vector>

namespace ui {

// The numbers are the platform's: a shake is type 1 (motion), subtype 1.
enum class EventType { Touches = 0, Motion = 1, RemoteControl = 2 };
enum class EventSubtype { None = 0, MotionShake = 1 };

using TouchSet = std::vector<std::shared_ptr<Touch>>;

// A user event: touches that began, moved or ended together, or a motion.
class Event final {
public:
    Event(EventType type, EventSubtype subtype, double timestamp, TouchSet touches = {})
        : m_type(type)
        , m_subtype(subtype)
        , m_timestamp(timestamp)
        , m_touches(std::move(touches)) {}

    EventType type() const { return m_type; }
    EventSubtype subtype() const { return m_subtype; }
    // Seconds, by the clock.
    double timestamp() const { return m_timestamp; }
    const TouchSet& allTouches() const { return m_touches; }

private:
    EventType m_type;
    EventSubtype m_subtype;
    double m_timestamp{0};
    TouchSet m_touches;
};

} // namespace ui
