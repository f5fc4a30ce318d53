/*
 * Walks Linux's /proc for the direct children of this process, and reads the process CPU clock for
 * its own time. The walk is not a snapshot: processes may start or end while it runs, and an entry
 * that can no longer be read is skipped.
 */
#include "support/ProcessWatch.h"

#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace support {

std::vector<ProcessWatch::Child> ProcessWatch::children() {
    std::vector<Child> found;
    DIR* folder = ::opendir("/proc");
    if (!folder)
        return found;
    const pid_t self = ::getpid();
    while (dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        // Process folders are the ones named by digits alone.
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat("/proc/" + name + "/stat");
        std::string line;
        if (!std::getline(stat, line))
            continue; // gone meanwhile
        // "pid (command) state ppid ...": the command may hold spaces and parentheses.
        const std::size_t close = line.rfind(')');
        // In "42 (a) b) S 7" the last parenthesis ends the command and leaves " S 7"; cutting at
        // the first would take "b)" for the state.
        if (close == std::string::npos)
            continue;
        // state ppid pgrp session tty tpgid flags minflt cminflt majflt cmajflt utime stime
        std::istringstream rest(line.substr(close + 1));
        std::string state;
        long parent = 0;
        if (!(rest >> state >> parent) || parent != self)
            continue;
        long skipped = 0;
        // Nine fields, pgrp to cmajflt, stand between ppid and utime.
        for (int i = 0; i < 9; ++i)
            rest >> skipped;
        unsigned long long user = 0;
        unsigned long long system = 0;
        rest >> user >> system;
        // Both times are in clock ticks: at 100 ticks a second, 30 user and 20 system ticks make
        // 0.5 seconds.
        found.push_back(
            Child{static_cast<pid_t>(std::atol(name.c_str())), state.empty() ? '?' : state[0],
                  static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK))});
    }
    ::closedir(folder);
    return found;
}

// The time of child processes is not part of this clock.
double ProcessWatch::cpuSeconds() {
    timespec used{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) / 1e9;
}

} // namespace support
