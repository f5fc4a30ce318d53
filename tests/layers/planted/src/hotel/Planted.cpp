// Planted includes (never compiled): each marked line breaks the rule its comment names.
#include "hotel/OrderFormViewController.h"
#include "OrderFormViewController.h"
#include "search/RootViewController.h"
#include "user/CustomerCell.h" // order-beside
#include "../user/CustomerCell.h" // climbs-out
#include "../hotel/OrderFormViewController.h" // climbs-out
#include "ui/../core/Value.h" // climbs-out
#include <hotel/../user/CustomerCell.h> // climbs-out
#include /* a comment between the words */ <hotel/../user/CustomerCell.h> // climbs-out
#include "/lirvo/src/user/CustomerCell.h" // absolute-path
