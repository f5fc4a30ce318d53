#include "AppScreens.h"

#include "hotel/OrderFormViewController.h"
#include "search/RootViewController.h"

namespace lirvo::launcher {

void registerBuiltScreens() {
    RootViewController::registerScreen();
    OrderFormViewController::registerScreen();
}

} // namespace lirvo::launcher
