#pragma once

// The end of every benchmark program's main(): the benchmarks the command
// line picks are run and reported.
class BenchmarkRun final {
public:
    // 1 when the command line holds an argument nobody took, else 0.
    static int runSpecified(int argc, char** argv);
};
