/*
 * Edits one frequent guest: the record handed in fills two text fields, and submit() checks them
 * and sends them with the guest's id. The overrides below supply what is particular to this
 * change: its service call, its key, how to recognise it in a fresh guest list, and what to tell
 * the delegate. The old record stays in m_beforeDictionary throughout, because the id and the
 * comparison with the old values are both taken from it.
 */
#include "user/ModifPeopleViewController.h"

#include "core/ValueText.h"
#include "service/MyLirvoObject.h"
#include "service/MyLirvoService.h"
#include "shell/MyNavigationBar.h"
#include "shell/ScreenFactory.h"
#include "ui/TextField.h"

#include <any>

namespace lirvo {

std::shared_ptr<ModifPeopleViewController> ModifPeopleViewController::create() {
    return std::make_shared<ModifPeopleViewController>();
}

void ModifPeopleViewController::registerScreen() {
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues& values) {
        auto form = create();
        for (const ScreenValues::Entry& entry : values.entries()) {
            if (entry.name == "beforeDictionary") {
                form->setBeforeDictionary(entry.value);
            } else if (entry.name == "guestsReadWhole") {
                form->setListedWhole(entry.value.boolValue());
            } else if (entry.name == "delegate") {
                // Both pointer lookups give null when the entry holds another type, so such an
                // entry is skipped and the form keeps its default. For "changesInDoubt" the stored
                // type must be exactly std::shared_ptr<GuestChangesInDoubt>, since any_cast does
                // no conversion.
                if (auto* delegate = entry.weakObject<ModifPeopleDelegate>())
                    form->setDelegate(*delegate);
            } else if (entry.name == "changesInDoubt") {
                if (auto* changes = std::any_cast<std::shared_ptr<GuestChangesInDoubt>>(&entry.object))
                    form->setChangesInDoubt(*changes);
            }
        }
        return std::static_pointer_cast<ui::ViewController>(form);
    });
}

ModifPeopleViewController::ModifPeopleViewController()
    : GuestFormViewController(44.0) {}

std::shared_ptr<ModifPeopleViewController> ModifPeopleViewController::self() {
    return std::static_pointer_cast<ModifPeopleViewController>(shared_from_this());
}

void ModifPeopleViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    std::shared_ptr<ModifPeopleViewController> me = self();
    std::weak_ptr<ModifPeopleViewController> weak = me;
    // Has to come before the lines below, which use the bar and both text fields without a null
    // check.
    startForm("编辑入住人");
    m_navigationBar->addRightItemWithStyle(10, weak, "submit",
                                           action(weak, &ModifPeopleViewController::submit));
    m_textField0->setText(core::textOrEmpty(m_beforeDictionary["name"]));
    // Only the name field answers to the return key.
    m_textField0->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(me));
    m_textField1->setText(core::textOrEmpty(m_beforeDictionary["phone"]));
    finishForm();
}

void ModifPeopleViewController::submit() {
    m_textField0->resignFirstResponder();
    m_textField1->resignFirstResponder();
    const std::string name = m_textField0->text();
    const std::string phone = m_textField1->text();
    // The first empty field ends the check: with both empty, the user hears about the name alone.
    if (name.empty()) {
        checkAlert(kNoNameMessage);
        return;
    }
    if (phone.empty()) {
        checkAlert(kNoMobileMessage);
        return;
    }
    // Asked after the field checks, so an incomplete form is turned back before this question
    // comes up.
    if (!mayGoOut())
        return;
    const MyLirvoObject::Snapshot user = MyLirvoObject::sharedMyLirvoObject()->snapshot();
    m_myLirvoService->userModifyCommonGuest(
        core::Value::dictionary({{"userid", core::Value(user.userid)},
                                 {"key", core::Value(user.key)},
                                 {"gid", core::Value(core::textOrEmpty(m_beforeDictionary["id"]))},
                                 {"newname", core::Value(name)},
                                 {"mobile", core::Value(phone)}}),
        self());
}

// Compares the guests read again with the old and the new values of this id. The new values are
// taken from the fields at the time of the call, so the fields must still hold what submit() sent.
GuestReadAgain::Found ModifPeopleViewController::changeFound(const core::Value& guests) const {
    const std::string id = core::textOrEmpty(m_beforeDictionary["id"]);
    return GuestReadAgain::changed(
        GuestReadAgain::Before{{id}, m_listedWhole}, guests, id,
        {core::textOrEmpty(m_beforeDictionary["name"]), core::textOrEmpty(m_beforeDictionary["phone"])},
        {m_textField0->text(), m_textField1->text()});
}

void ModifPeopleViewController::handOnGuests(const core::Value& guests) {
    if (auto delegate = m_delegate.lock())
        delegate->guestsRead(guests);
}

// The changed guest is handed over before the closing notice, and the page is popped last. The id
// goes on as the server gave it, while name and phone come from the fields. If the list is already
// gone, the weak delegate locks to null and the form just closes.
void ModifPeopleViewController::closeAfterDone() {
    if (auto delegate = m_delegate.lock()) {
        delegate->guestChanged(core::Value::dictionary({{"id", m_beforeDictionary["id"]},
                                                        {"name", core::Value(m_textField0->text())},
                                                        {"phone", core::Value(m_textField1->text())}}));
        delegate->ModifSucssionAction();
    }
    back();
}

unsigned ModifPeopleViewController::call() const {
    return MyLirvoService::kUserModifyCommonGuest;
}

// The guest's id serves as the key, so changes to two guests with different ids are kept apart.
std::string ModifPeopleViewController::changeKey() const {
    return core::textOrEmpty(m_beforeDictionary["id"]);
}

} // namespace lirvo
