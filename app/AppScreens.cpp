#include "AppScreens.h"

#include "foundation/http/AuthenticationDialog.h"
#include "hotel/CalendarViewController.h"
#include "hotel/SingleDateViewController.h"
#include "search/RootViewController.h"
#include "user/ChoosePassViewController.h"
#include "user/LoginViewController.h"
#include "user/RegisterViewController.h"

namespace lirvo::launcher {

void registerBuiltScreens() {
    RootViewController::registerScreen();
    CalendarViewController::registerScreen();
    SingleDateViewController::registerScreen();
    LoginViewController::registerScreen();
    RegisterViewController::registerScreen();
    ChoosePassViewController::registerScreen();
    AuthenticationDialog::registerWithEngine();
}

} // namespace lirvo::launcher
