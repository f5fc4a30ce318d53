#pragma once

#include "core/Value.h"
#include "service/ServiceDelegate.h"

#include <memory>
#include <string>

namespace lirvo {

class SiftService;

// Sends the crash record of the previous run to the service at start-up.
//
// The record is the dictionary the uncaught-exception handler left under the
// user default "NSException": "name", "reason", "str" (the call stack, one
// symbol line each) and "username". It goes out as the form "title1" (the
// name), "title2" (one line: "<error = reason><soft = v<bundle version>>
// <size = <w>*<h>><model = ...><version = ...><username = ...>", without the
// line breaks) and "body" (the call stack).
//
// The record leaves the user defaults only once the service has accepted it:
// a post that fails on the way, or that the service refuses, keeps it for the
// next start.
//
// The owner keeps the report (and with it the service it posts with) until
// the reply has come; made with create().
class CrashRecordReport final : public ServiceDelegate,
                                public std::enable_shared_from_this<CrashRecordReport> {
public:
    static constexpr const char* kCrashRecordKey = "NSException";

    // What the report says about the phone and the application.
    struct Facts {
        std::string softVersion;   // "v" followed by the bundle version
        std::string screenSize;    // main screen width and height in points, "%d*%d"
        std::string model;         // the device's model name
        std::string systemVersion; // the system version

        // The facts of the phone the client runs on.
        static Facts current();
    };

    static std::shared_ptr<CrashRecordReport> create();

    CrashRecordReport() = default;
    CrashRecordReport(const CrashRecordReport&) = delete;
    CrashRecordReport& operator=(const CrashRecordReport&) = delete;

    // The form fields of a record: {"title1", "title2", "body"}. A missing
    // entry of the record reads as the empty text.
    static core::Value feedbackDictionary(const core::Value& record, const Facts& facts);

    // Sends the record stored in the user defaults with a new filter service
    // (which gets this report as its delegate). False when no record is
    // stored, or the stored value is not a record (it is then left alone).
    bool sendStoredRecord();

    // The service the record went out with; null before sendStoredRecord.
    const std::shared_ptr<SiftService>& siftService() const { return m_siftService; }

    // The service's reply: an accepted record is removed from the user defaults.
    void serviceFinished(int handle) override;

private:
    std::shared_ptr<SiftService> m_siftService;
    core::Value m_record; // the record sent, as it stood in the user defaults
};

} // namespace lirvo
