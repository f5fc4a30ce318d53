// A local proxy script file as the request engine reads it, on any bytes:
// the first byte picks a file of those bytes, a folder in its place, or no
// file at all. No crash, no leak; a script read is valid UTF-8 (a file that
// is not becomes ISO Latin-1) no longer than the limit allows, and a refusal
// says why.
#include "core/FileSystem.h"
#include "core/Text.h"
#include "foundation/http/ProxyScriptRunner.h"
#include "fuzz/FuzzCheck.h"
#include "support/TempDir.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace {

using fuzzing::check;
using lirvo::ProxyScriptRunner;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static support::TempDir folder;
    if (size == 0)
        return 0;
    const std::string path = folder.file("proxy.pac");
    core::FileSystem::removeItem(path);
    switch (data[0] % 3) {
    case 0:
        check(core::FileSystem::writeAtomically(path, core::Bytes(data + 1, data + size)));
        break;
    case 1:
        check(core::FileSystem::createDirectories(path));
        break;
    default:
        break; // no file
    }
    std::atomic<bool> abandoned{false};
    std::string why;
    std::optional<std::string> script = ProxyScriptRunner::readLocalScript(path, 5.0, abandoned, &why);
    if (script) {
        check(core::text::isValidUtf8(*script));
        check(script->size() <= 2 * ProxyScriptRunner::kMaxScriptBytes);
        if (data[0] % 3 == 0 &&
            core::text::isValidUtf8(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1)))
            check(*script == std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    } else {
        check(!why.empty());
    }
    return 0;
}
