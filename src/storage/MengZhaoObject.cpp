/*
 * Gives access to the MengZhaoObject kept by SharedInstance, and lets tests have that instance
 * reset.
 */
#include "storage/MengZhaoObject.h"

#include "storage/SharedInstance.h"

namespace lirvo {

std::shared_ptr<MengZhaoObject> MengZhaoObject::sharedMengZhaoObject() {
    return SharedInstance<MengZhaoObject>::get();
}

void MengZhaoObject::resetSharedForTesting() {
    SharedInstance<MengZhaoObject>::resetForTesting();
}

} // namespace lirvo
