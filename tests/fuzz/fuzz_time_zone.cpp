// The zone database's files, as a damaged or hostile database folder ($TZDIR)
// holds them: the input is the file of a zone, read by its name. The reader
// never crashes, leaks or loops; a zone it accepts answers every question
// about any instant (its offset, daylight saving and abbreviation, the wall
// time and the instant of that wall time), whatever its transitions and
// POSIX rule.
#include "core/Date.h"
#include "core/FileSystem.h"
#include "core/TimeZone.h"
#include "fuzz/FuzzCheck.h"
#include "support/TempDir.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using fuzzing::check;

// Written in place without a flush to the disk, as the other targets write
// their files: a flush for each input would be most of what an input costs.
void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

constexpr const char* kZoneName = "Fuzz/Zone";

// Instants from before the first transitions any file records to past the last, and the POSIX rule's
// years beyond.
constexpr double kInstants[] = {-1e11,        -2208988800.0, -1.0,         0.0,          1.0,
                                1367370000.0, 1.7e9,         2147483647.0, 4102444800.0, 1e11};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static support::TempDir folder;
    static const bool ready = [] {
        ::setenv("TZDIR", folder.path().c_str(), 1);
        return core::FileSystem::createDirectories(folder.file("Fuzz"));
    }();
    check(ready);
    writeFile(folder.file(kZoneName), data, size);

    const std::optional<core::TimeZone> zone = core::TimeZone::named(kZoneName);
    if (!zone)
        return 0;
    check(zone->name() == kZoneName);
    for (double seconds : kInstants) {
        const core::Date date(seconds);
        (void)zone->offsetFromUtc(date);
        (void)zone->isDaylightSavingTime(date);
        (void)zone->abbreviation(date);
        const double local = zone->localSeconds(date);
        check(std::isfinite(local));
        const core::Date back = zone->dateFromLocalSeconds(local);
        check(std::isfinite(back.timeIntervalSince1970()));
    }
    return 0;
}
