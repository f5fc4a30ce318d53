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
    // How an add's outcome is told. Done: the server's words (else ours); "确定"
    // closes the form and the list reads the guests again. Refused: the
    // service's alert (its words, else ours); the form keeps its input. Not
    // sent: the service's alert. Unknown: back on the list, which reads the
    // guests again.
    static constexpr ChangeOutcomeTable kOutcomes{
        "/v20/userAddCommonGuest.php",
        {"添加成功", true, OutcomeStep::kCloses},
        {"添加失败，请稍后重试", true, OutcomeStep::kStays},
        {nullptr, false, OutcomeStep::kStays},
        {nullptr, false, OutcomeStep::kReadsAgain},
    };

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
    const ChangeOutcomeTable& outcomes() const override { return kOutcomes; }
    unsigned call() const override;
};

} // namespace lirvo
