#pragma once

#include <string>
#include <vector>

namespace lirvo::launcher {

// "act hotel ID" on the hotel list: the row of that hotel tapped. Until the
// list screen shows its rows, the launcher finds the hotel among those the
// search handed the list and pushes the detail screen with it and the
// list's dates, the way the row does. False (with the reason in `note`)
// when the list is not on the screen or has no such hotel.
bool openHotelFromList(const std::vector<std::string>& arguments, std::string* note);

} // namespace lirvo::launcher
