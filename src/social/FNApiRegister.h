#pragma once

#include "core/Value.h"
#include "device/Pasteboard.h"

#include <memory>
#include <optional>
#include <string>

namespace lirvo {

// The application's registration record on the "finch_register" board: one
// entry per app id (icon, identifier, name, launch times), which the Finch
// app lists. Main thread only.
class FNApiRegister final {
public:
    FNApiRegister() = delete;

    static constexpr std::size_t kMaxDescriptionLength = 1024; // characters

    static std::string getRegisterPasteboardName() { return "finch_register"; }
    // The decoded dictionary of all registrations (the item is not emptied).
    static core::Value getRegisterDictionary(const std::shared_ptr<device::Pasteboard>& board);
    // The name of the bundle's icon file for this screen; none without an info dictionary.
    static std::optional<std::string> getIconString();
    static core::Value buildAppDictionary(const std::string& appId, const core::Value& oldAppDictionary);
    static bool registerApp(const std::optional<std::string>& appId);
    static bool registerApp(const std::optional<std::string>& appId,
                            const std::optional<std::string>& description);
};

} // namespace lirvo
