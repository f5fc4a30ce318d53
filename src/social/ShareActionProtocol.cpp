/*
 * Builds and shows the one-button alert that derived share actions use for messages.
 */
#include "social/ShareActionProtocol.h"

#include "ui/AlertView.h"

namespace lirvo {

void ShareActionProtocol::notice(const std::string& message, const std::string& button) {
    ui::AlertView::create(std::nullopt, message, {}, button)->show();
}

} // namespace lirvo
