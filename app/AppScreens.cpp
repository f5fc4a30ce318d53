#include "AppScreens.h"

#include "foundation/http/AuthenticationDialog.h"
#include "hotel/CalendarViewController.h"
#include "hotel/HotelDetailViewController.h"
#include "hotel/HotelIntroduceViewController.h"
#include "hotel/ImageViewController.h"
#include "hotel/MapViewController.h"
#include "hotel/OrderFormViewController.h"
#include "hotel/SingleDateViewController.h"
#include "review/CommentListViewController.h"
#include "review/MyCommentFormViewController.h"
#include "review/MyCommentListViewController.h"
#include "search/CityListViewController.h"
#include "search/HotelListViewController.h"
#include "search/LactionAndHotelNameViewController.h"
#include "search/MyStoreViewController.h"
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
    MapViewController::registerScreen();
    AuthenticationDialog::registerWithEngine();
    HotelListViewController::registerScreen();
    MyStoreViewController::registerScreen();
    ImageViewController::registerScreen();
    HotelIntroduceViewController::registerScreen();
    CommentListViewController::registerScreen();
    MyCommentListViewController::registerScreen();
    MyCommentFormViewController::registerScreen();
}

} // namespace lirvo::launcher
