// Planted includes (never compiled): each marked line breaks the rule its comment names.
#include "foundation/json/JsonParser.h"
#include "core/Value.h"
#include "ui/View.h" // not-linked
#include "foundation/http/HTTPRequest.h" // order-beside
#include <string>
#include "generated/Version.h"
