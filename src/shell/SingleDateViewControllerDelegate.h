#pragma once

#include "shell/MyDateComponents.h"

namespace ui {
class ViewController;
}

namespace lirvo {

// Told by the single-date picker the day the user tapped; the picker then
// leaves its stack. The day carries year, month, day and week (1 = Monday).
//
// The picker's creator sets it as
//   ScreenValues().set("defaultValue", core::Value("2013-11-04 0000-00-00"))
//       .setObject("delegate", std::weak_ptr<SingleDateViewControllerDelegate>(self), "<delegate>")
// and the picker holds it weakly: a delegate that is gone is not told.
class SingleDateViewControllerDelegate {
public:
    virtual ~SingleDateViewControllerDelegate() = default;

    // controller:dateComponents:
    virtual void controller(ui::ViewController& picker, const MyDateComponents& dateComponents) = 0;
};

} // namespace lirvo
