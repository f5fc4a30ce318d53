/*
 * Hands out the LocalFileStorage object held by SharedInstance and, for tests, asks that holder to
 * reset it.
 */
#include "storage/LocalFileStorage.h"

#include "storage/SharedInstance.h"

namespace lirvo {

std::shared_ptr<LocalFileStorage> LocalFileStorage::sharedLocalFileStorage() {
    return SharedInstance<LocalFileStorage>::get();
}

void LocalFileStorage::resetSharedForTesting() {
    SharedInstance<LocalFileStorage>::resetForTesting();
}

} // namespace lirvo
