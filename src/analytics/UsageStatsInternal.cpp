/*
 * Holds the analytics records in memory, copies them into a job for upload and keeps them in a
 * property list between runs. Records are appended to the instance lists; beginPerformJob() copies
 * those into m_job, and commitJob() turns the job into JSON and queues a worker on sendQueue().
 * The lists keep their records until the sent ones are subtracted, so a failed upload loses
 * nothing and newer records survive. m_lock guards the lists and the job, and methods ending in
 * Locked expect it held. Where m_jobFileLock is needed too, it is taken first.
 */
#include "analytics/UsageStatsInternal.h"

#include "analytics/USTError.h"
#include "analytics/USTUtil.h"
#include "analytics/USTWorker.h"
#include "analytics/UsageStats.h"
#include "analytics/UsageStatsState.h"
#include "core/Clock.h"
#include "core/DateFormat.h"
#include "core/DictionaryFile.h"
#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/OperationQueue.h"
#include "core/PropertyList.h"
#include "core/UserDefaults.h"

#include <algorithm>

namespace lirvo {

namespace {

std::mutex& sharedLock() {
    static std::mutex* lock = new std::mutex; // never destroyed: saves may run late
    return *lock;
}

// Access goes through sharedLock(). A reset replaces the pointer, and whoever still holds the old
// object keeps it alive.
std::shared_ptr<UsageStatsInternal>& sharedSlot() {
    static auto* slot = new std::shared_ptr<UsageStatsInternal>(std::make_shared<UsageStatsInternal>());
    return *slot;
}

// Each save runs on a queue of its own; the queues are kept here until their
// work is done, so none is torn down with its save still waiting.
struct SaveQueues {
    std::mutex lock;
    std::vector<std::shared_ptr<core::OperationQueue>> queues;
};

SaveQueues& saveQueues() {
    static auto* queues = new SaveQueues;
    return *queues;
}

// Items are copied, so the target does not share them with the source. Anything but an array adds
// nothing.
void appendAll(core::Value& to, const core::Value& from) {
    if (!from.isArray())
        return;
    for (const core::Value& item : from.items())
        to.append(item.mutableCopy());
}

// Appends the records of a list read from the job file that the upload's
// JSON can carry. One it cannot (raw bytes, a date: a damaged file, or one
// written by someone else) would fail every upload it joins, and stay for the
// next, so it is dropped here.
void appendSendable(core::Value& to, const core::Value& from) {
    if (!from.isArray())
        return;
    for (const core::Value& item : from.items()) {
        if (USTUtil::JSONFragment(item))
            to.append(item.mutableCopy());
        else
            UsageStatsLog("a record of the job file that cannot be sent was dropped");
    }
}

std::string lowercase(std::string text) {
    // The parameter is unsigned char because std::tolower is undefined for the negative values
    // that bytes above 127 have where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Removes one entry of `list` for each entry of `sent` it equals: records made
// while the job was away stay, even when they look like a sent one.
void removeSent(core::Value& list, const core::Value& sent) {
    for (const core::Value& record : sent.items()) {
        auto& items = list.items();
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i] == record) {
                // Stops at the first match: a list of A, A, B with one A sent becomes A, B. Going
                // on would also remove the equal record made later, and the index would no longer
                // fit the shortened list.
                list.removeAt(i);
                break;
            }
    }
}

} // namespace

// The job points back at the object that contains it, so the object must stay where it was built;
// a copied or moved job would still point here.
UsageStatsInternal::UsageStatsInternal() {
    m_job.mobInternal = this;
}

std::shared_ptr<UsageStatsInternal> UsageStatsInternal::sharedInternal() {
    std::lock_guard guard(sharedLock());
    return sharedSlot();
}

// Work that holds the old object finishes on it; commitJob() compares itself with the new shared
// object and sends nothing for the old one.
void UsageStatsInternal::resetSharedForTesting() {
    std::lock_guard guard(sharedLock());
    sharedSlot() = std::make_shared<UsageStatsInternal>();
}

// The copies are made under one lock, so the lists belong to the same moment and can be read
// afterwards without it.
UsageStatsInternal::Lists UsageStatsInternal::instanceLists() const {
    std::lock_guard guard(m_lock);
    return {m_launches.mutableCopy(),       m_terminates.mutableCopy(), m_events.mutableCopy(),
            m_errors.mutableCopy(),         m_ekv.mutableCopy(),        m_ekvSession.mutableCopy(),
            m_currentEkvArray.mutableCopy()};
}

