// Planted includes (never compiled): each marked line breaks the rule its comment names.
#include "launcher/Launcher.h"
#include "world/PhoneWorld.h"
#include "search/RootViewController.h"
