#pragma once

#include "ui/Image.h"

#include <string>
#include <vector>

namespace lirvo {

// The share panel's Kite button. Until the Kite share channel is built this
// records each share handed to it, one line each ("share: title=... link=...
// image=yes"), and sends nothing. Main thread only.
class KiteShareChannel final {
public:
    KiteShareChannel() = delete;

    static void share(const std::string& title, const std::string& content, const std::string& link,
                      const ui::ImagePtr& image);

    static std::vector<std::string> recordedCalls();
    static void resetForTesting();
};

} // namespace lirvo
