/*
 * Gathers the registration calls of the app's screens and of its authentication dialog into one
 * function, so that startup code has a single call to make. Every class does its own registering
 * through a static function; nothing is returned or checked here.
 */
#include "AppScreens.h"

#include "foundation/http/AuthenticationDialog.h"
#include "hotel/CalendarViewController.h"
#include "hotel/HotelDetailViewController.h"
#include "hotel/OrderDetailsViewController.h"
#include "hotel/OrderFormViewController.h"
#include "hotel/OrderViewController.h"
#include "hotel/SingleDateViewController.h"
#include "search/CityListViewController.h"
#include "search/LactionAndHotelNameViewController.h"
#include "search/RootViewController.h"
#include "search/SearchWordViewController.h"
#include "user/ChoosePassViewController.h"
#include "user/LoginViewController.h"
#include "user/RegisterViewController.h"

namespace lirvo::launcher {

// The list is kept by hand: a further screen class needs its include above and its call here, or
// this function leaves it unregistered.
void registerBuiltScreens() {
    RootViewController::registerScreen();
    CalendarViewController::registerScreen();
    SingleDateViewController::registerScreen();
    LoginViewController::registerScreen();
    RegisterViewController::registerScreen();
    ChoosePassViewController::registerScreen();
    CityListViewController::registerScreen();
    LactionAndHotelNameViewController::registerScreen();
    SearchWordViewController::registerScreen();
    HotelDetailViewController::registerScreen();
    OrderFormViewController::registerScreen();
    OrderViewController::registerScreen();
    OrderDetailsViewController::registerScreen();
    // The dialog has a differently named entry point from the view controllers, so it is easily
    // missed when the calls are edited as a group.
    AuthenticationDialog::registerWithEngine();
}

} // namespace lirvo::launcher
