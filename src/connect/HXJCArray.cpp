#include "connect/HXJCArray.h"

#include "core/InternalInconsistencyException.h"
#include "core/InvalidArgumentException.h"
#include "core/RangeException.h"
#include "core/Text.h"

namespace lirvo {

namespace {

// The block grows by this many references when an insert fills it.
constexpr std::uint32_t kGrowthReferences = 16;

std::string prefix(const char* selector) {
    return std::string("*** -[") + HXJCArray::kClassName + " " + selector + "]: ";
}

[[noreturn]] void beyondBounds(const char* selector, std::uint64_t index, std::uint64_t bound) {
    throw core::RangeException(prefix(selector) + "index (" + std::to_string(index) + ") beyond bounds (" +
                               std::to_string(bound) + ")");
}

} // namespace

HXJCArray::HXJCArray(Private, std::vector<HXJCValue> objects, bool isMutable)
    : m_objects(std::move(objects))
    , m_capacity(static_cast<std::uint32_t>(m_objects.size()))
    , m_mutations(isMutable ? 1 : 0) {}

HXJCValue HXJCArray::create(std::vector<HXJCValue> objects, bool isMutable) {
    return HXJCValue::adopt(new HXJCArray(Private(), std::move(objects), isMutable));
}

const HXJCValue& HXJCArray::objectAtIndex(std::uint64_t index) const {
    if (index >= m_objects.size())
        beyondBounds("objectAtIndex:", index, m_objects.size());
    return m_objects[index];
}

void HXJCArray::getObjects(HXJCValue* objects, Range range) const {
    const std::uint64_t end = range.location + range.length;
    if (!objects && end > 0)
        throw core::RangeException(prefix("getObjects:range:") +
                                   "pointer to objects array is NULL but range length is " +
                                   std::to_string(end));
    if (range.location > m_objects.size() || end > m_objects.size() || end < range.location)
        beyondBounds("getObjects:range:", end, m_objects.size());
    for (std::uint64_t i = 0; i < range.length; ++i)
        objects[i] = m_objects[range.location + i];
}

void HXJCArray::checkMutable(const char* selector) const {
    if (m_mutations == 0)
        throw core::InternalInconsistencyException(prefix(selector) +
                                                   "mutating method sent to immutable object");
}

void HXJCArray::mutated() {
    m_mutations = m_mutations == UINT32_MAX ? 1 : m_mutations + 1;
}

void HXJCArray::insertObject(const HXJCValue& object, std::uint64_t index) {
    const char* selector = "insertObject:atIndex:";
    checkMutable(selector);
    if (object.isNil())
        throw core::InvalidArgumentException(prefix(selector) + "attempt to insert nil");
    if (index > m_objects.size())
        beyondBounds(selector, index, m_objects.size() + 1);
    if (m_objects.size() + 1 >= m_capacity) {
        m_capacity += kGrowthReferences;
        m_objects.reserve(m_capacity);
    }
    m_objects.insert(m_objects.begin() + static_cast<std::ptrdiff_t>(index), object);
    mutated();
}

void HXJCArray::removeObjectAtIndex(std::uint64_t index) {
    const char* selector = "removeObjectAtIndex:";
    checkMutable(selector);
    if (index >= m_objects.size())
        beyondBounds(selector, index, m_objects.size());
    m_objects.erase(m_objects.begin() + static_cast<std::ptrdiff_t>(index));
    mutated();
}

void HXJCArray::replaceObjectAtIndex(std::uint64_t index, const HXJCValue& object) {
    const char* selector = "replaceObjectAtIndex:withObject:";
    checkMutable(selector);
    if (object.isNil())
        throw core::InvalidArgumentException(prefix(selector) + "attempt to insert nil");
    if (index >= m_objects.size())
        beyondBounds(selector, index, m_objects.size());
    m_objects[index] = object;
    mutated();
}

HXJCValue HXJCArray::copy() {
    if (!isMutable())
        return HXJCValue::retained(this);
    return HXJCValue(mutableCopy());
}

core::Value HXJCArray::mutableCopy() const {
    core::Value copy = core::Value::array();
    copy.reserve(m_objects.size());
    for (const HXJCValue& object : m_objects)
        copy.append(object.toValue());
    return copy;
}

} // namespace lirvo
