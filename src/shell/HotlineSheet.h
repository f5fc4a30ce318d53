#pragma once

#include <memory>
#include <string>

namespace ui {
class ActionSheet;
class ActionSheetDelegate;
class ViewController;
} // namespace ui

namespace lirvo {

// The sheet "电话预订" by which a screen offers the booking hotline: "取消"
// and the hotline (the destructive button), over the screen's window, or over
// its view while it has none. The screen answers it as its delegate.
class HotlineSheet final {
public:
    HotlineSheet() = delete;

    static void show(ui::ViewController& screen, std::weak_ptr<ui::ActionSheetDelegate> delegate);
    // The hotline's button of that sheet opens `address` (the screen's "tel:"
    // address); any other button does nothing.
    static void answered(ui::ActionSheet& sheet, int buttonIndex, const std::string& address);
};

} // namespace lirvo
