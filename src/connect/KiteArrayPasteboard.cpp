/*
 * Edits a list that lives on the pasteboard as one archive. No array is kept between calls. Each
 * change reads the whole array, alters that copy and writes the whole array back, and a change
 * that does not apply writes nothing.
 */
#include "connect/KiteArrayPasteboard.h"

#include "connect/KiteApiObjectCoderImpl.h"
#include "connect/KiteDataArray.h"
#include "core/KeyedArchiver.h"
#include "core/KeyedUnarchiver.h"

namespace lirvo {

std::shared_ptr<KiteDataArray> KiteArrayPasteboard::readArray() const {
    std::optional<core::Bytes> data = readFrom(board());
    if (!data)
        return nullptr;
    KiteApiObjectCoderImpl::registerClasses();
    return core::KeyedUnarchiver::unarchivedObjectOfClasses({KiteDataArray::kClassName}, *data)
        .objectAs<KiteDataArray>();
}

void KiteArrayPasteboard::writeArray(const KiteDataArray& array) {
    KiteApiObjectCoderImpl::registerClasses();
    // The archiver takes a shared object while the caller passes a reference, so a copy is made;
    // the elements are copied with it.
    auto copy = std::make_shared<KiteDataArray>(array);
    // When archiving gives nothing, the board is not written to.
    if (auto data = core::KeyedArchiver::archivedDataWithRootObject(core::ArchiveObject(copy)))
        writeTo(board(), *data);
}

void KiteArrayPasteboard::addObject(const core::ArchiveObject& object) {
    if (object.isNull())
        return;
    std::shared_ptr<KiteDataArray> array = readArray();
    if (!array)
        array = std::make_shared<KiteDataArray>();
    array->addObject(object);
    writeArray(*array);
}

bool KiteArrayPasteboard::removeObjectAtIndex(long index) {
    std::shared_ptr<KiteDataArray> array = readArray();
    if (!array || !array->removeObjectAtIndex(index))
        return false;
    writeArray(*array);
    return true;
}

void KiteArrayPasteboard::replaceObjectAtIndex(long index, const core::ArchiveObject& object) {
    if (object.isNull())
        return;
    // Unlike addObject(), this never starts a new array: without a readable one there is no index
    // to replace.
    std::shared_ptr<KiteDataArray> array = readArray();
    if (array && array->count() > 0 && array->replaceObjectAtIndex(index, object))
        writeArray(*array);
}

std::optional<std::vector<core::ArchiveObject>> KiteArrayPasteboard::objectArray() const {
    std::shared_ptr<KiteDataArray> array = readArray();
    if (!array)
        return std::nullopt;
    return array->objectArray();
}

} // namespace lirvo
