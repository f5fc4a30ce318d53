// The analytics facade's events, timed events, page views and the last place.

#include "analytics/UsageStats.h"

#include "analytics/USTEkv.h"
#include "analytics/USTEvent.h"
#include "analytics/USTUtil.h"
#include "analytics/UsageStatsFacade.h"
#include "analytics/UsageStatsInternal.h"
#include "core/Log.h"
#include "core/Text.h"

#include <cmath>
#include <mutex>

namespace lirvo {

using namespace usagestats_facade;

namespace {

bool nonBlank(const std::string& text) {
    return !core::text::trimWhitespaceAndNewlines(text).empty();
}

} // namespace

// ===================================================================
// Events
// ===================================================================

bool UsageStats::validEventID(const std::optional<std::string>& eventId) {
    // size() counts bytes, not characters: an id of 128 bytes passes and one of 129 fails, so 43
    // characters of three bytes each are already too long. An absent or blank id fails too.
    if (eventId && nonBlank(*eventId) && eventId->size() <= static_cast<std::size_t>(kMaxEventIdBytes))
        return true;
    core::Log::line("(Warning) UsageStats event_id (" + eventId.value_or("(null)") + ") max bytes length > " +
                    std::to_string(kMaxEventIdBytes));
    return false;
}

// Common path of the untimed event calls. The record is stamped with the session current at this
// moment and put in the lists before a send is considered, so a job started here can carry it.
void UsageStats::eventJob(const std::string& eventId, const std::optional<std::string>& label, int acc,
                          int du) {
    if (!validEventID(eventId))
        return;
    USTEvent event;
    event.setEvent_id(eventId);
    event.setLabel(label);
    event.setAcc(acc);
    event.setDu(du);
    event.setSession_id(state()->currentSessionId());
    internal()->addEvent(event.attributes());
    // While a job runs the record just waits in the lists; removeSent() takes out what that job
    // carried and leaves this one for a later job.
    if (!hasUsageStatsJobRunning())
        preparePerformJob(kEventJob);
}

void UsageStats::event(const std::string& eventId) {
    eventJob(eventId, eventId, 1, 0);
}

void UsageStats::event(const std::string& eventId, const std::string& label) {
    eventJob(eventId, label, 1, 0);
}

// Passes an empty label, unlike event(eventId), which repeats the id as the label.
void UsageStats::eventAcc(const std::string& eventId, int acc) {
    eventJob(eventId, std::string(), acc, 0);
}

void UsageStats::event(const std::string& eventId, const std::string& label, int acc) {
    eventJob(eventId, label, acc, 0);
}

void UsageStats::eventDurations(const std::string& eventId, int durations) {
    eventJob(eventId, eventId, 1, durations);
}

void UsageStats::eventDurations(const std::string& eventId, const std::string& label, int durations) {
    eventJob(eventId, label, 1, durations);
}

// The id doubles as the label, so the timing is filed under the id written twice: "pay" gives the
// key "paypay". endEvent(eventId) builds the same key.
void UsageStats::beginEvent(const std::string& eventId) {
    beginEvent(eventId, std::optional<std::string>(eventId));
}

void UsageStats::endEvent(const std::string& eventId) {
    endEvent(eventId, std::optional<std::string>(eventId));
}

// The key uses the label as given, while the record's own label falls back to the id. For "pay",
// an absent label gives the key "pay(null)" and an empty one gives "pay", so the end must pass the
// label in the same form as the begin. The session id is that of the begin, even if the event ends
// in a later session.
void UsageStats::beginEvent(const std::string& eventId, const std::optional<std::string>& label) {
    if (!validEventID(eventId))
        return;
    auto event = std::make_shared<USTEvent>();
    event->setEvent_id(eventId);
    event->setLabel(label && !label->empty() ? *label : eventId);
    event->setAcc(0);
    event->setSession_id(state()->currentSessionId());
    internal()->beginTimedEvent(eventId + label.value_or("(null)"), std::move(event));
}

void UsageStats::endEvent(const std::string& eventId, const std::optional<std::string>& label) {
    if (!validEventID(eventId))
        return;
    // Taking the event also removes it from the open ones, so an end without a matching begin, or
    // a second end, records nothing.
    std::shared_ptr<USTEvent> event = internal()->takeTimedEvent(eventId + label.value_or("(null)"));
    if (!event)
        return;
    event->updateDu();
    // The limit is six hours: 21599999 ms is kept, 21600000 ms is dropped. A dropped event is
    // gone, since it was already taken from the open ones.
    if (event->du() < kMaxTimedMilliseconds) {
        internal()->addEvent(event->attributes());
        if (!hasUsageStatsJobRunning())
            preparePerformJob(kEventJob);
    }
}

void UsageStats::eventAttributes(const std::string& eventId, const core::Value& attributes) {
    eventAttributes(eventId, attributes, 0);
}

void UsageStats::eventAttributes(const std::string& eventId, const core::Value& attributes, int durations) {
    if (!validEventID(eventId) || !attributes.isDictionary() || attributes.empty())
        return;
    // Works on a copy, so changes the caller makes to its dictionary afterwards do not reach the
    // record.
    USTEkv record(eventId, "", attributes.mutableCopy());
    // Zero or a negative duration leaves the record's du as the constructor set it.
    if (durations >= 1)
        record.setDu(durations);
    internal()->addEkvRecord(sessionID(), record.attributes());
    ekvPerformJob();
}

// The primary key tells overlapping timings of one event apart: "load" with keys "a" and "b" is
// filed under "loada" and "loadb", and each is ended on its own by endEventPrimaryKey() with the
// same pair.
void UsageStats::beginEvent(const std::string& eventId, const std::string& primaryKey,
                            const core::Value& attributes) {
    if (!validEventID(eventId) || primaryKey.empty() || !attributes.isDictionary() || attributes.empty())
        return;
    internal()->beginTimedEkv(eventId + primaryKey,
                              std::make_shared<USTEkv>(eventId, primaryKey, attributes.mutableCopy()));
}

void UsageStats::endEventPrimaryKey(const std::string& eventId, const std::string& primaryKey) {
    if (!validEventID(eventId) || primaryKey.empty())
        return;
    std::shared_ptr<USTEkv> record = internal()->takeTimedEkv(eventId + primaryKey);
    if (!record)
        return;
    record->updateDu();
    // Same six-hour limit as endEvent(), but the send check below runs even when the record was
    // too long to keep, as earlier records may be waiting.
    if (record->du() < kMaxTimedMilliseconds)
        internal()->addEkvRecord(sessionID(), record->attributes());
    ekvPerformJob();
}

void UsageStats::ekvPerformJob() {
    if (!hasUsageStatsJobRunning())
        preparePerformJob(kEventJob);
}

// ===================================================================
// Page views and place
// ===================================================================

void UsageStats::beginLogPageView(const std::string& page) {
    if (page.empty())
        return;
    auto f = facade();
    std::lock_guard guard(f->lock);
    // A second begin for the same page overwrites the start, so the time is counted from the
    // latest begin.
    f->pageViewStarts[page] = nowSeconds();
}

void UsageStats::endLogPageView(const std::string& page) {
    auto f = facade();
    int seconds;
    {
        // The lock is held for this block alone: logPageView() takes the same mutex, which is not
        // recursive, and would deadlock if called inside it.
        std::lock_guard guard(f->lock);
        auto found = f->pageViewStarts.find(page);
        if (found == f->pageViewStarts.end())
            return;
        // Both times are cut to whole seconds before subtracting, so clock seconds crossed are
        // counted: 10.9 to 11.1 gives 1, while 10.1 to 10.9 gives 0, which logPageView() then does
        // not keep.
        seconds = static_cast<int>(std::trunc(nowSeconds()) - std::trunc(found->second));
        f->pageViewStarts.erase(found);
    }
    logPageView(page, seconds);
}

void UsageStats::logPageView(const std::string& page, int seconds) {
    UsageStatsLog("(logPageView) " + page + " " + std::to_string(seconds) + " seconds");
    if (seconds < 1)
        return;
    auto f = facade();
    std::lock_guard guard(f->lock);
    // Each view is stored as a pair, the page first and its seconds second.
    f->pageViews.append(
        core::Value::array({core::Value(page), core::Value(static_cast<std::int64_t>(seconds))}));
}

void UsageStats::setLatitude(double latitude, double longitude) {
    if (latitude == 0 || longitude == 0) {
        UsageStatsLog("Latitude or longitude may be wrong.");
        return;
    }
    // Both coordinates and the time of the fix in milliseconds change under one lock, so a reader
    // holding it does not see a new place with an old time.
    auto f = facade();
    std::lock_guard guard(f->lock);
    f->latitude = latitude;
    f->longitude = longitude;
    f->fixTime = static_cast<std::int64_t>(nowSeconds() * 1000);
}

// An absent coordinate becomes 0, 0, which setLatitude() refuses, so the last known place stays as
// it was.
void UsageStats::setLocation(std::optional<std::pair<double, double>> coordinate) {
    setLatitude(coordinate ? coordinate->first : 0, coordinate ? coordinate->second : 0);
}

} // namespace lirvo
