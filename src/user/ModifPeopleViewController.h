#pragma once

#include "core/Value.h"
#include "service/Constants.h"
#include "user/GuestFormViewController.h"
#include "user/ModifPeopleDelegate.h"

#include <memory>
#include <string>

namespace lirvo {

// The user centre's form for one frequent guest ("编辑入住人"): the guest's
// name and phone, checked in that order, then sent to the server with the
// guest's id; "确定" on the server's message tells the delegate (the list,
// which asks for the guests again) and closes the form.
//
// Made through the screen factory with "beforeDictionary" (the guest as the
// server gave it), "guestsReadWhole" (whether the list it came from was read
// whole) and "delegate" (std::weak_ptr<ModifPeopleDelegate>). Main thread
// only.
class ModifPeopleViewController final : public GuestFormViewController {
public:
    static constexpr const char* kClassName = "ModifPeopleViewController";
    // How a change's outcome is told. Done: the server's words (else ours);
    // "确定" tells the list, which reads the guests again, and closes the form.
    // Refused: the service's alert (its words, else ours); the form keeps its
    // input. Not sent: the service's alert. Unknown: back on the list, which
    // reads the guests again.
    // A change whose outcome was unknown: the guests read again lack it, or cannot be read.
    static constexpr const char* kNotSavedMessage = "常用入住人未能保存，请重试";
    static constexpr const char* kMaybeModifiedMessage = "可能已修改，请稍后在常用入住人中查看";
    // A change whose outcome was unknown, the guests read again holding the guest as changed, when
    // the list the form came from was not read whole (or nothing was changed): the guest is so,
    // though this press may not have made it.
    static constexpr const char* kAlreadyThereMessage = "该入住人已是此姓名和手机号";
    static constexpr ChangeOutcomeTable kOutcomes{{
        .path = Constants::kUserModifyCommonGuestPath,
        .done = {.text = "修改成功", .replyFirst = true, .then = OutcomeStep::kCloses},
        .refused = {.text = "修改失败，请稍后重试", .replyFirst = true, .then = OutcomeStep::kStays},
        .notSent = {.then = OutcomeStep::kStays},
        .unknown = {.text = kMaybeModifiedMessage, .then = OutcomeStep::kReadsAgain},
        .notThere = kNotSavedMessage,
        .alreadyThere = kAlreadyThereMessage,
        .askAgain = "常用入住人可能已修改，是否再次提交？",
        .againButton = "再次提交",
    }};

    static std::shared_ptr<ModifPeopleViewController> create();
    static void registerScreen();

    ModifPeopleViewController();

    std::string className() const override { return kClassName; }

    const core::Value& beforeDictionary() const { return m_beforeDictionary; }
    void setBeforeDictionary(core::Value guest) { m_beforeDictionary = std::move(guest); }
    // Whether the list the guest came from was read whole: only then can a change read again
    // show that this form made it.
    void setListedWhole(bool readWhole) { m_listedWhole = readWhole; }
    void setDelegate(const std::weak_ptr<ModifPeopleDelegate>& delegate) { m_delegate = delegate; }

    // textField0(): the name; textField1(): the phone.
    void viewDidLoad() override;
    void submit() override;

private:
    std::shared_ptr<ModifPeopleViewController> self();
    const ChangeOutcomeTable& outcomes() const override { return kOutcomes; }
    unsigned call() const override;
    GuestReadAgain::Found changeFound(const core::Value& guests) const override;
    void closeAfterDone() override;
    void handOnGuests(const core::Value& guests) override;
    void listedNoLongerWhole() override { m_listedWhole = false; }

    core::Value m_beforeDictionary;
    bool m_listedWhole{false};
    std::weak_ptr<ModifPeopleDelegate> m_delegate;
};

} // namespace lirvo