// The job has no session map or current array of its own, so the last two members are empty.
UsageStatsInternal::Lists UsageStatsInternal::jobLists() const {
    std::lock_guard guard(m_lock);
    return {m_job.launches.mutableCopy(), m_job.terminates.mutableCopy(), m_job.events.mutableCopy(),
            m_job.errors.mutableCopy(),   m_job.ekv.mutableCopy(),        core::Value::dictionary(),
            core::Value::array()};
}

void UsageStatsInternal::addLaunch(core::Value record) {
    std::lock_guard guard(m_lock);
    m_launches.append(std::move(record));
}

void UsageStatsInternal::addTerminate(core::Value record) {
    std::lock_guard guard(m_lock);
    m_terminates.append(std::move(record));
}

void UsageStatsInternal::addEvent(core::Value record) {
    std::lock_guard guard(m_lock);
    m_events.append(std::move(record));
}

void UsageStatsInternal::addError(core::Value record) {
    std::lock_guard guard(m_lock);
    m_errors.append(std::move(record));
}

void UsageStatsInternal::addEkvRecord(const std::string& sessionId, core::Value record) {
    std::lock_guard guard(m_lock);
    m_ekvSession.set(sessionId, m_currentEkvArray);
    m_currentEkvArray.append(std::move(record));
}

// Closes the attribute records of a session into one entry of m_ekv: records r1 and r2 of session
// s become {s: [r1, r2]}. With nothing recorded no entry is made, so empty sessions are not sent.
void UsageStatsInternal::endEkvSession(const std::string& sessionId) {
    std::lock_guard guard(m_lock);
    if (m_currentEkvArray.empty())
        return;
    // A snapshot, not the live map: what is sent is what the span recorded.
    core::Value entry = core::Value::dictionary();
    entry.set(sessionId, m_currentEkvArray.mutableCopy());
    m_ekv.append(std::move(entry));
    m_ekvSession.remove(sessionId);
    m_currentEkvArray = core::Value::array();
}

// The newest begin goes to the front and takeTimedEvent() takes from the front, so begins with the
// same key nest: after begins at 10 s and 12 s, the first end closes the one from 12 s and the
// second the one from 10 s.
void UsageStatsInternal::beginTimedEvent(const std::string& key, std::shared_ptr<USTEvent> event) {
    std::lock_guard guard(m_lock);
    auto& list = m_eventBeginTimes[key];
    list.insert(list.begin(), std::move(event));
}

// Returns null when no begin is open under the key, which the facade's endEvent() takes as nothing
// to record.
std::shared_ptr<USTEvent> UsageStatsInternal::takeTimedEvent(const std::string& key) {
    std::lock_guard guard(m_lock);
    auto found = m_eventBeginTimes.find(key);
    if (found == m_eventBeginTimes.end() || found->second.empty())
        return nullptr;
    auto event = found->second.front();
    found->second.erase(found->second.begin());
    return event;
}

// Newest first as for timed events, but in a map of its own, so an attribute timing and a plain
// one with the same key do not end each other.
void UsageStatsInternal::beginTimedEkv(const std::string& key, std::shared_ptr<USTEkv> record) {
    std::lock_guard guard(m_lock);
    auto& list = m_ekvBeginTimes[key];
    list.insert(list.begin(), std::move(record));
}

std::shared_ptr<USTEkv> UsageStatsInternal::takeTimedEkv(const std::string& key) {
    std::lock_guard guard(m_lock);
    auto found = m_ekvBeginTimes.find(key);
    if (found == m_ekvBeginTimes.end() || found->second.empty())
        return nullptr;
    auto record = found->second.front();
    found->second.erase(found->second.begin());
    return record;
}

double UsageStatsInternal::lastLaunchTime() const {
    std::lock_guard guard(m_lock);
    return m_lastLaunchTime;
}

void UsageStatsInternal::setLastLaunchTime(double seconds) {
    std::lock_guard guard(m_lock);
    m_lastLaunchTime = seconds;
}

std::optional<std::string> UsageStatsInternal::lastSessionId() const {
    std::lock_guard guard(m_lock);
    return m_lastSessionId;
}

void UsageStatsInternal::setLastSessionId(std::optional<std::string> sessionId) {
    std::lock_guard guard(m_lock);
    m_lastSessionId = std::move(sessionId);
}

