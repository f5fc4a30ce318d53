#pragma once

#include "explorer/BrokenInvariant.h"
#include "explorer/ScreenBefore.h"
#include "explorer/StepFacts.h"

#include <optional>
#include <string>

namespace lirvo::explorer {

// A step that leaves (`back`, a drag-back where the stack offers one, the back control touched by
// its action, its picture or a point on it) changes something a user sees: another screen, an
// alert, a request under way, a panel closed. A back control that shows but does nothing leaves the
// user on the screen, whatever they touched it by.
class WayOutInvariant final {
public:
    // Before a step: whether it leaves, and the whole window tree if it does.
    void beforeStep(const ScreenBefore& before);
    // After a step: the screen a leaving step left as it was, if so.
    std::optional<BrokenInvariant> afterStep(const StepFacts& facts, const ScreenBefore& before) const;

private:
    bool m_leaving{false};
    std::string m_dumpBefore; // the whole window tree, before a leaving step
};

} // namespace lirvo::explorer
