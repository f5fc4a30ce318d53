#include "AppScreens.h"

#include "hotel/HotelDetailViewController.h"
#include "search/RootViewController.h"

namespace lirvo::launcher {

void registerBuiltScreens() {
    RootViewController::registerScreen();
    HotelDetailViewController::registerScreen();
}

} // namespace lirvo::launcher
