#pragma once

#include "map/MapItem.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace map {

// How the maps application is to show the items it is handed.
struct MapsLaunchOptions {
    static constexpr const char* kDirectionsModeDriving = "MKLaunchOptionsDirectionsModeDriving";
    static constexpr const char* kDirectionsModeWalking = "MKLaunchOptionsDirectionsModeWalking";

    std::optional<std::string> directionsMode; // none: just show the items
    bool showsTraffic{false};
};

// The phone's maps application as the client meets it: items handed over
// with launch options, recorded in order, each answered with the answer set
// for the run (opened, by default).
//
// One per process; safe from any thread.
class MapsApp final {
public:
    struct HandOff {
        std::vector<MapItem> items; // from, to
        MapsLaunchOptions options;
        bool opened{false};
    };

    static MapsApp& shared();

    // openMapsWithItems:launchOptions: — true when the maps application opened.
    bool openMapsWithItems(const std::vector<MapItem>& items, const MapsLaunchOptions& options);

    // The answer the next hand-offs get.
    void setAnswer(bool opens);
    std::vector<HandOff> handOffs() const;
    // No hand-offs, the answer back to "opened".
    void reset();

    // "from current location (31.230100,121.470200) to 上海酒店 (31.2,121.4) mode=driving traffic=yes opened"
    static std::string describe(const HandOff& handOff);

private:
    MapsApp() = default;

    mutable std::mutex m_lock;
    bool m_answer{true};
    std::vector<HandOff> m_handOffs;
};

} // namespace map
