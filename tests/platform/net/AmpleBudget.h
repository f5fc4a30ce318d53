#pragma once

#include "net/ProxyAutoConfiguration.h"

namespace net::testing {

// A script that ends by itself is given time to spare: on a busy machine the
// standard half second can pass before a short script has run.
inline ProxyAutoConfiguration::Budget ample() {
    ProxyAutoConfiguration::Budget budget;
    budget.seconds = 60;
    return budget;
}

} // namespace net::testing
