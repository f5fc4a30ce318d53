#include "connect/HeronWebLoginKit.h"

#include "connect/HRLoginViewKitAdapter.h"

namespace lirvo {

namespace {

HeronWebLoginKit::Maker& storedMaker() {
    static HeronWebLoginKit::Maker* maker = new HeronWebLoginKit::Maker(&HRLoginViewKitAdapter::make);
    return *maker;
}

} // namespace

void HeronWebLoginKit::setMaker(Maker maker) {
    storedMaker() = std::move(maker);
}

void HeronWebLoginKit::resetMaker() {
    storedMaker() = &HRLoginViewKitAdapter::make;
}

const HeronWebLoginKit::Maker& HeronWebLoginKit::maker() {
    return storedMaker();
}

} // namespace lirvo
