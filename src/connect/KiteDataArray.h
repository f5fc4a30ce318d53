#pragma once

#include "core/ArchiveObject.h"
#include "core/Bytes.h"
#include "core/Coding.h"
#include "core/Value.h"

#include <memory>
#include <vector>

namespace core {
class KeyedUnarchiver;
}

namespace lirvo {

// The list on an array board: every element kept as its own keyed archive
// (a byte block, or the null object when archiving gave nothing), archived
// under "array". Reading an element back accepts only the Kite share's own
// classes; an element that does not read is the null object.
class KiteDataArray final : public core::Coding {
public:
    static constexpr const char* kClassName = "KiteDataArray";

    KiteDataArray() = default;
    static std::shared_ptr<KiteDataArray>
    arrayWithObjectArray(const std::vector<core::ArchiveObject>& objects);

    std::size_t count() const { return m_elements.size(); }
    void addObject(const core::ArchiveObject& object); // null ignored
    bool replaceObjectAtIndex(long index, const core::ArchiveObject& object);
    bool removeObjectAtIndex(long index);
    void removeAllObjects() { m_elements.clear(); }
    std::vector<core::ArchiveObject> objectArray() const;

    // The classes an element may be read as.
    static const std::vector<std::string>& elementClasses();

    std::vector<std::string> classChain() const override { return {kClassName}; }
    void encodeWithCoder(core::KeyedArchiver& coder) const override;
    static std::shared_ptr<core::Coding> initWithCoder(core::KeyedUnarchiver& coder);

private:
    static core::Value archiveElement(const core::ArchiveObject& object);
    std::vector<core::Value> m_elements;
};

} // namespace lirvo
