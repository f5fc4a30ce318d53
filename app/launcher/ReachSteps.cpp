// The launcher's steps for what a phone offers and no screen button
// reaches: the keyboard's return key, the push service's device token and
// the analytics' update check.
#include "launcher/Launcher.h"
#include "launcher/ReturnKeys.h"

#include "analytics/UsageStats.h"
#include "foundation/encoding/BinaryText.h"
#include "ui/TextField.h"
#include "ui/TextView.h"
#include "uitest/AppEvents.h"
#include "uitest/TextInput.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace lirvo::launcher {

using world::AnalyticsStandIn;

namespace {

std::string keyName(ui::ReturnKeyType type) {
    if (const char* name = returnKeyName(type))
        return name;
    return "key " + std::to_string(static_cast<int>(type));
}

} // namespace

bool Launcher::pressKeyStep(const Command& command) {
    // The return key of the editing field's keyboard, which must show that key.
    const auto wanted = std::find_if(std::begin(kReturnKeys), std::end(kReturnKeys),
                                     [&](const auto& key) { return command.argument == key.first; });
    if (wanted == std::end(kReturnKeys))
        return fail(kStepFailed, "press-key takes search, return, done or go: " + command.text());
    ui::TextField* field = ui::test::editingField();
    ui::TextView* textView = field ? nullptr : ui::test::editingTextView();
    if (!field && !textView)
        return fail(kStepFailed, "press-key: no field is being edited, so no keyboard shows");
    const ui::ReturnKeyType shown = field ? field->returnKeyType() : textView->returnKeyType();
    if (shown != wanted->second)
        return fail(kStepFailed,
                    "press-key: the keyboard shows the " + keyName(shown) + " key, not " + command.argument);
    if (field)
        ui::test::pressReturn(*field);
    else
        ui::test::pressReturn(*textView);
    return stepDone(command, settle());
}

bool Launcher::deviceTokenStep(const Command& command) {
    // The push service hands the app its device token (the command table checked its digits).
    const std::optional<core::Bytes> token = encoding::dataFromHex16String(command.argument);
    if (!token)
        return fail(kStepFailed, "device-token takes the token as hexadecimal digits: " + command.text());
    ui::test::deliverDeviceToken(*token);
    return stepDone(command, settle());
}

bool Launcher::analyticsStep(const Command& command) {
    if (command.kind == Command::ArgumentKind::None) {
        // What waits for the next upload: settled first, so the saves are written.
        const bool settled = m_running ? settle() : true;
        return stepDone(command, settled, AnalyticsStandIn::recordLines());
    }
    // update-check: the analytics' update check, which the app itself never
    // starts; its alert shows when the reply tells of a newer version
    // (`collector update JSON` prepares the reply).
    if (!m_running)
        return fail(kStepFailed, "the app is not running (relaunch it): " + command.text());
    UsageStats::checkUpdate();
    return stepDone(command, settle());
}

} // namespace lirvo::launcher
