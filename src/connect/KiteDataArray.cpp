/*
 * Keeps a list in which each element is archived on its own inside the archive of the list.
 * Objects are turned into bytes when added or replaced and back into objects only in
 * objectArray(), so an element that cannot be read does not cost the others. Once added, an
 * element that fails keeps its place as a null entry and is not left out.
 */
#include "connect/KiteDataArray.h"

#include "connect/KiteApiAdItem.h"
#include "connect/KiteApiMessage.h"
#include "connect/KitePluginMetadata.h"
#include "core/KeyedArchiver.h"
#include "core/KeyedUnarchiver.h"

namespace lirvo {

std::shared_ptr<KiteDataArray>
KiteDataArray::arrayWithObjectArray(const std::vector<core::ArchiveObject>& objects) {
    auto array = std::make_shared<KiteDataArray>();
    // Null objects are skipped by addObject(), so {a, null, b} gives a count of 2 and b moves to
    // index 1.
    for (const auto& object : objects)
        array->addObject(object);
    return array;
}

const std::vector<std::string>& KiteDataArray::elementClasses() {
    static const std::vector<std::string> classes{KitePluginMetadata::kClassName, KiteApiAdItem::kClassName,
                                                  KiteApiMessage::kClassName};
    return classes;
}

core::Value KiteDataArray::archiveElement(const core::ArchiveObject& object) {
    std::optional<core::Bytes> data = core::KeyedArchiver::archivedDataWithRootObject(object);
    return data ? core::Value(std::move(*data)) : core::Value();
}

void KiteDataArray::addObject(const core::ArchiveObject& object) {
    if (object.isNull())
        return;
    m_elements.push_back(archiveElement(object));
}

bool KiteDataArray::replaceObjectAtIndex(long index, const core::ArchiveObject& object) {
    if (object.isNull() || index < 0 || static_cast<std::size_t>(index) >= m_elements.size())
        return false;
    // True means the index was valid; an object that gives no archive leaves a null element here.
    m_elements[static_cast<std::size_t>(index)] = archiveElement(object);
    return true;
}

bool KiteDataArray::removeObjectAtIndex(long index) {
    if (index < 0 || static_cast<std::size_t>(index) >= m_elements.size())
        return false;
    m_elements.erase(m_elements.begin() + index);
    return true;
}

std::vector<core::ArchiveObject> KiteDataArray::objectArray() const {
    std::vector<core::ArchiveObject> objects;
    for (const auto& element : m_elements) {
        core::ArchiveObject object;
        if (element.isData())
            object = core::KeyedUnarchiver::unarchivedObjectOfClasses(elementClasses(), element.asData());
        // A null entry takes the place of an unreadable one, so the result has count() entries and
        // its indexes fit removeObjectAtIndex().
        objects.push_back(object.isNull() ? core::ArchiveObject(core::Value()) : object);
    }
    return objects;
}

void KiteDataArray::encodeWithCoder(core::KeyedArchiver& coder) const {
    coder.encodeObject(core::Value::array(m_elements), "array");
}

std::shared_ptr<core::Coding> KiteDataArray::initWithCoder(core::KeyedUnarchiver& coder) {
    auto array = std::make_shared<KiteDataArray>();
    core::Value elements = coder.decodeValueForKey("array");
    if (!elements.isArray())
        return array;
    // An entry that is not a byte block turns into null: {bytes, text, bytes} still loads as three
    // elements.
    for (const auto& element : elements.items())
        array->m_elements.push_back(element.isData() ? element : core::Value());
    return array;
}

} // namespace lirvo
