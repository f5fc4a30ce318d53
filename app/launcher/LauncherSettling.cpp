// Settling: a step ends once the app is idle (no request in flight, no job of
// its own running, every animation under way ended, the Kite layer's
// analytics quiet), or fails once the service keeps it waiting too long.
#include "launcher/Launcher.h"

#include "analytics/UsageStats.h"
#include "connect/MHA.h"
#include "connect/MHAConfig.h"
#include "connect/MHADispatcher.h"
#include "connect/MHAStore.h"
#include "connect/sdkCall.h"
#include "contacts/AddressBook.h"
#include "core/GlobalQueue.h"
#include "core/RunLoop.h"
#include "foundation/http/SentRequestLog.h"
#include "foundation/image/ImageCache.h"
#include "launcher/KitDriver.h"
#include "launcher/LauncherText.h"
#include "net/URLConnection.h"
#include "service/LirvoVersionManager.h"
#include "shell/AppDelegate.h"
#include "web/WebView.h"

#include <algorithm>
#include <chrono>
#include <sstream>

namespace lirvo::launcher {

using launcherText::join;

namespace {

using Clock = std::chrono::steady_clock;

// How many animation ends one step may move the clock through.
constexpr int kMaxAnimationSteps = 1000;
constexpr int kMaxLateRounds = 1000;

// The Kite layer's analytics engine, once started, outlives the bridge that
// started it: a relaunch forgets the bridge, yet the engine still records the
// new launch's session when the app becomes active, and posts it. Asked
// without starting the engine (its first use would).
bool kiteAnalyticsStarted() {
    return sdkCall::existing() || MHAConfig::getInstance().appkey() || MHA::sessionId() != 0;
}

void drainKiteAnalytics() {
    for (int round = 0; round < 2; ++round) {
        MHA::getInstance().getTaskQueue().sync([] {});
        MHAStore::getInstance().taskQueue().sync([] {});
        MHADispatcher::getInstance().waitForQueue();
    }
}

} // namespace

bool Launcher::kiteAnalyticsQuiet() {
    constexpr int kQuietRounds = 3;
    std::size_t seen = m_kite.allRequests().size();
    for (int quiet = 0; quiet < kQuietRounds;) {
        drainKiteAnalytics();
        core::RunLoop::main().runModeWithin(core::RunLoop::kDefaultMode, std::chrono::milliseconds(2));
        kit::settle();
        // A request or a connection `service hold` keeps waiting at the service does not count
        // (it would never end).
        if (requestsInFlight() || loadsInFlight())
            return false;
        const std::size_t now = m_kite.allRequests().size();
        quiet = now == seen ? quiet + 1 : 0;
        seen = now;
    }
    return true;
}

bool Launcher::waitsAtHeldPath(const std::string& url) const {
    const booking::BookingServer* server = m_service.server();
    const std::string& base = m_service.baseAddress();
    if (server == nullptr || url.compare(0, base.size(), base) != 0)
        return false;
    const std::string path = url.substr(base.size(), url.find_first_of("?#", base.size()) - base.size());
    return server->isHeld(path.empty() ? "/" : path);
}

std::string Launcher::unansweredMessage(const std::vector<std::string>& late) const {
    std::ostringstream limit;
    limit << m_options.requestLimitSeconds << " s";
    // Without the query: it may carry a login key.
    std::vector<std::string> waiting;
    for (const std::string& request : late)
        waiting.push_back(request.substr(0, request.find('?')));
    // The pages the web views wait for (those the client's record names among the late ones once).
    for (const std::string& page : web::WebView::loadingAddresses())
        if (std::find(late.begin(), late.end(), "GET " + page) == late.end())
            waiting.push_back("the page " + page.substr(0, page.find('?')));
    if (waiting.empty())
        return "a request got no answer within " + limit.str();
    return "no answer within " + limit.str() + " to " + join(waiting, ", ");
}

std::string Launcher::waitedTooLong() {
    const auto now = Clock::now();
    const std::chrono::duration<double> limit(m_options.requestLimitSeconds);
    // Each request the step waits for has the limit from when it went out (left the client's queue,
    // which runs a few at a time: those queued behind a slow one have not started theirs), or from
    // when the step began waiting, for one sent before (a held one just released). One held at the
    // service is not waited for.
    std::vector<std::string> late;
    bool out = false;
    for (const SentRequestLog::Waiting& request : SentRequestLog::waiting()) {
        if (waitsAtHeldPath(request.url))
            continue;
        out = true;
        if (now - std::max(request.sentAt, m_waitStart) > limit)
            late.push_back(request.method + " " + request.url);
    }
    if (!late.empty())
        return unansweredMessage(late);
    // Work with no request out (a page, a connection, a job on a thread of its own) has the limit
    // from when the last request came back.
    if (out)
        m_quietSince = now;
    else if (now - m_quietSince > limit)
        return unansweredMessage({});
    return {};
}

bool Launcher::busy() const {
    return contacts::AddressBook::answersInFlight() > 0 || requestsInFlight() ||
           LirvoVersionManager::runningJobs() > 0 || picturesLoading() ||
           AppDelegate::runningTokenReports() > 0 || UsageStats::busy() || loadsInFlight();
}

bool Launcher::settleAtStop() {
    return !busy() || settle(false);
}

bool Launcher::settle(bool finishAnimations) {
    // The outermost settle starts the wait; a stop of an animation's slide settles within it.
    struct Waiting {
        Launcher& launcher;
        explicit Waiting(Launcher& owner)
            : launcher(owner) {
            if (launcher.m_settling++ == 0)
                launcher.m_waitStart = launcher.m_quietSince = Clock::now();
        }
        ~Waiting() { --launcher.m_settling; }
        Waiting(const Waiting&) = delete;
        Waiting& operator=(const Waiting&) = delete;
    } waiting(*this);
    int animationSteps = 0;
    int lateRounds = 0;
    for (;;) {
        // The address book answers and reads on threads of its own; they end
        // before the main thread takes what they handed back.
        contacts::AddressBook::waitForAnswers();
        core::GlobalQueue::waitUntilIdle();
        // A picture still on its way to the disk cache is lost if the memory is cleared
        // first (going to the background): the next screen would find it, or not, as the
        // machine's load had it.
        if (m_appStarted)
            ImageCache::sharedImageCache()->waitForDiskWrites();
        kit::settle();
        if (busy()) {
            if (const std::string late = waitedTooLong(); !late.empty())
                return fail(kServiceFailed, late);
            // Until the main loop has work, or for a job on a thread of its own (the version
            // check, the analytics' saving) until it ends: those end without waking the main
            // loop. A look at the counters is cheap, a round of the step is not.
            const auto waitEnds = Clock::now() + std::chrono::milliseconds(2);
            while (!core::RunLoop::main().runModeWithin(core::RunLoop::kDefaultMode,
                                                        std::chrono::microseconds(250)) &&
                   busy() && Clock::now() < waitEnds) {
            }
            continue;
        }
        // One animation end at a time: a completion may start a request,
        // whose answer comes before the next slide ends. A timer due before
        // the slide's end runs on the way, and what it sent is answered before
        // the slide ends too: a screen appearing then finds the network as that
        // timer left it (the app holds a call back while another is on the
        // network), on any machine's load.
        if (finishAnimations && animationSteps < kMaxAnimationSteps) {
            ++animationSteps;
            bool answered = true;
            if (kit::finishNextAnimation([&] { return answered = settleAtStop(); })) {
                if (!answered)
                    return false;
                continue;
            }
        }
        // The Kite layer's analytics (started with the Kite bridge) record,
        // store, ask their reachability thread and post on threads of their
        // own: the step ends once what they were handed has been posted and
        // nothing more has reached the Kite stand-in for a few rounds. That
        // holds after a relaunch too, which forgot the bridge but not the engine.
        if (kiteAnalyticsStarted() && !kiteAnalyticsQuiet())
            continue;
        // A thread can hand work to the main loop after the look above (a
        // request posts its report and only then leaves the queue): the step
        // ends only once a last pass finds nothing to run.
        if (kit::settle() > 0 && lateRounds++ < kMaxLateRounds)
            continue;
        break;
    }
    return true;
}

} // namespace lirvo::launcher
