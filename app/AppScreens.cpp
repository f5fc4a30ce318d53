#include "AppScreens.h"

#include "hotel/AssureForm1ViewController.h"
#include "hotel/AssureForm2ViewController.h"
#include "hotel/BankViewController.h"
#include "hotel/CalendarViewController.h"
#include "hotel/HotelDetailViewController.h"
#include "hotel/SafetyViewController.h"
#include "hotel/SingleDateViewController.h"
#include "search/CityListViewController.h"
#include "search/LactionAndHotelNameViewController.h"
#include "hotel/OrderFormViewController.h"
#include "search/RootViewController.h"
#include "search/SearchWordViewController.h"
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
    CityListViewController::registerScreen();
    LactionAndHotelNameViewController::registerScreen();
    SearchWordViewController::registerScreen();
    HotelDetailViewController::registerScreen();
    OrderFormViewController::registerScreen();
    BankViewController::registerScreen();
    SafetyViewController::registerScreen();
    AssureForm1ViewController::registerScreen();
    AssureForm2ViewController::registerScreen();
}

} // namespace lirvo::launcher
