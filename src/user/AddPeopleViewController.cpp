/*
 * Collects a mobile number and a name and asks the member service to add them as a common guest.
 * The factory entry hands the form the guests already listed, plus an optional delegate and an
 * optional record of changes in doubt. submit checks the fields and sends the request; the methods
 * after it pass a guest list on, close the form and tell whether the new guest appears in a list
 * read later.
 */
#include "user/AddPeopleViewController.h"

#include "core/ValueText.h"
#include "service/MyLirvoObject.h"
#include "service/MyLirvoService.h"
#include "shell/MyNavigationBar.h"
#include "shell/ScreenFactory.h"
#include "ui/TextField.h"

#include <any>

namespace lirvo {

std::shared_ptr<AddPeopleViewController> AddPeopleViewController::create() {
    return std::make_shared<AddPeopleViewController>();
}

void AddPeopleViewController::registerScreen() {
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues& values) {
        auto form = create();
        form->setListedGuests(values.value("listedGuests"), values.value("guestsReadWhole").boolValue());
        // Both objects are optional. A delegate that is missing or already gone leaves the form
        // without one, and handOnGuests then does nothing.
        if (const ScreenValues::Entry* entry = values.find("delegate"))
            if (auto* delegate = entry->weakObject<ModifPeopleDelegate>())
                form->setDelegate(*delegate);
        if (const ScreenValues::Entry* entry = values.find("changesInDoubt"))
            if (auto* changes = std::any_cast<std::shared_ptr<GuestChangesInDoubt>>(&entry->object))
                form->setChangesInDoubt(*changes);
        return std::static_pointer_cast<ui::ViewController>(form);
    });
}

AddPeopleViewController::AddPeopleViewController()
    : GuestFormViewController(43.0) {}

std::shared_ptr<AddPeopleViewController> AddPeopleViewController::self() {
    return std::static_pointer_cast<AddPeopleViewController>(shared_from_this());
}

void AddPeopleViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    std::shared_ptr<AddPeopleViewController> me = self();
    std::weak_ptr<AddPeopleViewController> weak = me;
    startForm("新增入住人");
    m_navigationBar->addRightItemWithTitle("新增", weak, "submit",
                                           action(weak, &AddPeopleViewController::submit));
    // Field 0 is the mobile and field 1 the name. submit, changeFound and changeKey rely on this
    // order.
    m_textField0->setPlaceholder("手机号");
    m_textField1->setPlaceholder("姓名");
    for (const auto& field : {m_textField0, m_textField1}) {
        field->setText("");
        field->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(me));
    }
    finishForm();
}

// Stops at the first empty field, so with both empty only the mobile message shows. mayGoOut is
// asked last, once the input is complete.
void AddPeopleViewController::submit() {
    const std::string mobile = m_textField0->text();
    const std::string name = m_textField1->text();
    if (mobile.empty()) {
        checkAlert(kNoMobileMessage);
        return;
    }
    if (name.empty()) {
        checkAlert(kNoNameMessage);
        return;
    }
    if (!mayGoOut())
        return;
    // The user id and key come from one snapshot, so both belong to the same reading of the member
    // state.
    const MyLirvoObject::Snapshot user = MyLirvoObject::sharedMyLirvoObject()->snapshot();
    m_myLirvoService->userAddCommonGuest(core::Value::dictionary({{"userid", core::Value(user.userid)},
                                                                  {"key", core::Value(user.key)},
                                                                  {"name", core::Value(name)},
                                                                  {"mobile", core::Value(mobile)}}),
                                         self());
}

void AddPeopleViewController::handOnGuests(const core::Value& guests) {
    if (auto delegate = m_delegate.lock())
        delegate->guestsRead(guests);
}

void AddPeopleViewController::closeAfterDone() {
    back();
}

// Compares the guests listed when the form opened with the list given here. The name is passed
// before the mobile, the reverse of the field order.
GuestReadAgain::Found AddPeopleViewController::changeFound(const core::Value& guests) const {
    return GuestReadAgain::added(GuestReadAgain::before(m_listedGuests, m_listedWhole), guests,
                                 m_textField1->text(), m_textField0->text());
}

// Names the same service call that submit makes; change the two together.
unsigned AddPeopleViewController::call() const {
    return MyLirvoService::kUserAddCommonGuest;
}

// The name alone is the key; the mobile is not part of it.
std::string AddPeopleViewController::changeKey() const {
    return m_textField1->text();
}

} // namespace lirvo
