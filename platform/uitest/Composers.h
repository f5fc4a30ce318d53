#pragma once

#include "compose/ComposeViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace ui::test {

// The SMS or mail composer the user sees (presented over the app), or nullptr.
std::shared_ptr<device::ComposeViewController> composer();
// Its title and what it holds ("body: ..."); empty when none is shown.
std::vector<std::string> composerLines();
// The user leaves the composer shown: its delegate hears the result. False
// when no composer is shown or it was finished already.
bool finishComposer(device::ComposeResult result);

} // namespace ui::test
