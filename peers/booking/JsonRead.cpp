/*
 * Looks up a list or object member of a JSON value and hands back a reference, either into that
 * value or to a shared empty constant.
 */
#include "booking/JsonRead.h"

namespace booking {

namespace {

const Json& member(const Json& object, const char* key, bool wantList) {
    // Static, so that a reference to them outlives the call.
    static const Json kEmptyList = Json::array();
    static const Json kEmptyObject = Json::object();
    const Json& empty = wantList ? kEmptyList : kEmptyObject;
    if (!object.is_object())
        return empty;
    auto it = object.find(key);
    if (it == object.end() || (wantList ? !it->is_array() : !it->is_object()))
        return empty;
    return *it;
}

} // namespace

const Json& JsonRead::list(const Json& object, const char* key) {
    return member(object, key, true);
}
const Json& JsonRead::object(const Json& object, const char* key) {
    return member(object, key, false);
}

} // namespace booking
