/*
 * Finds the composer on the visible screen, lists its contents and finishes it for the user. Each
 * call looks the composer up afresh through composer.
 */
#include "uitest/Composers.h"

#include "uitest/Screens.h"

namespace ui::test {

std::shared_ptr<device::ComposeViewController> composer() {
    // The cast yields nullptr for any other kind of screen.
    return std::dynamic_pointer_cast<device::ComposeViewController>(visibleScreen());
}

std::vector<std::string> composerLines() {
    std::vector<std::string> lines;
    if (auto shown = composer()) {
        lines.push_back("composer: " + shown->composerTitle());
        for (const std::string& line : shown->contents())
            lines.push_back("  " + line);
    }
    return lines;
}

bool finishComposer(device::ComposeResult result) {
    auto shown = composer();
    // Keeps a finished composer from reporting a second result.
    if (!shown || shown->isFinished())
        return false;
    shown->finishWithResult(result);
    return true;
}

} // namespace ui::test
