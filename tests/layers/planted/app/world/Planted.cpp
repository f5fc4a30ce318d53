// Planted includes (never compiled): each marked line breaks the rule its comment names.
#include "world/PhoneWorld.h"
#include "hotel/OrderFormViewController.h"
#include "booking/BookingServer.h"
#include "launcher/Launcher.h" // order-above
#include "user/CustomerCell.h" // not-linked
#include <../app/launcher/Launcher.h> // climbs-out
