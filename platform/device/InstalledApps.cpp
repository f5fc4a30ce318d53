/*
 * Models which applications are on the phone, which one owns a URL scheme and which one is in
 * front. The state sits in one World behind one mutex. openURL records the request at once and
 * queues the hand-over on the main run loop; there deliver looks the record and its owner up
 * again, moves the front and calls the receiver. Receivers are called without the lock, because
 * they may come back into these functions. A generation and a serial number let a queued hand-over
 * notice a reset or a reinstallation that happened in between.
 */
#include "device/InstalledApps.h"

#include "core/Log.h"
#include "core/RunLoop.h"
#include "core/Text.h"
#include "core/Url.h"
#include "device/ActingApplication.h"
#include "device/Browser.h"

#include <algorithm>
#include <mutex>

namespace device {

namespace {

// The system's applications other than the browser: they take their URLs
// (a call, a message, a mail, a map, a store page) and answer YES.
class SystemApp final : public URLReceiver {
public:
    bool receiveURL(const std::string&, const std::string&) override { return true; }
};

struct Installation {
    InstalledApp app;
    std::uint64_t serial{0}; // tells a reinstallation from the installation a URL was meant for
};

// `lock` guards the other fields. An empty `foreground` means the client is in front. The log only
// grows until a reset, so an index into it stays good within one generation.
struct World {
    std::mutex lock;
    std::vector<Installation> apps;
    std::vector<OpenedURLRecord> log;
    std::string foreground;
    bool switching{true};
    std::uint64_t generation{0}; // a reset drops hand-overs still on their way
    std::uint64_t nextSerial{1};
};

World& world() {
    static auto* w = new World();
    return *w;
}

// One object serves the five applications other than the browser. This pointer keeps it alive, as
// an installation holds its receiver only weakly.
const std::shared_ptr<SystemApp>& systemApp() {
    static auto* app = new std::shared_ptr<SystemApp>(std::make_shared<SystemApp>());
    return *app;
}

void installSystemApps(World& w) {
    const std::shared_ptr<URLReceiver> browser = Browser::shared();
    const std::shared_ptr<URLReceiver> system = systemApp();
    const InstalledApp apps[] = {
        {InstalledApps::kBrowserBundleIdentifier, "Browser", {"http", "https"}, browser},
        {InstalledApps::kTelephoneBundleIdentifier, "Phone", {"tel", "telprompt"}, system},
        {InstalledApps::kMessagesBundleIdentifier, "Messages", {"sms"}, system},
        {InstalledApps::kMailBundleIdentifier, "Mail", {"mailto"}, system},
        {InstalledApps::kMapsBundleIdentifier, "Maps", {"maps"}, system},
        {InstalledApps::kStoreBundleIdentifier, "Store", {"itms", "itms-apps"}, system},
    };
    // The caller holds the lock. Serials run on after a reset instead of starting again at 1, so
    // an old serial never matches a new installation.
    for (const InstalledApp& app : apps)
        w.apps.push_back({app, w.nextSerial++});
}

// The phone as it comes: the system's applications and nothing else.
World& freshWorld() {
    World& w = world();
    static std::once_flag once;
    // The lock taken here is released again when the lambda ends, so callers take it themselves
    // after this returns.
    std::call_once(once, [&] {
        std::lock_guard guard(w.lock);
        installSystemApps(w);
    });
    return w;
}

// Lower case, because schemes ignore case: "TEL" and "tel" must find the same owner. Text that is
// no absolute URL has no scheme.
std::optional<std::string> schemeOf(const std::string& url) {
    std::optional<core::Url> parsed = core::Url::parse(url);
    if (!parsed || !parsed->isAbsolute())
        return std::nullopt;
    return core::text::toLowerAscii(parsed->scheme());
}

// The result points into w.apps, so use it only under the lock and before an application is added
// or removed.
Installation* findInstalled(World& w, const std::string& bundleIdentifier) {
    auto it = std::find_if(w.apps.begin(), w.apps.end(), [&](const Installation& installation) {
        return installation.app.bundleIdentifier == bundleIdentifier;
    });
    return it == w.apps.end() ? nullptr : &*it;
}

// Expects `scheme` in lower case. The earliest entry in the list wins, so while the browser is in
// its place from the start, an application added later that also declares "http" does not get
// those URLs.
Installation* findOwner(World& w, const std::string& scheme) {
    for (Installation& installation : w.apps) {
        for (const std::string& declared : installation.app.urlSchemes) {
            if (core::text::toLowerAscii(declared) == scheme)
                return &installation;
        }
    }
    return nullptr;
}

std::string currentForeground(const World& w) {
    return w.foreground.empty() ? ActingApplication::clientBundleIdentifier() : w.foreground;
}

// Moves the front to `bundleIdentifier`; the receiver that lost it, if any, to be told.
std::shared_ptr<URLReceiver> takeForeground(World& w, const std::string& bundleIdentifier) {
    const std::string previous = currentForeground(w);
    // Null can also mean that the front did move but the application that lost it is not installed
    // or has no live receiver, so the result does not tell whether a move took place.
    if (!w.switching || previous == bundleIdentifier)
        return nullptr;
    w.foreground = bundleIdentifier;
    Installation* left = findInstalled(w, previous);
    return left ? left->app.receiver.lock() : nullptr;
}

void deliver(std::uint64_t generation, std::size_t entry, std::uint64_t serial) {
    World& w = freshWorld();
    std::shared_ptr<URLReceiver> receiver;
    std::shared_ptr<URLReceiver> leaving;
    std::string url;
    std::string owner;
    std::string opener;
    {
        std::lock_guard guard(w.lock);
        // After a reset the same index may belong to a newer record, so the index alone is not
        // enough.
        if (generation != w.generation || entry >= w.log.size())
            return;
        OpenedURLRecord& record = w.log[entry];
        // Copied, because the log may grow and move its records once the lock is released.
        url = record.url;
        owner = record.owner;
        opener = record.opener;
        Installation* installation = findInstalled(w, owner);
        // The first application added after the six system ones gets serial 7; installed again
        // right away it gets 8, and a URL queued for 7 is then dropped.
        if (installation && installation->serial == serial)
            receiver = installation->app.receiver.lock();
        // Decided before the front moves, so a dropped URL leaves the foreground as it was.
        if (!receiver) {
            record.delivery = OpenedURLRecord::Delivery::Dropped;
            return;
        }
        leaving = takeForeground(w, owner);
    }
    // The application in front hears that it lost its place before the new one gets the URL.
    if (leaving)
        leaving->applicationDidLeaveForeground();
    bool handled = false;
    {
        // What the receiver does on this thread, such as opening a further URL, can then be put
        // down to the owner and not to the client.
        ActingApplication::Scope acting(owner);
        handled = receiver->receiveURL(url, opener);
    }
    std::lock_guard guard(w.lock);
    // Checked again because a reset may have run while the lock was free, even from within the
    // receiver.
    if (generation != w.generation || entry >= w.log.size())
        return;
    w.log[entry].delivery = OpenedURLRecord::Delivery::Delivered;
    // A receiver that returns false still leaves the record Delivered; only `handled` tells the
    // difference.
    w.log[entry].handled = handled;
}

} // namespace

void InstalledApps::install(InstalledApp app) {
    World& w = freshWorld();
    std::lock_guard guard(w.lock);
    // Removing the old entry first keeps each identifier in the list at most once. It also has to
    // come before the move below, which empties `app`.
    std::erase_if(w.apps, [&](const Installation& installation) {
        return installation.app.bundleIdentifier == app.bundleIdentifier;
    });
    w.apps.push_back({std::move(app), w.nextSerial++});
}

bool InstalledApps::uninstall(const std::string& bundleIdentifier) {
    World& w = freshWorld();
    std::lock_guard guard(w.lock);
    return std::erase_if(w.apps, [&](const Installation& installation) {
               return installation.app.bundleIdentifier == bundleIdentifier;
           }) > 0;
}

bool InstalledApps::isInstalled(const std::string& bundleIdentifier) {
    World& w = freshWorld();
    std::lock_guard guard(w.lock);
    return findInstalled(w, bundleIdentifier) != nullptr;
}

std::optional<InstalledApp> InstalledApps::app(const std::string& bundleIdentifier) {
    World& w = freshWorld();
    std::lock_guard guard(w.lock);
    Installation* installation = findInstalled(w, bundleIdentifier);
    if (!installation)
        return std::nullopt;
    // A copy, so the caller can use it without the lock.
    return installation->app;
}

std::vector<InstalledApp> InstalledApps::installed() {
    World& w = freshWorld();
    std::lock_guard guard(w.lock);
    std::vector<InstalledApp> out;
    for (const Installation& installation : w.apps)
        out.push_back(installation.app);
    return out;
}

std::optional<InstalledApp> InstalledApps::ownerOfURL(const std::string& url) {
    std::optional<std::string> scheme = schemeOf(url);
    if (!scheme)
        return std::nullopt;
    World& w = freshWorld();
    std::lock_guard guard(w.lock);
    Installation* owner = findOwner(w, *scheme);
    if (!owner)
        return std::nullopt;
    return owner->app;
}

// Uses the same scheme lookup as openURL but leaves no record in the log.
bool InstalledApps::canOpenURL(const std::string& url) {
    return ownerOfURL(url).has_value();
}

bool InstalledApps::openURL(const std::string& url, const std::string& opener) {
    World& w = freshWorld();
    std::optional<std::string> scheme = schemeOf(url);
    std::lock_guard guard(w.lock);
    OpenedURLRecord record;
    record.opener = opener;
    record.url = url;
    Installation* owner = scheme ? findOwner(w, *scheme) : nullptr;
    // A URL that does not parse and one whose scheme nobody declares end alike: the attempt is
    // logged without an owner and the caller gets false.
    if (!owner) {
        w.log.push_back(std::move(record));
        core::Log::line("no application opens the URL " + url);
        return false;
    }
    record.owner = owner->app.bundleIdentifier;
    record.opened = true;
    record.delivery = OpenedURLRecord::Delivery::Pending;
    w.log.push_back(std::move(record));
    const std::uint64_t generation = w.generation;
    // An index and not a pointer, since later records may make the vector move.
    const std::size_t entry = w.log.size() - 1;
    const std::uint64_t serial = owner->serial;
    // The hand-over must run later and not inside perform, because deliver takes the lock that is
    // still held here. The true below means that an owner was found, not that it accepted the URL.
    core::RunLoop::main().perform([generation, entry, serial] { deliver(generation, entry, serial); });
    return true;
}

std::vector<OpenedURLRecord> InstalledApps::openedURLs() {
    World& w = freshWorld();
    std::lock_guard guard(w.lock);
    return w.log;
}

void InstalledApps::setAppSwitching(bool enabled) {
    World& w = freshWorld();
    std::lock_guard guard(w.lock);
    w.switching = enabled;
}

bool InstalledApps::appSwitching() {
    World& w = freshWorld();
    std::lock_guard guard(w.lock);
    return w.switching;
}

std::string InstalledApps::foregroundApplication() {
    World& w = freshWorld();
    std::lock_guard guard(w.lock);
    return currentForeground(w);
}

void InstalledApps::bringToForeground(const std::string& bundleIdentifier) {
    World& w = freshWorld();
    std::shared_ptr<URLReceiver> leaving;
    std::shared_ptr<URLReceiver> arriving;
    {
        std::lock_guard guard(w.lock);
        Installation* installation = findInstalled(w, bundleIdentifier);
        if (!installation)
            return;
        const std::string previous = currentForeground(w);
        leaving = takeForeground(w, bundleIdentifier);
        // With switching off the front has not moved, and an application already in front has
        // nothing to return from; in both cases nobody is told.
        if (currentForeground(w) != bundleIdentifier || previous == bundleIdentifier)
            return;
        arriving = installation->app.receiver.lock();
    }
    if (leaving)
        leaving->applicationDidLeaveForeground();
    if (arriving) {
        ActingApplication::Scope acting(bundleIdentifier);
        arriving->applicationDidReturnToForeground();
    }
}

void InstalledApps::resetForTesting() {
    World& w = freshWorld();
    {
        std::lock_guard guard(w.lock);
        w.apps.clear();
        w.log.clear();
        w.foreground.clear();
        w.switching = true;
        // Hand-overs queued before this carry the old number and stop at the first check in
        // deliver.
        ++w.generation;
        installSystemApps(w);
    }
    // The browser object outlives the reset, so its pages and scripts are cleared separately,
    // after the world's lock is released so that the two locks are not held together.
    Browser::shared()->reset();
}

} // namespace device
