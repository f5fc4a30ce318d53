#pragma once

#include <sys/types.h>

#include <vector>

namespace support {

// What this test process leaves behind once a piece of work says it is done:
// child processes still there (running or unreaped), and the CPU time all its
// threads have used, to show that no thread goes on working after the fact.
//
//   const double before = support::ProcessWatch::cpuSeconds();
//   support::spinMainFor(0.3);
//   EXPECT_LT(support::ProcessWatch::cpuSeconds() - before, 0.1);
//   EXPECT_TRUE(support::ProcessWatch::children().empty());
class ProcessWatch final {
public:
    // Every process whose parent is this one, from /proc (zombies included).
    static std::vector<pid_t> children();
    // User and system time of the whole process so far.
    static double cpuSeconds();
};

} // namespace support
