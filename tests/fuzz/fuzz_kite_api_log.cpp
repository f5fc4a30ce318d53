// The Kite share's log file read back when it is opened again, as a damaged
// disk or another program may have left it: the input is the file's content,
// the first byte how many times over (1 to 511 copies, so a log past its
// 1 MiB limit is cut to its last 512 KiB). No crash, no leak; after one more line
// the file holds what was kept of the old one and the new line at its end,
// and the cut's temporary file is gone.
#include "connect/KiteApiLog.h"
#include "core/FileSystem.h"
#include "core/Log.h"
#include "fuzz/FuzzCheck.h"
#include "support/TempHome.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

namespace {

using fuzzing::check;

// Written in place without a flush to the disk, as the other targets write
// their files: a flush for each input would be most of what an input costs.
void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

constexpr std::size_t kLogLimit = 1048576;
constexpr std::size_t kKeptTail = 524288;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static support::TempHome home;
    static const bool quiet = [] {
        core::Log::setSink([](const std::string&) {});
        return true;
    }();
    (void)quiet;
    if (size == 0)
        return 0;
    const std::size_t copies = 1 + std::size_t(data[0]) * 2;
    const std::string_view piece(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string old;
    old.reserve(piece.size() * copies);
    for (std::size_t i = 0; i < copies; ++i)
        old += piece;

    const std::string documents = core::FileSystem::documentsDirectory();
    const std::string path = documents + "/KiteApi.log";
    check(core::FileSystem::createDirectories(documents));
    writeFile(path, reinterpret_cast<const std::uint8_t*>(old.data()), old.size());
    lirvo::KiteApiLogCloseForTesting();
    KITE_API_LOG("read back %zu bytes", old.size());
    lirvo::KiteApiLogCloseForTesting();

    const std::optional<core::Bytes> now = core::FileSystem::readFile(path);
    check(now.has_value());
    const std::string text(now->begin(), now->end());
    const std::string kept = old.size() > kLogLimit ? old.substr(old.size() - kKeptTail) : old;
    check(text.compare(0, kept.size(), kept) == 0);
    const std::string line = " read back " + std::to_string(old.size()) + " bytes\n";
    check(text.size() >= line.size() && text.compare(text.size() - line.size(), line.size(), line) == 0);
    check(!core::FileSystem::exists(documents + "/KiteApiTemp.log"));
    return 0;
}
