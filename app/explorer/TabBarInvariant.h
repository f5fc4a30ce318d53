#pragma once

#include "explorer/BrokenInvariant.h"

#include <optional>

namespace lirvo::explorer {

// A root screen of a tab arrives with the tab bar on show, so a user finds a tab to go elsewhere.
// Checked on arrival only (back from a pushed screen, another tab): a screen may hide the bar under
// a panel of its own meanwhile, and arrives with it hidden while such a panel, with its own way
// out, is still open (the price picker a notification led away from), where the bar would lie over
// the panel's buttons. A web page may ask for the whole screen (its own link leads back).
class TabBarInvariant final {
public:
    // After a step: the root screen that arrived without the tab bar, if any.
    std::optional<BrokenInvariant> afterStep();

private:
    // The screen on show after the last step (compared only, never followed).
    const void* m_lastScreen{nullptr};
};

} // namespace lirvo::explorer
