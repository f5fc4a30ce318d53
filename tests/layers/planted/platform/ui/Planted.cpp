// Planted includes (never compiled): each marked line breaks the rule its comment names.
#include "ui/View.h"
#include "View.h"
#include "core/Value.h"
#include "foundation/json/JsonParser.h" // other-layer
