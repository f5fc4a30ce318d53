// A screen that hears only the plain callbacks (started, finished, failed) cannot make a call that
// changes the service: every such call takes its caller as a ChangeOutcomeDelegate, which hears the
// change's one outcome. Compiled by Service.AChangeNeedsAnOutcomeDelegate as it stands (it
// compiles) and with LIRVO_PLAIN_DELEGATE (it must not).
#include "core/Value.h"
#include "service/ChangeOutcome.h"
#include "service/MyLirvoService.h"
#include "service/ServiceDelegate.h"

#include <memory>

namespace {

class GuestListScreen final : public lirvo::ChangeOutcomeDelegate {
public:
    void serviceChangeEnded(int /*handle*/, const lirvo::ChangeOutcome& /*outcome*/) override {}
};

class PlainGuestListScreen final : public lirvo::ServiceDelegate {
public:
    void serviceFinished(int /*handle*/) override {}
};

} // namespace

void deleteTheGuest(lirvo::MyLirvoService& service, const core::Value& guest) {
#ifdef LIRVO_PLAIN_DELEGATE
    auto screen = std::make_shared<PlainGuestListScreen>();
#else
    auto screen = std::make_shared<GuestListScreen>();
#endif
    service.setDelegate(screen);
    service.userDelCommonGuest(guest, screen);
}
