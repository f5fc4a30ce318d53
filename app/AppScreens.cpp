#include "AppScreens.h"

#include "foundation/http/AuthenticationDialog.h"
#include "hotel/CalendarViewController.h"
#include "hotel/HotelDetailViewController.h"
#include "hotel/OrderFormViewController.h"
#include "hotel/SingleDateViewController.h"
#include "search/CityListViewController.h"
#include "search/DiBiaoShangQuanViewController.h"
#include "search/HotelListViewController.h"
#include "search/JiuDianPinPaiViewController.h"
#include "search/LactionAndHotelNameViewController.h"
#include "search/MyStoreViewController.h"
#include "search/QiTaTiaoJianViewController.h"
#include "search/RootViewController.h"
#include "search/SearchWordViewController.h"
#include "search/SiftViewController.h"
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
    AuthenticationDialog::registerWithEngine();
    HotelListViewController::registerScreen();
    MyStoreViewController::registerScreen();
    SiftViewController::registerScreen();
    JiuDianPinPaiViewController::registerScreen();
    DiBiaoShangQuanViewController::registerScreen();
    QiTaTiaoJianViewController::registerScreen();
}

} // namespace lirvo::launcher