core::Value UsageStatsInternal::header() {
    return USTUtil::header();
}

// Needs m_lock held. Attribute records still in m_currentEkvArray do not count here until
// endEkvSession() or fillJobDataFromInstance() moves them to m_ekv.
bool UsageStatsInternal::instanceEmptyLocked() const {
    return m_launches.empty() && m_terminates.empty() && m_events.empty() && m_ekv.empty() &&
           m_errors.empty();
}

// Gives a null value, not an empty dictionary, when there is nothing to report.
core::Value UsageStatsInternal::toDictionary(bool withHeader) const {
    core::Value dictionary;
    {
        std::lock_guard guard(m_lock);
        if (instanceEmptyLocked())
            return core::Value();
        dictionary = core::Value::dictionary();
        dictionary.set("body", USTJob::body(m_launches, m_terminates, m_events, m_ekv, m_errors));
    }
    if (withHeader)
        dictionary.set("header", header()); // built outside the lock: it reads the device id's boards
    return dictionary;
}

// The package name keeps files apart, and the leading dot makes the file hidden on Unix-like
// systems: a package called demo gives ".demo_usagestats.plist" in the caches directory.
std::string UsageStatsInternal::jobFilePath() {
    return core::FileSystem::cachesDirectory() + "/." + USTUtil::appPackageNameString() + "_usagestats.plist";
}

// Needs m_lock held. With empty lists it returns before writing, so a file already there stays
// untouched. The body alone is written; the header is built when a job is sent.
void UsageStatsInternal::jobToFileLocked() {
    if (instanceEmptyLocked())
        return;
    core::Value dictionary = core::Value::dictionary();
    dictionary.set("body", USTJob::body(m_launches, m_terminates, m_events, m_ekv, m_errors));
    core::FileSystem::createDirectories(core::FileSystem::cachesDirectory());
    core::Error error;
    if (!core::DictionaryFile::writeToFile(dictionary, jobFilePath(), &error))
        UsageStatsLog("the job file could not be written: " + error.message); // the records stay in memory
}

void UsageStatsInternal::jobToFile() {
    std::lock_guard guard(m_lock);
    jobToFileLocked();
}

// Reading consumes the file: it is removed even if its content is no dictionary, so the same
// records are not loaded twice and a damaged file is not read again. From then on the records
// exist in memory alone until the next save.
core::Value UsageStatsInternal::loadJobDataFromFile() {
    const std::string path = jobFilePath();
    if (!core::FileSystem::exists(path))
        return core::Value::dictionary();
    core::Value dictionary = core::DictionaryFile::dictionaryWithContentsOfFile(path);
    core::FileSystem::removeItem(path);
    return dictionary.isDictionary() ? dictionary : core::Value::dictionary();
}

// Adds the file's records to what the lists already hold. Error records are taken only if the
// version that saveCrashInfo() stored equals the running one, ignoring case: "1.2B" matches
// "1.2b", while "1.2" and "1.3" do not match.
void UsageStatsInternal::fillJobDataFromDictionary(const core::Value& dictionary) {
    const core::Value& body = dictionary["body"];
    auto& defaults = core::UserDefaults::standard();
    const core::Value storedVersion = defaults.object(kAppVersionDefaultsKey);
    const std::string currentVersion = USTUtil::appVersionString();
    std::lock_guard guard(m_lock);
    appendSendable(m_launches, body["launch"]);
    appendSendable(m_terminates, body["terminate"]);
    appendSendable(m_events, body["event"]);
    if (storedVersion.isNull()) {
        m_errors.clear();
    } else if (lowercase(storedVersion.stringValue()) == lowercase(currentVersion)) {
        appendSendable(m_errors, body["error"]);
        // The stored version is used up with the records it belongs to; a later crash stores it
        // again.
        defaults.removeObject(kAppVersionDefaultsKey);
        defaults.synchronize();
    } // another version's crash records are dropped
    appendSendable(m_ekv, body["ekv"]);
}

