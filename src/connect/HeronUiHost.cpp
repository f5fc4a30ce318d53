/*
 * Keeps one process-wide maker, which setMaker replaces and maker() hands back by reference, empty
 * until one is set.
 */
#include "connect/HeronUiHost.h"

namespace lirvo {

namespace {

HeronUiHost::Maker& storedMaker() {
    static HeronUiHost::Maker* maker = new HeronUiHost::Maker;
    return *maker;
}

} // namespace

void HeronUiHost::setMaker(Maker maker) {
    storedMaker() = std::move(maker);
}

const HeronUiHost::Maker& HeronUiHost::maker() {
    return storedMaker();
}

} // namespace lirvo
