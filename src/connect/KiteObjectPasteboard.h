#pragma once

#include "connect/KitePasteboard.h"

#include <vector>

namespace lirvo {

// A board holding one archived object (a message, or a dictionary of bytes).
// Reading accepts only the Kite share's classes; damaged data reads as null.
class KiteObjectPasteboard final : public KitePasteboard {
public:
    using KitePasteboard::KitePasteboard;

    // A null object writes empty data.
    void setObject(const core::ArchiveObject& object);
    void setObjectByGeneralPastboard(const core::ArchiveObject& object);
    core::ArchiveObject object() const;
    core::ArchiveObject objectFromGeneralPastboard() const;

    static const std::vector<std::string>& acceptedClasses();

private:
    static core::Bytes archive(const core::ArchiveObject& object);
    static core::ArchiveObject unarchive(const std::optional<core::Bytes>& data);
};

} // namespace lirvo
