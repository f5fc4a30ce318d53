#pragma once

#include "explorer/BrokenInvariant.h"
#include "explorer/ScreenBefore.h"
#include "explorer/StepFacts.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace lirvo::explorer {

// The calls that change the service's state: one press, one call acted on. A press's call is
// counted until its reply or failure has reached the app and then an alert, another screen, or an
// answered read of what the call changes (the guests after a guest's add, change or delete, the
// order after a cancel; the screen then shows the service's own state), or a text that tells its
// outcome on the same screen (the code button's countdown) has followed. The same call again
// before that (a retry, a second tap the screen let through, in this step or a later one) books,
// cancels or posts twice where the user asked once: the user saw nothing that told them what
// became of the first, and got two orders, or "已存在" for their guest. Read off the step's
// printed request lines.
class SentOnceInvariant final {
public:
    // After a step: the call the service was asked for twice for one press, if any.
    std::optional<BrokenInvariant> afterStep(const StepFacts& facts, const ScreenBefore& before);

private:
    // The calls a press sent that changes the service's state, each until its reply (or failure)
    // has reached the app and an alert, another screen or a read of what it changes has followed
    // (the screen it was sent from; the call that reads its state again, if any).
    struct Pressed {
        std::string request;
        const void* screen{nullptr};
        bool answered{false};
        const char* readAgain{nullptr};
        bool held{false};          // the stand-in held it when it came
        bool stateRead{false};     // what it changes was read again after its reply
        const char* told{nullptr}; // a text on its screen that tells its outcome
        std::size_t step{0};       // the step that sent it
        bool readHeld{false};      // that read held at the service: it counts once let go
        bool readWhileHeld{false}; // read in a later step while the service held it: counts once
                                   // the app no longer waits for it (it gave up on it)
    };
    std::vector<Pressed> m_pressed;
    std::size_t m_sentOnceSteps{0};
    bool m_inFlightBefore{false}; // a request was in flight after the step before
};

} // namespace lirvo::explorer
