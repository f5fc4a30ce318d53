#pragma once

#include <memory>
#include <string>
#include <vector>

namespace ui {
class Popup;
}

namespace ui::test {

// An open alert or action sheet as a user sees it.
struct AlertInfo {
    std::string kind; // "alert" or "sheet"
    std::string title;
    std::string message;
    std::vector<std::string> buttons;
    int cancelButtonIndex{-1};
    int destructiveButtonIndex{-1};
    int tag{0};
};

// The open alerts and sheets, oldest first.
std::vector<AlertInfo> alerts();
// The one shown last (the one on top), or nullptr.
std::shared_ptr<Popup> topAlert();
// Presses a button of the top alert or sheet: its delegate hears of it and
// the alert goes away. False when there is no open alert or no such button.
bool pressAlertButton(const std::string& title);
bool pressAlertButtonAtIndex(int index);

} // namespace ui::test
