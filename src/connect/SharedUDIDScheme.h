#pragma once

#include "core/Error.h"
#include "core/Value.h"
#include "device/Pasteboard.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace lirvo {

// The device identifier that every app on the phone using the shared scheme
// agrees on. Each app keeps its own copy under "SharedUDID" in its user
// defaults and publishes it, as a keyed archive, on one of 100 persistent
// pasteboards; a newcomer adopts what most of those boards carry.
//
// One scheme, several faces: each face owns one of these, so each keeps its
// own copy of the identifier once worked out. Any thread may call.
class SharedUDIDScheme final {
public:
    static constexpr const char* kAppUIDKey = "SharedUDID_appUID";
    static constexpr const char* kDefaultsKey = "SharedUDID";
    static constexpr const char* kIdentifierKey = "SharedUDID";
    static constexpr const char* kCreatedKey = "SharedUDID_createdTS";
    static constexpr const char* kSlotKey = "SharedUDID_slot";
    static constexpr const char* kOptOutKey = "SharedUDID_optOutTS";
    static constexpr const char* kSlotPrefix = "org.SharedUDID.slot.";
    static constexpr const char* kPasteboardType = "org.SharedUDID";
    static constexpr const char* kErrorDomain = "org.SharedUDID";
    static constexpr const char* kErrorDescriptionKey = "description";
    static constexpr int kSlotCount = 100;

    enum Code : int { kCodeNone = 0, kCodeOptedOut = 1, kCodeCompromised = 2 };

    SharedUDIDScheme() = default;
    SharedUDIDScheme(const SharedUDIDScheme&) = delete;
    SharedUDIDScheme& operator=(const SharedUDIDScheme&) = delete;

    // The identifier, or 40 zeros when this app opted out; `error` (when
    // given) gets code 0, 1 or 2 with its text under "description".
    std::string valueWithError(core::Error* error);
    void setOptOut(bool optOut);
    // Forgets the held identifier (a new process).
    void forget();

    // A slot's dictionary: empty when the board has no item of our type or
    // the item is no keyed archive of a dictionary.
    static core::Value getDictFromPasteboard(const device::Pasteboard& pasteboard);
    static void setDictForPasteboard(const core::Value& dictionary, device::Pasteboard& pasteboard);
    static std::string generateFreshSharedUDID();
    static std::string slotName(int slot) { return kSlotPrefix + std::to_string(slot); }

private:
    std::string workOut(core::Error* error);

    std::mutex m_lock; // guards m_held and serialises working out
    std::optional<std::string> m_held;
};

} // namespace lirvo
