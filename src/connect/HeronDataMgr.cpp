/*
 * Hands out one HeronDataMgr, created on first use, never deleted.
 */
#include "connect/HeronDataMgr.h"

namespace lirvo {

HeronDataMgr& HeronDataMgr::dataCenter() {
    static HeronDataMgr* shared = new HeronDataMgr();
    return *shared;
}

} // namespace lirvo
