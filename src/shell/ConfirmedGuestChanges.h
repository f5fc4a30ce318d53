#pragma once

#include "core/Value.h"

#include <map>
#include <optional>
#include <set>
#include <string>

namespace lirvo {

// The guest changes the service told done, which a screen shows whatever a read of the guests brings
// after them: a guest deleted stays gone, a guest renamed keeps its new name, though the read fails or
// lags behind the change. Each is kept until a read agrees with it (the guest gone, or named so), then
// forgotten. Main thread only.
class ConfirmedGuestChanges final {
public:
    void deleted(const std::string& id);
    // `phone`: when the change gave one.
    void renamed(const std::string& id, const std::string& name, const std::optional<std::string>& phone);

    // The guests of a read ({"id", "name", "phone"} each), with every change kept shown on them; the
    // changes the read already shows are forgotten.
    core::Value shownOver(const core::Value& read);
    // The guests on show with the changes kept shown on them, nothing forgotten.
    core::Value applied(const core::Value& guests) const;

    bool empty() const { return m_deleted.empty() && m_renamed.empty(); }

private:
    struct Rename {
        std::string name;
        std::optional<std::string> phone;
    };
    std::set<std::string> m_deleted;
    std::map<std::string, Rename> m_renamed;
};

} // namespace lirvo
