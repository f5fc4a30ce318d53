#pragma once

#include <sys/types.h>

#include <memory>
#include <vector>

// A loaded sitting made by the benchmark itself, so its figure can be had
// again: a busy process on every core but one, for as long as this object
// lives. The processes end with it, and with the benchmark should it die
// first. Make it before any thread starts (it forks).
class LoadedSitting final {
public:
    // `busyProcesses`: how many to start; negative means one fewer than the
    // cores this process may run on.
    explicit LoadedSitting(int busyProcesses = -1);
    ~LoadedSitting();
    LoadedSitting(const LoadedSitting&) = delete;
    LoadedSitting& operator=(const LoadedSitting&) = delete;

    int busyProcesses() const { return static_cast<int>(m_children.size()); }

    // Takes "--loaded" (and "--loaded=N") out of the command line; true when
    // it was there, with N (or -1) in *busyProcesses.
    static bool takeFlag(int& argc, char** argv, int* busyProcesses);
    // The sitting the command line asks for: with "--loaded" (taken out) a
    // loaded one, else none; either way the benchmark report's context says
    // which ("sitting"). Call it before any thread starts.
    static std::unique_ptr<LoadedSitting> fromCommandLine(int& argc, char** argv);

private:
    std::vector<pid_t> m_children;
};
