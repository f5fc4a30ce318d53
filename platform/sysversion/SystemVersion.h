#pragma once

namespace sysversion {

// The phone's system version ("DeviceSystemVersion", device::DeviceFacts) as a number to decide
// on, read one way: by the platform's prefix rule ("7.0.4" is 7.0, "6.1" is 6.1).
//
// Only the folders that decide on the version link this, and PRIVATE: the UI kit's look
// (ui::SystemLook, which the screens ask) and the vendors' kits, which check it as their vendors
// do. The version's text, for reports (a user agent, a feedback, a crash record), stays
// device::DeviceFacts::systemVersion().
double number();
// Its major number: "6.1" is 6.
int major();
// Whether it is `version` or later.
bool isAtLeast(double version);

} // namespace sysversion
