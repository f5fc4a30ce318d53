#pragma once

#include "service/Constants.h"
#include "user/GuestFormViewController.h"
#include "user/ModifPeopleDelegate.h"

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
    // An add whose outcome was unknown: the guests read again lack it, or cannot be read.
    static constexpr const char* kNotSavedMessage = "常用入住人未能保存，请重试";
    static constexpr const char* kMaybeAddedMessage = "可能已添加，请稍后在常用入住人中查看";
    // An add whose outcome was unknown, the guests read again holding the guest, when the list the
    // form came from was not read whole: the guest is there, though this press may not have added it.
    static constexpr const char* kAlreadyThereMessage = "该入住人已在常用入住人中";
    static constexpr ChangeOutcomeTable kOutcomes{{
        .path = Constants::kUserAddCommonGuestPath,
        .done = {.text = "添加成功", .replyFirst = true, .then = OutcomeStep::kCloses},
        .refused = {.text = "添加失败，请稍后重试", .replyFirst = true, .then = OutcomeStep::kStays},
        .notSent = {.then = OutcomeStep::kStays},
        .unknown = {.text = kMaybeAddedMessage, .then = OutcomeStep::kReadsAgain},
        .notThere = kNotSavedMessage,
        .alreadyThere = kAlreadyThereMessage,
        .askAgain = "常用入住人可能已添加，是否再次新增？",
        .againButton = "再次新增",
    }};

    static std::shared_ptr<AddPeopleViewController> create();
    static void registerScreen();

    AddPeopleViewController();

    std::string className() const override { return kClassName; }

    // textField0(): the mobile; textField1(): the name.
    void viewDidLoad() override;
    void submit() override;

    // The guests the list showed when it opened the form, and whether they
    // were read whole: a guest read again after an unknown add counts as
    // added by it only when a whole list lacked it.
    void setListedGuests(core::Value guests, bool readWhole) {
        m_listedGuests = std::move(guests);
        m_listedWhole = readWhole;
    }
    void setDelegate(const std::weak_ptr<ModifPeopleDelegate>& delegate) { m_delegate = delegate; }

private:
    std::shared_ptr<AddPeopleViewController> self();
    const ChangeOutcomeTable& outcomes() const override { return kOutcomes; }
    unsigned call() const override;
    GuestReadAgain::Found changeFound(const core::Value& guests) const override;
    void closeAfterDone() override;
    void handOnGuests(const core::Value& guests) override;
    void listedNoLongerWhole() override { m_listedWhole = false; }

    core::Value m_listedGuests;
    bool m_listedWhole{false};
    std::weak_ptr<ModifPeopleDelegate> m_delegate;
};

} // namespace lirvo
