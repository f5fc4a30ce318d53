// The analytics facade's crash capture: the handler's install, a caught failure saved as an error
// record, and the note a signal left recovered on the next start.

#include "analytics/UsageStats.h"

#include "analytics/USTError.h"
#include "analytics/USTImageInfo.h"
#include "analytics/USTUtil.h"
#include "analytics/UncaughtExceptionHandler.h"
#include "analytics/UsageStatsFacade.h"
#include "analytics/UsageStatsInternal.h"
#include "core/FileSystem.h"
#include "core/NotificationCenter.h"
#include "core/UserDefaults.h"
#include "device/LoadedImages.h"

namespace lirvo {

using namespace usagestats_facade;

// ===================================================================
// Crash capture
// ===================================================================

void UsageStats::installUncaughtExceptionHandler() {
    UncaughtExceptionHandler::install();
    device::LoadedImages::addImageCallback([](const device::LoadedImage& image) {
        if (image.path.empty()) {
            UsageStatsLog("dladdr(" + std::to_string(image.address) + ", ...) failed");
            return;
        }
        if (!USTImageInfo::qualifies(image.path))
            return;
        if (std::optional<core::Value> info = USTImageInfo::read(image.header, image.address, image.path))
            internal()->updateErrorSupportInfo(*info); // the last one seen wins
    });
    // Comes after the callback is registered because errorContext() gives nothing until
    // updateErrorSupportInfo() has stored an image's details.
    recoverSignalNote();
}

// The version is stored before the record is made: fillJobDataFromDictionary() takes error records
// from the job file only when this key matches the running version, ignoring case. The text given
// to error() is the reason, then the addresses, then the stack.
void UsageStats::saveCrashInfo(const core::Notification& notification) {
    auto& defaults = core::UserDefaults::standard();
    defaults.setString(UsageStatsInternal::kAppVersionDefaultsKey, USTUtil::appVersionString());
    defaults.synchronize();
    const core::Value& failure = notification.userInfo;
    std::string stack = failure["callStackSymbols"].description();
    const core::Value addresses = failure[UncaughtExceptionHandler::kAddressesKey];
    const std::string text = describe(failure["reason"]) + "\n" + describe(addresses) + "\n" + stack;
    UsageStatsInternal::error(text);
    // error() ends in stopSession(), whose work may still be queued; returning at once could let
    // the process end before it is done.
    waitForPendingWork();
}

void UsageStats::recoverSignalNote() {
    const std::string path = UncaughtExceptionHandler::signalNotePath();
    if (!core::FileSystem::exists(path))
        return;
    std::optional<core::Bytes> bytes = core::FileSystem::readFile(path);
    // Removed before it is parsed, so a malformed note, or one from another version, is not met
    // again on the next start.
    core::FileSystem::removeItem(path);
    if (!bytes)
        return;
    const std::string note(bytes->begin(), bytes->end());
    const std::size_t lineEnd = note.find('\n');
    if (lineEnd == std::string::npos)
        return;
    // The first line is the version and the rest the signal: "2.1\nSIGSEGV\n" gives 2.1 and, once
    // the trailing newline is cut, SIGSEGV.
    const std::string version = note.substr(0, lineEnd);
    std::string name = note.substr(lineEnd + 1);
    while (!name.empty() && name.back() == '\n')
        name.pop_back();
    if (version != USTUtil::appVersionString())
        return; // another version's crash is not sent
    // The two (null) lines stand where saveCrashInfo() puts the addresses and the stack.
    std::optional<std::string> context =
        internal()->errorContext("Application received signal " + name + "\n(null)\n(null)");
    if (!context) {
        UsageStatsLog("Read binary image info failed!");
        return;
    }
    // Goes straight to addError(): error() would mark the present run as crashed and stop its
    // session, though the signal ended an earlier one.
    internal()->addError(USTError(*context).attributes());
}

} // namespace lirvo
