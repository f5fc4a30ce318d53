/*
 * Hands out the shared CityObject and resets it for tests, both through
 * SharedInstance<CityObject>.
 */
#include "storage/CityObject.h"

#include "storage/SharedInstance.h"

namespace lirvo {

std::shared_ptr<CityObject> CityObject::sharedCityObject() {
    return SharedInstance<CityObject>::get();
}

void CityObject::resetSharedForTesting() {
    SharedInstance<CityObject>::resetForTesting();
}

} // namespace lirvo
