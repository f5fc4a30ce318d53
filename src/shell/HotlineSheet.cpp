/*
 * Builds the booking hotline's action sheet and handles its answer; the calling screen passes a
 * delegate to the first step and forwards the button index to the second.
 */
#include "shell/HotlineSheet.h"

#include "service/Constants.h"
#include "ui/ActionSheet.h"
#include "ui/Application.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace lirvo {

void HotlineSheet::show(ui::ViewController& screen, std::weak_ptr<ui::ActionSheetDelegate> delegate) {
    auto sheet = ui::ActionSheet::create(std::string("电话预订"), std::move(delegate), std::string("取消"),
                                         Constants::bookingHotline());
    if (ui::Window* window = screen.view()->window())
        sheet->showInView(*window);
    else
        sheet->showInView(*screen.view());
}

void HotlineSheet::answered(ui::ActionSheet& sheet, int buttonIndex, const std::string& address) {
    // The index is compared with the sheet's own destructive index, so the position of the buttons
    // can change without touching this.
    if (buttonIndex == sheet.destructiveButtonIndex())
        ui::Application::shared().openURL(address);
}

} // namespace lirvo
