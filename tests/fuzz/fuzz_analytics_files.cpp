// The files usage analytics reads back at the next launch, written by an
// earlier run that may have died half-way (or by anyone with the folder):
// the job file with the records not yet sent, the crash note a signal left,
// and the app image's header that crash records describe. The first byte
// picks which. No crash, no leak; the job file is gone once read, whatever
// it held, and what it held travels as a JSON job; a header that reads
// names the image.
#include "analytics/USTImageInfo.h"
#include "analytics/USTUtil.h"
#include "analytics/UncaughtExceptionHandler.h"
#include "analytics/UsageStats.h"
#include "analytics/UsageStatsInternal.h"
#include "core/FileSystem.h"
#include "fuzz/FuzzCheck.h"
#include "support/TempHome.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

using fuzzing::check;

constexpr const char* kImagePath = "/var/mobile/Applications/Lirvo.app/Lirvo";

void jobFile(const core::Bytes& bytes) {
    auto internal = lirvo::UsageStatsInternal::sharedInternal();
    const std::string path = lirvo::UsageStatsInternal::jobFilePath();
    check(core::FileSystem::writeAtomically(path, bytes));
    internal->fillJobDataFromDictionary(internal->loadJobDataFromFile());
    check(!core::FileSystem::exists(path));
    internal->fillJobData();
    if (internal->jobHasTask()) {
        std::optional<std::string> json = internal->jobJsonWithHeader(lirvo::UsageStatsInternal::header());
        check(json.has_value() && !json->empty());
    }
    internal->clearInstanceAndJobData();
}

void imageHeader(const core::Bytes& bytes) {
    std::optional<core::Value> info = lirvo::USTImageInfo::read(bytes, 0x4000, kImagePath);
    if (!info)
        return;
    check(info->isDictionary());
    check((*info)["image_name"].stringValue() == "Lirvo");
}

void signalNote(const core::Bytes& bytes) {
    auto internal = lirvo::UsageStatsInternal::sharedInternal();
    internal->updateErrorSupportInfo(core::Value::dictionary(
        {{"image_name", core::Value("Lirvo")}, {"image_base_address", core::Value("0x4000")}}));
    const std::string path = lirvo::UncaughtExceptionHandler::signalNotePath();
    check(core::FileSystem::writeAtomically(path, bytes));
    lirvo::UsageStats::recoverSignalNote();
    check(!core::FileSystem::exists(path));
    internal->clearInstanceAndJobData();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static support::TempHome home;
    static const bool ready = [] {
        core::FileSystem::createDirectories(core::FileSystem::cachesDirectory());
        return true;
    }();
    (void)ready;
    if (size == 0)
        return 0;
    core::Bytes bytes(data + 1, data + size);
    switch (data[0] % 3) {
    case 0:
        jobFile(bytes);
        break;
    case 1:
        imageHeader(bytes);
        break;
    default:
        signalNote(bytes);
        break;
    }
    return 0;
}
