#pragma once

#include "core/Value.h"

namespace ui {
class ViewController;
}

namespace lirvo {

// Told by the booking form's contact picker which person was picked; the
// picker then leaves its stack. The person is a dictionary of the contact's
// texts ("name", "tel", "email"); "tel" is the number the form takes.
//
// The picker holds its delegate weakly: a delegate that is gone is not told.
class AddressBookViewControllerDelegate {
public:
    virtual ~AddressBookViewControllerDelegate() = default;

    // contactsSinglePickerController:didFinishPickingData:
    virtual void contactsSinglePickerController(ui::ViewController& picker, const core::Value& person) = 0;
};

} // namespace lirvo
