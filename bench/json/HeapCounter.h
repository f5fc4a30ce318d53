#pragma once

#include <cstdint>

// Counts the heap blocks of the whole process while it is on: this program
// replaces malloc, free and their relatives with counting ones over the C
// library's own (HeapCounter.cpp). A block counts as what malloc made of it:
// its usable size plus malloc's own header word, so a tree of many small
// blocks pays for each as it does in a real process.
class HeapCounter final {
public:
    struct Figures {
        std::int64_t peakBytes{0};  // the most held at once since start()
        std::int64_t liveBytes{0};  // held now, net of what was freed
        std::int64_t liveBlocks{0}; // blocks held now, net
    };

    // Forgets what was counted and counts from here on.
    static void start();
    static Figures read();
    static void stop();
};