// Copies into the job and leaves the lists as they are, so the records are still there if the
// upload fails. It appends, so the job must be empty beforehand, or records it still holds would
// go out twice.
void UsageStatsInternal::fillJobDataFromInstance() {
    std::lock_guard guard(m_lock);
    appendAll(m_job.launches, m_launches);
    appendAll(m_job.terminates, m_terminates);
    appendAll(m_job.events, m_events);
    appendAll(m_job.errors, m_errors);
    if (!m_ekv.empty() || !m_currentEkvArray.empty()) {
        // The open session's records move into m_ekv as one entry, and the map and the current
        // array start afresh. Without that, the next job would add the same records as a second
        // entry.
        if (!m_ekvSession.empty()) {
            m_ekv.append(m_ekvSession.mutableCopy());
            m_ekvSession = core::Value::dictionary();
            m_currentEkvArray = core::Value::array();
        }
        appendAll(m_job.ekv, m_ekv);
    }
}

// The flag is raised before the copy. beginPerformJob() lowers it again when the job turns out
// empty, and commitJob() when no JSON can be made.
void UsageStatsInternal::fillJobData() {
    UsageStatsState::shared()->setJobRunning(true);
    fillJobDataFromInstance();
}

bool UsageStatsInternal::jobHasTask() const {
    std::lock_guard guard(m_lock);
    return m_job.hasTask();
}

std::optional<std::string> UsageStatsInternal::jobJsonWithHeader(const core::Value& newHeader) {
    std::lock_guard guard(m_lock);
    return m_job.toJsonWithHeader(newHeader);
}

// Takes the lists that were sent as an argument instead of clearing the instance lists, because
// records may have been added during the upload. The time of the post is stored twice, as a day
// and as seconds since 1970.
void UsageStatsInternal::markJobDone(const Lists& sent) {
    auto& defaults = core::UserDefaults::standard();
    const core::Date now = core::Clock::now();
    defaults.setString(kLastPostDateKey, core::dates::format(now, "yyyy-MM-dd"));
    defaults.setDouble(kLastPostIntervalKey, now.timeIntervalSince1970());
    defaults.synchronize();
    {
        std::lock_guard guard(m_lock);
        removeSent(m_launches, sent.launches);
        removeSent(m_terminates, sent.terminates);
        removeSent(m_events, sent.events);
        removeSent(m_errors, sent.errors);
        removeSent(m_ekv, sent.ekv);
    }
    if (UsageStatsState::shared()->jobPolicy() == kSendOnExitPolicy) {
        if (core::FileSystem::exists(jobFilePath()))
            core::FileSystem::removeItem(jobFilePath());
    }
}

// The wait has to come before m_lock is taken: a queued save needs that lock, so waiting while
// holding it would deadlock.
void UsageStatsInternal::removeSentFromJobFile(const Lists& sent) {
    waitForSaves(); // a save queued with the exit that started the job writes first
    std::lock_guard guard(m_lock);
    const std::string path = jobFilePath();
    if (!core::FileSystem::exists(path))
        return;
    core::Value file = core::DictionaryFile::dictionaryWithContentsOfFile(path);
    if (!file.isDictionary() || !file["body"].isDictionary())
        return;
    // The indexes follow the argument order of USTJob::body(): launch, terminate, event, ekv,
    // error. A missing or malformed list becomes an empty array, so the subtraction below needs no
    // special case.
    core::Value lists[] = {
        file["body"]["launch"].isArray() ? file["body"]["launch"].mutableCopy() : core::Value::array(),
        file["body"]["terminate"].isArray() ? file["body"]["terminate"].mutableCopy() : core::Value::array(),
        file["body"]["event"].isArray() ? file["body"]["event"].mutableCopy() : core::Value::array(),
        file["body"]["ekv"].isArray() ? file["body"]["ekv"].mutableCopy() : core::Value::array(),
        file["body"]["error"].isArray() ? file["body"]["error"].mutableCopy() : core::Value::array()};
    removeSent(lists[0], sent.launches);
    removeSent(lists[1], sent.terminates);
    removeSent(lists[2], sent.events);
    removeSent(lists[3], sent.ekv);
    removeSent(lists[4], sent.errors);
    // Once nothing is left the file is deleted, so the next start finds no file instead of an
    // empty body.
    if (lists[0].empty() && lists[1].empty() && lists[2].empty() && lists[3].empty() && lists[4].empty()) {
        core::FileSystem::removeItem(path);
        return;
    }
    core::Value dictionary = core::Value::dictionary();
    dictionary.set("body", USTJob::body(lists[0], lists[1], lists[2], lists[3], lists[4]));
    core::Error error;
    if (!core::DictionaryFile::writeToFile(dictionary, path, &error))
        UsageStatsLog("the job file could not be written: " + error.message);
}

