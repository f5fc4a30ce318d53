/*
 * Stores one archived object on either of two boards and reads it back. The setters share
 * archive() and the getters share unarchive(), so the pairs differ only in using board() or
 * generalBoard(). An object that cannot be archived shows up as empty bytes, not as an error.
 */
#include "connect/KiteObjectPasteboard.h"

#include "connect/KiteApiMessage.h"
#include "connect/KiteApiObjectCoderImpl.h"
#include "core/KeyedArchiver.h"
#include "core/KeyedUnarchiver.h"

namespace lirvo {

const std::vector<std::string>& KiteObjectPasteboard::acceptedClasses() {
    static const std::vector<std::string> classes{KiteApiMessage::kClassName};
    return classes;
}

core::Bytes KiteObjectPasteboard::archive(const core::ArchiveObject& object) {
    if (object.isNull())
        return {};
    KiteApiObjectCoderImpl::registerClasses();
    // An archive that gives nothing becomes empty bytes too, and the setters still write them.
    return core::KeyedArchiver::archivedDataWithRootObject(object).value_or(core::Bytes{});
}

core::ArchiveObject KiteObjectPasteboard::unarchive(const std::optional<core::Bytes>& data) {
    // No item on the board reads as the null object, without the unarchiver being called.
    if (!data)
        return {};
    KiteApiObjectCoderImpl::registerClasses();
    return core::KeyedUnarchiver::unarchivedObjectOfClasses(acceptedClasses(), *data);
}

void KiteObjectPasteboard::setObject(const core::ArchiveObject& object) {
    writeTo(board(), archive(object));
}

void KiteObjectPasteboard::setObjectByGeneralPastboard(const core::ArchiveObject& object) {
    writeTo(generalBoard(), archive(object));
}

core::ArchiveObject KiteObjectPasteboard::object() const {
    return unarchive(readFrom(board()));
}

core::ArchiveObject KiteObjectPasteboard::objectFromGeneralPastboard() const {
    return unarchive(readFrom(generalBoard()));
}

} // namespace lirvo
