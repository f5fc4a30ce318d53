// Planted includes (never compiled): each marked line breaks the rule its comment names.
#include "core/Value.h"
#include "ui/View.h" // order-above