// Subtracts what the job holds now, where markJobDone() uses lists handed to it. The job has
// copies, so records are matched by equality and not by identity.
void UsageStatsInternal::removeInstanceDataInJobData() {
    std::lock_guard guard(m_lock);
    removeSent(m_launches, m_job.launches);
    removeSent(m_terminates, m_job.terminates);
    removeSent(m_events, m_job.events);
    removeSent(m_errors, m_job.errors);
    removeSent(m_ekv, m_job.ekv);
}

void UsageStatsInternal::clearJobData() {
    std::lock_guard guard(m_lock);
    m_job.clear();
}

// Needs m_lock held. Open timed events go too, so an endEvent() for a begin made before this finds
// nothing and records nothing.
void UsageStatsInternal::clearInstanceDataLocked() {
    m_launches.clear();
    m_terminates.clear();
    m_events.clear();
    m_errors.clear();
    m_ekv.clear();
    m_ekvSession = core::Value::dictionary();
    m_currentEkvArray = core::Value::array();
    m_eventBeginTimes.clear();
}

void UsageStatsInternal::clearInstanceData() {
    std::lock_guard guard(m_lock);
    clearInstanceDataLocked();
}

// Both are cleared under a single lock, so no other thread sees an emptied job beside full lists.
void UsageStatsInternal::clearInstanceAndJobData() {
    std::lock_guard guard(m_lock);
    m_job.clear();
    clearInstanceDataLocked();
}

// Merges the file into the instance lists; the job itself is filled later by fillJobData().
// m_jobFileLock covers the read, the removal and the merge: between removal and merge the records
// are in neither place, and a jobSent() at that moment would miss the ones it has to take out.
void UsageStatsInternal::loadJobFromFileAndInstance() {
    auto internal = sharedInternal();
    std::lock_guard guard(internal->m_jobFileLock);
    internal->fillJobDataFromDictionary(internal->loadJobDataFromFile());
}

// Holds off loadJobFromFileAndInstance() while sent records are taken out of memory and, if the
// job drew on the file, out of the file as well.
void UsageStatsInternal::jobSent(const Lists& sent, bool fromFileToo) {
    std::lock_guard guard(m_jobFileLock);
    markJobDone(sent);
    if (fromFileToo)
        removeSentFromJobFile(sent);
}

// Writing and clearing share one lock, so a record added from another thread comes either before
// the write and is in it, or after the clearing and stays in memory.
void UsageStatsInternal::internalSaveJobToFileAndClean(bool clean) {
    std::lock_guard guard(m_lock);
    jobToFileLocked();
    if (clean) {
        m_job.clear();
        clearInstanceDataLocked();
    }
}

void UsageStatsInternal::saveJobAndClean(bool clean) {
    auto internal = sharedInternal(); // held by the save: a reset meanwhile does not cut it short
    auto queue = std::make_shared<core::OperationQueue>("UsageStatsSave");
    // The save is added before the queue is listed below; an empty queue in the list would look
    // finished to another thread's sweep.
    queue->addOperationWithBlock([internal, clean] { internal->internalSaveJobToFileAndClean(clean); });
    auto& saves = saveQueues();
    std::vector<std::shared_ptr<core::OperationQueue>> finished;
    {
        std::lock_guard guard(saves.lock);
        auto& queues = saves.queues;
        // Each new save also sweeps out queues whose work is done, so the list does not grow with
        // the number of saves. erase() returns the next position, hence the increment only in the
        // other branch.
        for (auto it = queues.begin(); it != queues.end();)
            if ((*it)->operationCount() == 0) {
                finished.push_back(std::move(*it));
                it = queues.erase(it);
            } else {
                ++it;
            }
        queues.push_back(std::move(queue));
    }
    // `finished` goes here, outside the lock, on the caller's thread.
}

// The list is swapped out so the wait runs without the list's lock and other threads can still
// queue saves; those queued after the swap are not waited for. The caller must not hold m_lock,
// which the saves need.
void UsageStatsInternal::waitForSaves() {
    std::vector<std::shared_ptr<core::OperationQueue>> queues;
    {
        std::lock_guard guard(saveQueues().lock);
        queues.swap(saveQueues().queues);
    }
    for (auto& queue : queues)
        queue->waitUntilAllOperationsAreFinished();
}

bool UsageStatsInternal::savesPending() {
    std::lock_guard guard(saveQueues().lock);
    for (const auto& queue : saveQueues().queues)
        if (queue->operationCount() > 0)
            return true;
    return false;
}

