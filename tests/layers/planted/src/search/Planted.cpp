// Planted includes (never compiled): each marked line breaks the rule its comment names.
#include "search/RootViewController.h"
#include "foundation/json/JsonParser.h"
#include "foundation/http/HTTPRequest.h" // not-linked
#include "foundation/delivery/RequestDelivery.h" // private-folder
#include "hotel/OrderFormViewController.h" // order-above
#include "booking/BookingServer.h" // other-layer
#include "world/PhoneWorld.h" // other-layer
