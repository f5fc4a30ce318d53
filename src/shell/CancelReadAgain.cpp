#include "shell/CancelReadAgain.h"

#include "core/ValueText.h"
#include "service/ReplyFacts.h"

#include <algorithm>
#include <optional>

namespace lirvo {

bool CancelReadAgain::cancellable(long long status) {
    return std::find(std::begin(kCancellable), std::end(kCancellable), status) != std::end(kCancellable);
}

CancelReadAgain::Verdict CancelReadAgain::judge(const ChangeOutcomeTable& table, const core::Value& before,
                                                const core::Value& read) {
    Verdict verdict;
    verdict.text = table.textOf(ChangeOutcome::Kind::kUnknown);
    if (!read.isDictionary() || !before.isDictionary())
        return verdict;
    const std::string id = core::textOrEmpty(before["orderid"]);
    const std::optional<long long> status = ReplyFacts::wholeNumber(read["status"]);
    // Only a read of this very order, with its state as a number, can show what the cancel did.
    if (id.empty() || core::textOrEmpty(read["orderid"]) != id || !status)
        return verdict;
    const std::string state = core::textOrEmpty(read["orderstatus"]);
    verdict.showsRead = true;
    if (ReplyFacts::wholeNumber(before["status"]) == status &&
        state == core::textOrEmpty(before["orderstatus"])) {
        verdict.found = Found::kUnchanged;
        verdict.text = table.notThere ? table.notThere : "";
    } else if (cancellable(*status)) {
        // Changed, but to a state that may still be cancelled: the cancel may have gone through (a
        // service may number a cancelled order so), and the button stays.
        verdict.found = Found::kStillCancellable;
    } else if (state.empty()) {
        verdict.found = Found::kLeftUnnamed;
        verdict.buttonGoes = true;
    } else {
        verdict.found = Found::kLeftNamed;
        verdict.text = kStateNowPrefix + state;
        verdict.buttonGoes = true;
        verdict.stateKept = state;
    }
    return verdict;
}

} // namespace lirvo
