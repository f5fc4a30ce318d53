/*
 * Keeps cores busy with forked processes that do nothing but count, so a benchmark can be timed
 * under load. The command line decides: the flag is taken out of argv, an object is made if it was
 * there, and the report's context records which it was. The children live from the constructor
 * until the destructor kills and reaps them.
 */
#include "LoadedSitting.h"

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sched.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

int usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return CPU_COUNT(&set);
    return static_cast<int>(std::thread::hardware_concurrency());
}

[[noreturn]] void spinForever() {
    // Volatile, so the compiler must keep a loop that has no other effect.
    volatile unsigned long counter = 0;
    for (;;)
        counter = counter + 1;
}

} // namespace

LoadedSitting::LoadedSitting(int busyProcesses) {
    const int count = busyProcesses < 0 ? usableCores() - 1 : busyProcesses;
    const pid_t parent = getpid();
    for (int i = 0; i < count; ++i) {
        const pid_t child = fork();
        if (child == 0) {
            // Ends with the benchmark, however the benchmark ends.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            // The benchmark may have died before prctl() took effect, and then no signal would
            // come; a changed parent id shows it.
            if (getppid() != parent)
                _exit(0);
            spinForever();
        }
        if (child > 0)
            m_children.push_back(child);
    }
}

LoadedSitting::~LoadedSitting() {
    // Every child is killed before the first wait, so none spins on while another is reaped.
    for (pid_t child : m_children)
        kill(child, SIGKILL);
    for (pid_t child : m_children)
        waitpid(child, nullptr, 0);
}

bool LoadedSitting::takeFlag(int& argc, char** argv, int* busyProcesses) {
    bool found = false;
    // Arguments that stay move down over those taken out: {"b", "--loaded=3", "--x"} becomes {"b",
    // "--x"} with argc 2.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--loaded") {
            found = true;
            *busyProcesses = -1;
        } else if (argument.rfind("--loaded=", 0) == 0) {
            found = true;
            *busyProcesses = std::atoi(argument.c_str() + std::strlen("--loaded="));
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    argv[argc] = nullptr;
    return found;
}

std::unique_ptr<LoadedSitting> LoadedSitting::fromCommandLine(int& argc, char** argv) {
    int busyProcesses = -1;
    std::unique_ptr<LoadedSitting> loaded;
    if (takeFlag(argc, argv, &busyProcesses))
        loaded = std::make_unique<LoadedSitting>(busyProcesses);
    benchmark::AddCustomContext("sitting", loaded ? "loaded, " + std::to_string(loaded->busyProcesses()) +
                                                        " busy processes"
                                                  : std::string("quiet"));
    return loaded;
}
