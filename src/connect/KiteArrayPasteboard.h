#pragma once

#include "connect/KitePasteboard.h"

#include <optional>
#include <vector>

namespace lirvo {

class KiteDataArray;

// A board holding an archived KiteDataArray.
class KiteArrayPasteboard final : public KitePasteboard {
public:
    using KitePasteboard::KitePasteboard;

    // A missing or unreadable item starts a new array; null is ignored.
    void addObject(const core::ArchiveObject& object);
    bool removeObjectAtIndex(long index);
    void replaceObjectAtIndex(long index, const core::ArchiveObject& object);
    // None without an item.
    std::optional<std::vector<core::ArchiveObject>> objectArray() const;

private:
    std::shared_ptr<KiteDataArray> readArray() const;
    void writeArray(const KiteDataArray& array);
};

} // namespace lirvo
