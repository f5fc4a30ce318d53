#pragma once

#include <compare>

namespace core {

// A point in time: seconds since 1970-01-01 00:00:00 UTC. Calendar and text
// forms live in the date helpers; "now" comes from core::Clock.
class Date final {
public:
    constexpr Date() = default;
    constexpr explicit Date(double secondsSince1970)
        : m_seconds(secondsSince1970) {}

    static constexpr Date fromTimeIntervalSince1970(double seconds) { return Date(seconds); }

    constexpr double timeIntervalSince1970() const { return m_seconds; }
    constexpr double timeIntervalSinceDate(Date other) const { return m_seconds - other.m_seconds; }
    constexpr Date addingTimeInterval(double seconds) const { return Date(m_seconds + seconds); }

    constexpr auto operator<=>(const Date&) const = default;

private:
    double m_seconds{0}; // seconds since 1970 UTC
};

} // namespace core
