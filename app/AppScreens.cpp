#include "AppScreens.h"

#include "search/RootViewController.h"

namespace lirvo::launcher {

void registerBuiltScreens() {
    RootViewController::registerScreen();
}

} // namespace lirvo::launcher
