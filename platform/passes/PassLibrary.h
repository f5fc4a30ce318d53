#pragma once

#include "passes/Pass.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace passes {

// The phone's pass library, one per process: whether the phone has one
// (settable, on by default), the passes in it (by type and serial number),
// and a record of every add screen shown and every pass added, for tests and
// the launcher.
class PassLibrary final {
public:
    static PassLibrary& shared();
    // An available, empty library with an empty record.
    static void resetForTesting();

    // isPassLibraryAvailable.
    static bool isPassLibraryAvailable();
    static void setPassLibraryAvailable(bool available);

    bool containsPass(const Pass& pass) const;
    void addPass(const Pass& pass);
    // Serial numbers of the passes in the library, in the order added.
    std::vector<std::string> passSerialNumbers() const;

    // ---- the record ----
    struct Presentation {
        std::vector<std::string> serialNumbers;
    };
    void recordPresentation(Presentation presentation);
    std::vector<Presentation> presentations() const;
    // One line per presentation ("offer 1063") and per pass added ("add 1063").
    std::vector<std::string> recordedCalls() const;
    // Forgets the record; the passes stay.
    void clearRecord();

private:
    struct Held {
        std::string type;
        std::string serial;
    };
    mutable std::mutex m_lock;
    bool m_available{true};            // guarded by m_lock
    std::vector<Held> m_passes;        // guarded by m_lock
    std::vector<Presentation> m_shown; // guarded by m_lock
    std::vector<std::string> m_calls;  // guarded by m_lock
};

} // namespace passes
