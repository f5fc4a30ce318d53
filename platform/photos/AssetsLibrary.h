#pragma once

#include "photos/AssetsGroup.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace photos {

// The phone's photo library. What it holds is a setting of the stand-in
// (set by a test, or by the launcher from its manifest), as is whether the
// user refused the app access to it.
class AssetsLibrary final {
public:
    // Why the library could not be read.
    struct Failure {
        std::string localizedDescription;
        std::string localizedRecoverySuggestion;
    };
    using GroupBlock = std::function<void(const AssetsGroupPtr& group)>; // null: the end
    using FailureBlock = std::function<void(const Failure& failure)>;

    static std::shared_ptr<AssetsLibrary> create();

    // Asynchronous, from the main queue: `each` hears every album whose type
    // is in `types`, one call per album on its own turn of the main loop,
    // then once with null; or `failed` hears why the library cannot be read.
    // Main thread.
    void enumerateGroupsWithTypes(int types, GroupBlock each, FailureBlock failed);

    // ---- the stand-in's settings ----
    static void setGroupsForTesting(std::vector<AssetsGroupPtr> groups);
    static void setAccessRefusedForTesting(bool refused);
    static void resetForTesting();
};

} // namespace photos
