#pragma once

#include <string>

namespace booking {

// The fixed texts the service signs requests with. They are deployment values:
// the defaults are the ones the phone client ships with, and a deployment (or a
// test) may change them on both sides at once.
struct ServiceKeys {
    // Appended to the fields of a request code ("code").
    std::string salt{"portalkey&*!#@%vbnmq"};
    // Put before the order id of an order-cancel key.
    std::string cancelKeyPrefix{"QZ#"};
    // Put after the hotel id of the older picture calls' digest ("md").
    std::string pictureDigestSuffix{"TeroMo.kv"};
    // The word of the older account interface's code: "Vexum"+x or x+"Vexum"+y.
    std::string accountCodeWord{"Vexum"};
    // Put before the user id of the older uploaded-photo list's key.
    std::string uploadListKeyPrefix{"QVertex@"};
    // Put after the agent id of the older feedback call's digest ("m").
    std::string feedBackSignSuffix{".feedback"};

    // The documented values, each replaced by its setting when one is given
    // (setting names in docs/architecture.md, section peers/booking).
    static ServiceKeys fromSettings();
};

} // namespace booking
