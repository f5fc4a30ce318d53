#pragma once

#include "core/Value.h"
#include "shell/ChangeOutcomeTable.h"

#include <string>

namespace lirvo {

// What the order read again after a cancel whose outcome was unknown shows of it, judged against the
// order as it was on show when the cancel went out. The judgement says only what the read shows: no
// state number names a cancelled order (a stay leaves the cancellable states by being checked in or
// finished as well), so a read that shows a state without the cancel button tells that state by the
// name the read gives it, never that the cancel went through.
class CancelReadAgain final {
public:
    // The states in which an order may still be cancelled: its detail shows the cancel button. The
    // explorer keeps its own reading of them (kStillCancellable, app/explorer/ReadAgainInvariant.cpp).
    static constexpr long long kCancellable[] = {1, 2, 3, 5, 9, 10};
    // Said of a read that names the order's state: the prefix, then the read's "orderstatus".
    static constexpr const char* kStateNowPrefix = "订单当前状态：";

    enum class Found {
        kNothing,          // a read of another order, or of none, or without a whole state number: the
                           // unknown text, the order on show as it was, the button as it was
        kUnchanged,        // the same state number and name: the table's notThere text, the button stays
        kStillCancellable, // another state that keeps the button: shown, the unknown text, the button stays
        kLeftNamed,        // a state without the button, named: shown, the state told, the button gone,
                           // the phone's record following
        kLeftUnnamed,      // a state without the button, unnamed: shown, the unknown text, the button gone
    };

    struct Verdict {
        Found found{Found::kNothing};
        std::string text;      // what the screen says
        bool showsRead{false}; // the read's record replaces the one on show
        bool buttonGoes{false};
        std::string stateKept; // the phone's record of the order takes it; empty: left as it was
    };

    CancelReadAgain() = delete;

    static bool cancellable(long long status);
    // `before`: the order on show when the cancel went out (its "orderid" the one sent); `read`: the
    // record the read gave, or null when the read failed or was refused.
    static Verdict judge(const ChangeOutcomeTable& table, const core::Value& before, const core::Value& read);
};

} // namespace lirvo
