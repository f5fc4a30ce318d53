#include "launcher/LeftBehindHomes.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace lirvo::launcher {

namespace {

// The process id a home's name gives ("lirvo-home-4711-Ab3xYz" or its "-world" folder); 0 when the
// name is not a home's.
pid_t ownerProcess(const std::string& name) {
    const std::string prefix = LeftBehindHomes::kPrefix;
    if (name.rfind(prefix, 0) != 0)
        return 0;
    // A process id as a pid_t holds it: a name whose number it cannot hold (anyone may make
    // "lirvo-home-9999999999-abcdef" in a shared temporary folder) is no home's.
    const char* const first = name.data() + prefix.size();
    const char* const end = name.data() + name.size();
    pid_t pid = 0;
    const auto [stop, failure] = std::from_chars(first, end, pid);
    if (failure != std::errc() || stop == first || *first < '0' || *first > '9')
        return 0;
    // After the id, mkdtemp's six characters, and "-world" for the phone's folder.
    const std::size_t at = static_cast<std::size_t>(stop - name.data());
    if (at >= name.size() || name[at] != '-')
        return 0;
    const std::string rest = name.substr(at + 1);
    if (rest.size() != 6 && !(rest.size() == 12 && rest.compare(6, 6, "-world") == 0))
        return 0;
    return pid;
}

bool running(pid_t pid) {
    // EPERM: it runs, as another user's process.
    return kill(pid, 0) == 0 || errno != ESRCH;
}

} // namespace

std::string LeftBehindHomes::patternIn(const std::string& folder) {
    // The process id in the name tells whose folder it is.
    return folder + "/" + kPrefix + std::to_string(getpid()) + "-XXXXXX";
}

std::vector<std::string> LeftBehindHomes::removeIn(const std::string& folder) {
    std::vector<std::string> removed;
    std::error_code failure;
    std::filesystem::directory_iterator entries(folder, failure);
    if (failure)
        return removed;
    for (const std::filesystem::directory_entry& entry : entries) {
        const std::string name = entry.path().filename().string();
        const pid_t pid = ownerProcess(name);
        if (pid <= 0 || pid == getpid() || running(pid))
            continue;
        // Only this user's own folders, never a link to elsewhere.
        struct stat info {};
        if (lstat(entry.path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid())
            continue;
        std::error_code ignored;
        if (std::filesystem::remove_all(entry.path(), ignored) != static_cast<std::uintmax_t>(-1) && !ignored)
            removed.push_back(entry.path().string());
    }
    std::sort(removed.begin(), removed.end());
    return removed;
}

} // namespace lirvo::launcher
