/*
 * Checks the start of the shared text, then returns the application object's answer to opening it.
 */
#include "social/ShareSafariAction.h"

#include "ui/Application.h"

namespace lirvo {

bool ShareSafariAction::sendAction(const ShareObject& object) {
    const auto* url = std::get_if<std::string>(&object);
    if (!url || url->empty() || url->rfind("http://", 0) != 0)
        return false;
    return ui::Application::shared().openURL(*url);
}

} // namespace lirvo
