#include "AppScreens.h"

#include "foundation/http/AuthenticationDialog.h"
#include "hotel/CalendarViewController.h"
#include "hotel/HotelDetailViewController.h"
#include "hotel/MapViewController.h"
#include "hotel/OrderFormViewController.h"
#include "hotel/SingleDateViewController.h"
#include "search/CityListViewController.h"
#include "search/HotelListViewController.h"
#include "search/LactionAndHotelNameViewController.h"
#include "search/MyStoreViewController.h"
#include "search/RootViewController.h"
#include "search/SearchWordViewController.h"
#include "user/ChoosePassViewController.h"
#include "user/HotelOrderHistoryViewController.h"
#include "user/LoginViewController.h"
#include "user/MyChangZhuHotelViewController.h"
#include "user/RegisterViewController.h"
#include "user/UserInfoViewController.h"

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
    MapViewController::registerScreen();
    AuthenticationDialog::registerWithEngine();
    HotelListViewController::registerScreen();
    MyStoreViewController::registerScreen();
    UserInfoViewController::registerScreen();
    HotelOrderHistoryViewController::registerScreen();
    MyChangZhuHotelViewController::registerScreen();
}

} // namespace lirvo::launcher
