#pragma once

#include <cstddef>
#include <functional>

namespace lirvo {

// Carries the frequent guests and favourite hotels of the database file of
// earlier versions over to the local database, once per installation, and
// records that in the user default "DataUpgraded". Runs at start-up, right
// after the local database is prepared. The old file is left as it is;
// orders are not carried over.
class DataUpgrade final {
public:
    static constexpr const char* kUpgradedKey = "DataUpgraded";

    // Does the work (nothing when "DataUpgraded" has a value).
    DataUpgrade();

    // Tests: told the count of rows carried so far, after each row.
    static void setRowCarriedForTesting(std::function<void(std::size_t carried)> observer);
};

} // namespace lirvo
