/*
 * Records each hand-off of map items with the answer it got, and turns such a record into one line
 * of text. Recording, reading, resetting and changing the answer all take the same mutex. The text
 * is built from the record passed in alone, so it needs no lock.
 */
#include "map/MapsApp.h"

#include <cstdio>

namespace map {

namespace {

std::string place(const MapItem& item) {
    char where[64];
    std::snprintf(where, sizeof where, "(%f,%f)", item.coordinate.latitude, item.coordinate.longitude);
    std::string text = item.isCurrentLocation ? "current location" : item.name.value_or("(unnamed)");
    return text + " " + where;
}

} // namespace

MapsApp& MapsApp::shared() {
    static MapsApp app;
    return app;
}

bool MapsApp::openMapsWithItems(const std::vector<MapItem>& items, const MapsLaunchOptions& options) {
    std::lock_guard lock(m_lock);
    // The answer is copied into the record, so a later setAnswer leaves earlier hand-offs as they
    // were.
    m_handOffs.push_back({items, options, m_answer});
    return m_answer;
}

void MapsApp::setAnswer(bool opens) {
    std::lock_guard lock(m_lock);
    m_answer = opens;
}

std::vector<MapsApp::HandOff> MapsApp::handOffs() const {
    std::lock_guard lock(m_lock);
    return m_handOffs;
}

void MapsApp::reset() {
    std::lock_guard lock(m_lock);
    m_answer = true;
    m_handOffs.clear();
}

std::string MapsApp::describe(const HandOff& handOff) {
    std::string text;
    for (std::size_t i = 0; i < handOff.items.size(); ++i) {
        // Three items read "from A to B, C"; a single one reads just "from A".
        text += i == 0 ? "from " : (i == 1 ? " to " : ", ");
        text += place(handOff.items[i]);
    }
    if (handOff.options.directionsMode) {
        const std::string& mode = *handOff.options.directionsMode;
        // A mode equal to neither constant is printed as it stands.
        text += std::string(" mode=") +
                (mode == MapsLaunchOptions::kDirectionsModeDriving
                     ? "driving"
                     : (mode == MapsLaunchOptions::kDirectionsModeWalking ? "walking" : mode));
    }
    text += handOff.options.showsTraffic ? " traffic=yes" : " traffic=no";
    text += handOff.opened ? " opened" : " refused";
    return text;
}

} // namespace map
