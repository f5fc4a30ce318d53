#pragma once

#include "core/Value.h"

namespace lirvo {

// Told by the frequent-guest edit form that the server took the change (the
// user pressed "确定" on its message): first the guest as changed ({"id",
// "name", "phone"}), which the list shows whatever its next read brings, then
// that the form closes (the list reads the guests as it appears again). Told
// by either guest form the guests it read after a change whose outcome was
// unknown, so the list shows them at once. Optional: the defaults do nothing.
class ModifPeopleDelegate {
public:
    virtual ~ModifPeopleDelegate() = default;
    virtual void guestChanged(const core::Value& /*guest*/) {}
    virtual void ModifSucssionAction() {}
    virtual void guestsRead(const core::Value& /*guests*/) {}
};

} // namespace lirvo
