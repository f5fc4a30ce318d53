#include "AppScreens.h"

#include "hotel/CalendarViewController.h"
#include "hotel/SingleDateViewController.h"
#include "search/RootViewController.h"

namespace lirvo::launcher {

void registerBuiltScreens() {
    RootViewController::registerScreen();
    CalendarViewController::registerScreen();
    SingleDateViewController::registerScreen();
}

} // namespace lirvo::launcher
