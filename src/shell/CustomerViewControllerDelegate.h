#pragma once

#include <string>

namespace ui {
class ViewController;
}

namespace lirvo {

// Told by the booking form's guest picker which frequent guest was chosen;
// the picker then leaves its stack.
//
// The booking form sets it as
//   ScreenValues().setObject("delegate", std::weak_ptr<CustomerViewControllerDelegate>(self), "<delegate>")
//       .set("index", core::Value(lastIndex))
// and the picker holds it weakly: a delegate that is gone is not told.
class CustomerViewControllerDelegate {
public:
    virtual ~CustomerViewControllerDelegate() = default;

    // customerPicker:name:phone:index: — the guest's name, phone (may be
    // empty) and table row (1 = the first guest).
    virtual void customerPicker(ui::ViewController& picker, const std::string& name, const std::string& phone,
                                int index) = 0;
};

} // namespace lirvo
