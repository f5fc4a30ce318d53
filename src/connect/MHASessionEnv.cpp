/*
 * Builds the session record by writing into the caller's dictionary: a nested "ev" object read
 * from the helper's Env, then "ut" beside it, then whatever the configuration holder adds. Values
 * that cannot be determined leave their key out instead of writing a placeholder.
 */
#include "connect/MHASessionEnv.h"

#include "connect/MHAConfig.h"
#include "connect/MHADataConfigHolder.h"
#include "connect/MHAHelper.h"
#include "connect/MHAReachability.h"

namespace lirvo {

void MHASessionEnv::encode(core::Value& dictionary) const {
    const Env& env = MHAHelper::getInstance().getEnv();
    core::Value ev = core::Value::dictionary();
    ev.set("tz", core::Value(env.timezone));
    ev.set("ov", core::Value(env.os_version));
    // An empty optional means no "av" key at all; "lg" and "op" below follow the same rule.
    if (env.app_version)
        ev.set("av", core::Value(*env.app_version));
    ev.set("os", core::Value(2));
    ev.set("sv", core::Value(Env::kSdkVersion));
    if (env.language)
        ev.set("lg", core::Value(*env.language));
    ev.set("sr", core::Value(env.resolution));
    if (env.mccmnc)
        ev.set("op", core::Value(*env.mccmnc));
    ev.set("md", core::Value(env.devicename));
    ev.set("mf", core::Value(env.modulename));
    ev.set("ch", core::Value(MHAConfig::getInstance().channel()));
    // Without a reachability object, or with neither WiFi nor WWAN reachable, "cn" stays absent.
    if (auto reachability = MHAReachability::reachabilityForInternetConnection()) {
        if (reachability->isReachableViaWiFi())
            ev.set("cn", core::Value("WIFI"));
        else if (reachability->isReachableViaWWAN())
            ev.set("cn", core::Value("CellNetwork"));
    }
    dictionary.set("ev", ev);
    if (auto user = MHAHelper::getInstance().getUser())
        dictionary.set("ut", core::Value(static_cast<long long>(user->userType)));
    // The holder receives the outer dictionary, so its entries land beside "ev", not inside it.
    if (MHADataConfigHolder* holder = MHADataConfigHolder::getInstance())
        holder->encode(dictionary);
}

} // namespace lirvo
