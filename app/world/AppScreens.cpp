/*
 * Makes the app's screens known by calling each class's own static registration, one after
 * another, and then installs the kiteui host. The program's entry calls it once, after the options
 * have parsed and before the explorer or the launcher is built, so both start with the same set of
 * screens. Nothing is kept here: whatever a registration records lives with the class or the
 * registry it calls. A screen class belongs to the set only through its line in this list, which
 * needs its header above.
 */
#include "world/AppScreens.h"

#include "foundation/http/AuthenticationDialog.h"
#include "hotel/AddressBookViewController.h"
#include "hotel/AssureForm1ViewController.h"
#include "hotel/AssureForm2ViewController.h"
#include "hotel/BankViewController.h"
#include "hotel/CalendarViewController.h"
#include "hotel/HotelDetailViewController.h"
#include "hotel/HotelIntroduceViewController.h"
#include "hotel/ImageViewController.h"
#include "hotel/MapViewController.h"
#include "hotel/OrderDetailsViewController.h"
#include "hotel/OrderFormViewController.h"
#include "hotel/OrderViewController.h"
#include "hotel/SafetyViewController.h"
#include "hotel/SingleDateViewController.h"
#include "kiteui/HRUiKitHost.h"
#include "kiteui/SetHeadImageViewController.h"
#include "review/CameraHotelListViewController.h"
#include "review/CommentListViewController.h"
#include "review/MyCommentFormViewController.h"
#include "review/MyCommentListViewController.h"
#include "review/MyPhotoHotelListViewController.h"
#include "review/MyPhotoViewController.h"
#include "review/MyPhotoWallViewController.h"
#include "review/PUFirstViewController.h"
#include "review/PhotoFirstViewController.h"
#include "review/PhotoSecondViewController.h"
#include "review/PhotoTitleViewController.h"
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
#include "user/AboutAppBanQuanViewController.h"
#include "user/AboutAppSecondViewController.h"
#include "user/AboutAppViewController.h"
#include "user/AddPeopleViewController.h"
#include "user/AppListActivityViewController.h"
#include "user/AppRecommendViewController.h"
#include "user/AppSetViewController.h"
#include "user/ChoosePassViewController.h"
#include "user/CustomerViewController.h"
#include "user/FeedBackViewController.h"
#include "user/GuideViewController.h"
#include "user/HelpCenterViewController.h"
#include "user/HotelOrderHistoryViewController.h"
#include "user/LoginViewController.h"
#include "user/ModifPeopleViewController.h"
#include "user/MyChangZhuHotelViewController.h"
#include "user/MyChangZhuPeopleViewController.h"
#include "user/NotificationViewController.h"
#include "user/PreferencesViewController.h"
#include "user/RegisterViewController.h"
#include "user/UserInfoViewController.h"

namespace lirvo::world {

void registerBuiltScreens() {
    // The calls take no arguments and their outcome is not looked at, so this function reports
    // nothing to its caller. An exception from one would leave the screens after it unregistered.
    // There is no guard against a second run either: calling the function again repeats every
    // registration.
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
    OrderViewController::registerScreen();
    OrderDetailsViewController::registerScreen();
    // The one entry that registers through registerWithEngine instead of registerScreen, so a
    // search for registerScreen does not find it.
    AuthenticationDialog::registerWithEngine();
    HotelListViewController::registerScreen();
    MyStoreViewController::registerScreen();
    GuideViewController::registerScreen();
    HelpCenterViewController::registerScreen();
    AppListActivityViewController::registerScreen();
    NotificationViewController::registerScreen();
    AppSetViewController::registerScreen();
    PreferencesViewController::registerScreen();
    // Registration goes class by class: related screens such as these three each need a line of
    // their own.
    AboutAppViewController::registerScreen();
    AboutAppSecondViewController::registerScreen();
    AboutAppBanQuanViewController::registerScreen();
    AppRecommendViewController::registerScreen();
    FeedBackViewController::registerScreen();
    BankViewController::registerScreen();
    SafetyViewController::registerScreen();
    AssureForm1ViewController::registerScreen();
    AssureForm2ViewController::registerScreen();
    CustomerViewController::registerScreen();
    AddressBookViewController::registerScreen();
    MyChangZhuPeopleViewController::registerScreen();
    AddPeopleViewController::registerScreen();
    ModifPeopleViewController::registerScreen();
    ImageViewController::registerScreen();
    HotelIntroduceViewController::registerScreen();
    // Several names from here on differ by a prefix alone, such as CommentList and MyCommentList,
    // or PUFirst and PhotoFirst. They are separate classes with separate calls, so neither line of
    // such a pair is a duplicate to be removed.
    CommentListViewController::registerScreen();
    MyCommentListViewController::registerScreen();
    MyCommentFormViewController::registerScreen();
    SiftViewController::registerScreen();
    JiuDianPinPaiViewController::registerScreen();
    DiBiaoShangQuanViewController::registerScreen();
    QiTaTiaoJianViewController::registerScreen();
    UserInfoViewController::registerScreen();
    HotelOrderHistoryViewController::registerScreen();
    MyChangZhuHotelViewController::registerScreen();
    // The calls do not follow the order of the includes, which are grouped by folder; compare the
    // two lists by class name, not by position, when adding or removing a screen.
    CameraHotelListViewController::registerScreen();
    PUFirstViewController::registerScreen();
    PhotoTitleViewController::registerScreen();
    PhotoFirstViewController::registerScreen();
    PhotoSecondViewController::registerScreen();
    MyPhotoHotelListViewController::registerScreen();
    MyPhotoWallViewController::registerScreen();
    MyPhotoViewController::registerScreen();
    SetHeadImageViewController::registerScreen();
    // An install rather than a screen's registration. It runs last, with every registration above
    // already made; adding new screens above this line keeps that order.
    HRUiKitHost::install();
}

} // namespace lirvo::world
