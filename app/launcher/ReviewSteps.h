#pragma once

#include <string>
#include <vector>

namespace lirvo::launcher {

// "act my-comments" on the user centre: its large left button. Until the
// user centre is built, the launcher does what the button does for a
// signed-in member: hides the tab bar and pushes "my comments" on the tab's
// stack. False (with the reason in `note`) when the user centre is not on
// the screen or nobody is signed in.
bool openMyCommentsFromUserCentre(const std::vector<std::string>& arguments, std::string* note);

} // namespace lirvo::launcher
