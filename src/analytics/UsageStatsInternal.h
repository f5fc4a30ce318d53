#pragma once

#include "analytics/USTEkv.h"
#include "analytics/USTEvent.h"
#include "analytics/USTJob.h"
#include "core/OperationQueue.h"
#include "core/Value.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace lirvo {

// The records of usage analytics not yet sent (the instance lists), the job
// being sent, the open timed events, and the job file that carries the lists
// from one run to the next.
//
// Records come from the caller's thread (events), the creation queue
// (launches), the main thread (exits) and the save operations; everything
// below sits behind one lock, and saving the file and clearing the lists is
// one step under it, so no record is lost or sent twice. Any thread may call.
class UsageStatsInternal final {
public:
    static constexpr const char* kAppVersionDefaultsKey = "USAppVersion";
    static constexpr const char* kLastPostDateKey = "lastPostDate";
    static constexpr const char* kLastPostIntervalKey = "lastPostInterval";
    static constexpr int kSendOnExitPolicy = 2;

    UsageStatsInternal();
    UsageStatsInternal(const UsageStatsInternal&) = delete;
    UsageStatsInternal& operator=(const UsageStatsInternal&) = delete;

    // The process's instance.
    static std::shared_ptr<UsageStatsInternal> sharedInternal();
    // A new instance takes the place of the old; work queued for the old one
    // finishes on it.
    static void resetSharedForTesting();

    // Copies of the lists, for reading.
    struct Lists {
        core::Value launches, terminates, events, errors, ekv, ekvSession, currentEkvArray;
    };
    Lists instanceLists() const;
    Lists jobLists() const;

    void addLaunch(core::Value record);
    void addTerminate(core::Value record);
    void addEvent(core::Value record);
    void addError(core::Value record);
    // An ekv record of the span `sessionId`: the span's entry in the session
    // map is the current list, and the record joins that list.
    void addEkvRecord(const std::string& sessionId, core::Value record);
    // The span ends: its records join the ekv list as {session id: records},
    // a copy, and the current list starts empty.
    void endEkvSession(const std::string& sessionId);

    // Open timed events per key, newest first.
    void beginTimedEvent(const std::string& key, std::shared_ptr<USTEvent> event);
    std::shared_ptr<USTEvent> takeTimedEvent(const std::string& key);
    void beginTimedEkv(const std::string& key, std::shared_ptr<USTEkv> record);
    std::shared_ptr<USTEkv> takeTimedEkv(const std::string& key);

    double lastLaunchTime() const;
    void setLastLaunchTime(double seconds);
    std::optional<std::string> lastSessionId() const;
    void setLastSessionId(std::optional<std::string> sessionId);

    // A fresh header for the next job.
    static core::Value header();
    // {"body": the non-empty instance lists} (and "header" when asked); null
    // when every list is empty.
    core::Value toDictionary(bool withHeader) const;

    // ".<bundle id>_usagestats.plist" in Caches.
    static std::string jobFilePath();
    void jobToFile();
    // The job file's dictionary (empty when there is none or it cannot be
    // read); the file is gone afterwards either way.
    core::Value loadJobDataFromFile();
    void fillJobDataFromDictionary(const core::Value& dictionary);
    void fillJobDataFromInstance();
    void fillJobData();
    bool jobHasTask() const;
    std::optional<std::string> jobJsonWithHeader(const core::Value& header);
    // The upload of `sent` (the job's records as they went out) succeeded:
    // the post date is noted and the records sent leave the instance lists.
    // The job itself may have been emptied meanwhile (an exit saved the
    // lists to the job file and a return read them back), so what leaves is
    // what was sent, not what the job holds now.
    void markJobDone(const Lists& sent);
    // Records sent leave the job file too (one entry per record sent): an
    // exit that started a job also saved them there, and the next launch
    // would send them again.
    void removeSentFromJobFile(const Lists& sent);
    // Both of the above at once for an upload that succeeded (the file only
    // with `fromFileToo`): a return's reload of the job file cannot fall
    // between them and put back what was sent.
    void jobSent(const Lists& sent, bool fromFileToo);
    void removeInstanceDataInJobData();
    void clearJobData();
    void clearInstanceData();
    void clearInstanceAndJobData();

    static void loadJobFromFileAndInstance();
    // Saves the instance lists to the job file (and, with `clean`, empties
    // instance and job) on a queue of its own.
    static void saveJobAndClean(bool clean);
    void internalSaveJobToFileAndClean(bool clean);
    // Waits for every save queued so far.
    static void waitForSaves();
    static bool savesPending();

    // The job filled from the instance lists goes to the send queue; an empty
    // one lowers the job-running flag at once.
    void beginPerformJob();
    void commitJob();

    // The app image's identity for crash records (`USTImageInfo`); null
    // until an image of the app was seen.
    core::Value errorSupportInfo() const;
    void updateErrorSupportInfo(const core::Value& info);
    // A crash: an error record with the text and the image's identity, then
    // the exit handling (which saves the job file and sends nothing).
    static void error(const std::optional<std::string>& text);
    // The record's context: the text and the image's identity; nullopt
    // without image information.
    std::optional<std::string> errorContext(const std::string& text) const;

    // One operation at a time each, for the whole process: launch handling,
    // the online configuration and the update check; uploads.
    static core::OperationQueue& creatQueue();
    static core::OperationQueue& sendQueue();

private:
    void jobToFileLocked();
    void clearInstanceDataLocked();
    bool instanceEmptyLocked() const;

    // Taken before m_lock: a reload of the job file (read, removed, filled
    // into the lists) and a sent job's removals happen one after the other.
    std::mutex m_jobFileLock;
    mutable std::mutex m_lock; // guards everything below
    USTJob m_job;
    core::Value m_launches{core::Value::array()};
    core::Value m_terminates{core::Value::array()};
    core::Value m_events{core::Value::array()};
    core::Value m_errors{core::Value::array()};
    core::Value m_ekv{core::Value::array()};
    core::Value m_ekvSession{core::Value::dictionary()};
    core::Value m_currentEkvArray{core::Value::array()};
    std::map<std::string, std::vector<std::shared_ptr<USTEkv>>> m_ekvBeginTimes;
    std::map<std::string, std::vector<std::shared_ptr<USTEvent>>> m_eventBeginTimes;
    double m_lastLaunchTime{0};
    std::optional<std::string> m_lastSessionId;
    core::Value m_errorSupportInfo;
};

} // namespace lirvo
