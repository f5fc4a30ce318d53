#pragma once

#include <sys/types.h>

#include <vector>

namespace support {

// What this test process leaves behind once a piece of work says it is done:
// child processes still there (running, waiting or unreaped, with the CPU
// time each has used), and the CPU time all its own threads have used, to
// show that nothing goes on working after the fact.
//
//   const double before = support::ProcessWatch::cpuSeconds();
//   support::spinMainFor(0.3);
//   EXPECT_LT(support::ProcessWatch::cpuSeconds() - before, 0.1);
//   EXPECT_TRUE(support::ProcessWatch::children().empty());
class ProcessWatch final {
public:
    struct Child {
        pid_t pid{0};
        char state{'?'}; // as /proc says: 'R' running, 'S' waiting, 'Z' ended and not reaped...
        double cpuSeconds{0};
    };

    // Every process whose parent is this one, from /proc (zombies included).
    static std::vector<Child> children();
    // User and system time of the whole process so far.
    static double cpuSeconds();
};

} // namespace support
