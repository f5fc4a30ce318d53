#pragma once

namespace lirvo {

// Told by the frequent-guest edit form that the server took the change (the
// user pressed "确定" on its message); the list then asks for the guests
// again. Optional: the default does nothing.
class ModifPeopleDelegate {
public:
    virtual ~ModifPeopleDelegate() = default;
    virtual void ModifSucssionAction() {}
};

} // namespace lirvo
