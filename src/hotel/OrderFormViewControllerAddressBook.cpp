#include "hotel/OrderFormViewController.h"

#include "contacts/AddressBook.h"
#include "core/RunLoop.h"
#include "core/ValueText.h"
#include "shell/CustomUITextField.h"
#include "shell/ScreenFactory.h"

// The address book: its button asks for access first where the platform has it, and a
// contact picked gives the mobile field its number.

namespace lirvo {

// ===================================================================
// The address book

void OrderFormViewController::addressButtonClicked() {
    if (!contacts::AddressBook::hasAuthorization()) {
        pushAddressBook();
        return;
    }
    switch (contacts::AddressBook::authorizationStatus()) {
    case contacts::AuthorizationStatus::NotDetermined: {
        // The answer comes on the address book's thread; only a weak
        // reference travels there, and the picker opens on the main thread
        // while the form is still in its stack.
        std::weak_ptr<OrderFormViewController> weak = self();
        contacts::AddressBook::requestAccess([weak](bool granted, const std::optional<core::Error>&) {
            if (!granted)
                return;
            core::RunLoop::main().perform([weak] {
                if (auto alive = weak.lock(); alive && alive->navigationController())
                    alive->pushAddressBook();
            });
        });
        break;
    }
    case contacts::AuthorizationStatus::Denied:
    case contacts::AuthorizationStatus::Restricted:
        ui::AlertView::create(std::nullopt, kNoAccessMessage, {}, std::string("OK"))->show();
        break;
    case contacts::AuthorizationStatus::Authorized:
        pushAddressBook();
        break;
    }
}

void OrderFormViewController::pushAddressBook() {
    if (!m_addressBookViewController) {
        m_addressBookViewController = ScreenFactory::shared().create(
            "AddressBookViewController",
            ScreenValues().setObject("delegate", std::weak_ptr<AddressBookViewControllerDelegate>(self()),
                                     "<OrderFormViewController>"));
    }
    push(m_addressBookViewController);
}

void OrderFormViewController::contactsSinglePickerController(ui::ViewController&, const core::Value& person) {
    m_userPhone = core::textOrEmpty(person["tel"]);
    m_mobileField->setText(m_userPhone);
}

} // namespace lirvo
