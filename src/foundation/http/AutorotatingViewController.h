#pragma once

#include "ui/ViewController.h"

#include <string>

namespace lirvo {

// An invisible screen that may turn to every orientation. The
// authentication dialog is one, and is presented by another whose view sits
// in the first window with a zero frame and takes no touches.
class AutorotatingViewController : public ui::ViewController {
public:
    static constexpr const char* kClassName = "AutorotatingViewController";

    std::string className() const override { return kClassName; }
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation /*orientation*/) override {
        return true;
    }
};

} // namespace lirvo
