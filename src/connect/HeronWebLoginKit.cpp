#include "connect/HeronWebLoginKit.h"

namespace lirvo {

namespace {

HeronWebLoginKit::Maker& storedMaker() {
    static HeronWebLoginKit::Maker* maker = new HeronWebLoginKit::Maker;
    return *maker;
}

} // namespace

void HeronWebLoginKit::setMaker(Maker maker) {
    storedMaker() = std::move(maker);
}

const HeronWebLoginKit::Maker& HeronWebLoginKit::maker() {
    return storedMaker();
}

} // namespace lirvo