// Built once, on first use, by a static initialiser that C++ runs safely even when several threads
// arrive together. The limit of one makes the queued work run one piece after another.
core::OperationQueue& UsageStatsInternal::creatQueue() {
    static auto* queue = [] {
        auto* made = new core::OperationQueue("creatQueue"); // never destroyed: work may run at exit
        made->setMaxConcurrentOperationCount(1);
        return made;
    }();
    return *queue;
}

core::OperationQueue& UsageStatsInternal::sendQueue() {
    static auto* queue = [] {
        auto* made = new core::OperationQueue("sendQueue"); // never destroyed: work may run at exit
        // One upload at a time: a second worker starts after the first has finished.
        made->setMaxConcurrentOperationCount(1);
        return made;
    }();
    return *queue;
}

// Runs a send from start to finish: copy the lists, then commit if there is something to send.
// Otherwise the job is emptied and the running flag lowered, so that the next event can start a
// job.
void UsageStatsInternal::beginPerformJob() {
    fillJobData();
    if (jobHasTask()) {
        commitJob();
        return;
    }
    clearJobData();
    UsageStatsState::shared()->setJobRunning(false);
}

void UsageStatsInternal::commitJob() {
    std::shared_ptr<UsageStatsInternal> self = sharedInternal();
    if (self.get() != this) {
        // Not the process's records object any more: nothing goes out for it.
        clearJobData();
        return;
    }
    auto state = UsageStatsState::shared();
    // The worker is given the records object and the state as they are now, so a reset during the
    // upload does not make it report to the new ones.
    auto worker = std::make_shared<USTWorker>(self, state);
    std::optional<std::string> text = jobJsonWithHeader(header());
    // Drops just the job's copy; the records are still in the instance lists and join the next
    // job.
    if (!text) {
        clearJobData();
        state->setJobRunning(false);
        return;
    }
    UsageStatsLog("(Request  Applog) content=" + *text);
    // The JSON travels as the value of a form field, so it is encoded; a bare & or = in a label
    // would otherwise break up the field.
    worker->setJson("content=" + USTUtil::urlEncode(*text));
    // The captured pointer keeps the worker alive until main() has returned, as nothing here holds
    // it any longer.
    sendQueue().addOperationWithBlock([worker] { worker->main(); });
}

// Returns a copy, so the caller can read it without the lock while an image callback replaces the
// stored one.
core::Value UsageStatsInternal::errorSupportInfo() const {
    std::lock_guard guard(m_lock);
    return m_errorSupportInfo.isNull() ? core::Value() : m_errorSupportInfo.mutableCopy();
}

// Anything but a dictionary is ignored and leaves the earlier details in place, which
// errorContext() depends on.
void UsageStatsInternal::updateErrorSupportInfo(const core::Value& info) {
    if (!info.isDictionary())
        return;
    std::lock_guard guard(m_lock);
    m_errorSupportInfo = info.mutableCopy();
}

// Appends the stored image details to the text, one per line. Without a stored dictionary it
// returns nothing, and error() then makes no record and leaves the session running.
std::optional<std::string> UsageStatsInternal::errorContext(const std::string& text) const {
    const core::Value info = errorSupportInfo();
    if (!info.isDictionary())
        return std::nullopt;
    auto field = [&info](const char* key) { return info[key].description(); };
    return text + "\n\ndSYM UUID: " + field("binary_uuid") + "\nCPU Type: " + field("cpu_arch") +
           "\nSlide Address: " + field("slide_address") + "\nBinary Image: " + field("image_name") +
           "\nBase Address: " + field("image_base_address") + "\n";
}

void UsageStatsInternal::error(const std::optional<std::string>& text) {
    if (!text)
        return;
    auto internal = sharedInternal();
    std::optional<std::string> context = internal->errorContext(*text);
    if (!context) {
        UsageStatsLog("Read binary image info failed!");
        return;
    }
    UsageStatsLog(*context);
    USTError record(*context);
    record.setSession_id(UsageStatsState::shared()->currentSessionId());
    // The record goes in before stopSession(), so the exit handling finds it in the lists, and the
    // crashed flag is already set by then. addError() has released m_lock on return, so the exit
    // handling can take it.
    internal->addError(record.attributes());
    UsageStatsState::shared()->setCrashed(true);
    UsageStats::stopSession();
}

} // namespace lirvo
