#pragma once

#include "ui/ViewController.h"

#include <memory>
#include <string>

namespace ui::test {

// The screen at the back of the key window: the controller of its first
// subview that belongs to one (the app's outer navigation controller), or
// nullptr.
std::shared_ptr<ViewController> rootScreen();
// The screen a user sees, from `root` on: what it presents, else a
// navigation controller's top, else a container's visible child, until
// none is left.
std::shared_ptr<ViewController> visibleScreen(ViewController& root);
// The same from rootScreen(); nullptr when the key window shows no screen.
std::shared_ptr<ViewController> visibleScreen();
// The class name of a screen ("RootViewController").
std::string screenName(const ViewController& screen);
// The name of the visible screen, or "" when there is none.
std::string visibleScreenName();
// A memory warning: the notification, then every live controller's
// didReceiveMemoryWarning.
void memoryWarning();

} // namespace ui::test
