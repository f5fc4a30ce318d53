#include "AppScreens.h"

#include "search/CityListViewController.h"
#include "search/LactionAndHotelNameViewController.h"
#include "search/RootViewController.h"
#include "search/SearchWordViewController.h"

namespace lirvo::launcher {

void registerBuiltScreens() {
    RootViewController::registerScreen();
    CityListViewController::registerScreen();
    LactionAndHotelNameViewController::registerScreen();
    SearchWordViewController::registerScreen();
}

} // namespace lirvo::launcher
