/*
 * Keeps one process-wide maker for the web login screen, starting with HRLoginViewKitAdapter::make
 * and returned to it by resetMaker.
 */
#include "connect/HeronWebLoginKit.h"

#include "connect/HRLoginViewKitAdapter.h"

namespace lirvo {

namespace {

HeronWebLoginKit::Maker& storedLoginKitMaker() {
    // Allocated once and never deleted, so it remains usable while other statics are destroyed at
    // exit.
    static HeronWebLoginKit::Maker* maker = new HeronWebLoginKit::Maker(&HRLoginViewKitAdapter::make);
    return *maker;
}

} // namespace

void HeronWebLoginKit::setMaker(Maker maker) {
    storedLoginKitMaker() = std::move(maker);
}

void HeronWebLoginKit::resetMaker() {
    storedLoginKitMaker() = &HRLoginViewKitAdapter::make;
}

const HeronWebLoginKit::Maker& HeronWebLoginKit::maker() {
    return storedLoginKitMaker();
}

} // namespace lirvo
