#pragma once

#include "user/GuestFormViewController.h"

#include <memory>
#include <string>

namespace lirvo {

// The user centre's form for a new frequent guest ("新增入住人"): the mobile
// and the name, checked in that order (any non-empty text is sent), then
// added on the server; "确定" on the server's message closes the form and the
// list asks for the guests again as it reappears. Main thread only.
class AddPeopleViewController final : public GuestFormViewController {
public:
    static constexpr const char* kClassName = "AddPeopleViewController";

    static std::shared_ptr<AddPeopleViewController> create();
    static void registerScreen();

    AddPeopleViewController();

    std::string className() const override { return kClassName; }

    // textField0(): the mobile; textField1(): the name.
    void viewDidLoad() override;
    void submit() override;

    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

private:
    std::shared_ptr<AddPeopleViewController> self();
    core::Value sentReply() override;
};

} // namespace lirvo
