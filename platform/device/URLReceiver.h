#pragma once

#include <string>

namespace device {

// An installed application as the phone reaches it: the URLs opened for it,
// and the foreground passing to and from it when applications switch.
class URLReceiver {
public:
    virtual ~URLReceiver() = default;

    // A URL of one of the application's schemes, opened by another
    // application (`sourceApplication`, its bundle identifier) on an earlier
    // turn of the main loop. The answer is the application's own (whether it
    // handled the URL).
    virtual bool receiveURL(const std::string& url, const std::string& sourceApplication) = 0;

    // Another application came to the front.
    virtual void applicationDidLeaveForeground() {}
    // The user brought the application back to the front.
    virtual void applicationDidReturnToForeground() {}
};

} // namespace device
