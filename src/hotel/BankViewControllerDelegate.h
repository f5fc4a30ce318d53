#pragma once

#include "core/Value.h"

namespace lirvo {

class BankViewController;

// Hears which bank the user chose in the bank picker: a copy of the bank
// entry ("image", "name", "type", "code") with "index", the chosen row + 1
// as text.
class BankViewControllerDelegate {
public:
    virtual ~BankViewControllerDelegate() = default;
    virtual void bankViewController(BankViewController& picker, const core::Value& result) = 0;
};

} // namespace lirvo
