/*
 * Passes a request for directions to a replaceable opener and keeps a record of each one. Opener
 * and record live in one process-wide state that the static methods share without a lock.
 */
#include "hotel/DirectionsHandOff.h"

#include "core/Log.h"

#include <cstdio>

namespace lirvo {

namespace {

struct HandOffs {
    DirectionsHandOff::Opener opener;
    std::vector<DirectionsHandOff> recorded;
};

// Created on first use and left allocated, so that code running during shutdown can still reach
// it.
HandOffs& handOffs() {
    static HandOffs* state = new HandOffs(); // process-wide, never destroyed
    return *state;
}

} // namespace

std::string DirectionsHandOff::description() const {
    char where[64];
    std::snprintf(where, sizeof where, "%f, %f", destination.latitude, destination.longitude);
    return std::string(fromCurrentLocation ? "current location" : "?") + " -> " + destinationName + " (" +
           where + "), " + directionsMode + (showsTraffic ? ", traffic" : ", no traffic");
}

void DirectionsHandOff::setOpener(Opener opener) {
    handOffs().opener = std::move(opener);
}

bool DirectionsHandOff::open(const DirectionsHandOff& handOff) {
    HandOffs& state = handOffs();
    // Recorded before the opener is asked, so refused requests are in the list too.
    state.recorded.push_back(handOff);
    if (state.opener)
        return state.opener(handOff);
    core::Log::line("maps: " + handOff.description());
    return true;
}

// Refers to the live list, not a copy: a later `open` adds to it and may invalidate iterators into
// it.
const std::vector<DirectionsHandOff>& DirectionsHandOff::recorded() {
    return handOffs().recorded;
}

void DirectionsHandOff::resetForTesting() {
    handOffs() = HandOffs();
}

} // namespace lirvo
