// The launcher's steps for what a phone offers and no screen button
// reaches: the keyboard's return key, the push service's device token and
// the analytics' update check.
#include "Launcher.h"

#include "analytics/UsageStats.h"
#include "foundation/encoding/BinaryText.h"
#include "ui/TextField.h"
#include "ui/TextView.h"
#include "ui/test/AppEvents.h"
#include "ui/test/TextInput.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace lirvo::launcher {

namespace {

// The return keys a script names, as the keyboard labels them.
constexpr std::pair<const char*, ui::ReturnKeyType> kReturnKeys[] = {
    {"return", ui::ReturnKeyType::Default},
    {"search", ui::ReturnKeyType::Search},
    {"done", ui::ReturnKeyType::Done},
    {"go", ui::ReturnKeyType::Go},
};

std::string keyName(ui::ReturnKeyType type) {
    for (const auto& [name, key] : kReturnKeys)
        if (key == type)
            return name;
    return "key " + std::to_string(static_cast<int>(type));
}

// The longest device token a script may hand over (bytes); the phone's are 32.
constexpr std::size_t kMaxTokenBytes = 256;

} // namespace

std::optional<bool> Launcher::executeReachStep(const Command& command) {
    using Kind = Command::ArgumentKind;
    const std::string& verb = command.verb;
    const std::string& argument = command.argument;

    // press-key search|return|done|go: the return key of the editing field's
    // keyboard, which must show that key.
    if (verb == "press-key") {
        const auto wanted =
            std::find_if(std::begin(kReturnKeys), std::end(kReturnKeys), [&](const auto& key) {
                return command.kind == Kind::Word && argument == key.first;
            });
        if (wanted == std::end(kReturnKeys))
            return fail(kStepFailed, "press-key takes search, return, done or go: " + command.text());
        ui::TextField* field = ui::test::editingField();
        ui::TextView* textView = field ? nullptr : ui::test::editingTextView();
        if (!field && !textView)
            return fail(kStepFailed, "press-key: no field is being edited, so no keyboard shows");
        const ui::ReturnKeyType shown = field ? field->returnKeyType() : textView->returnKeyType();
        if (shown != wanted->second)
            return fail(kStepFailed,
                        "press-key: the keyboard shows the " + keyName(shown) + " key, not " + argument);
        if (field)
            ui::test::pressReturn(*field);
        else
            ui::test::pressReturn(*textView);
        const bool settled = settle();
        printStep(command.text());
        return settled;
    }

    // device-token HEX: the push service hands the app its device token.
    if (verb == "device-token") {
        std::optional<core::Bytes> token;
        if (command.kind == Kind::Word && argument.find_first_of(" \t") == std::string::npos)
            token = encoding::dataFromHex16String(argument);
        if (!token || token->empty() || token->size() > kMaxTokenBytes)
            return fail(kStepFailed, "device-token takes the token as hexadecimal digits: " + command.text());
        ui::test::deliverDeviceToken(*token);
        const bool settled = settle();
        printStep(command.text());
        return settled;
    }

    // analytics update-check: the analytics' update check, which the app
    // itself never starts; its alert shows when the reply tells of a newer
    // version (`collector update JSON` prepares the reply).
    if (verb == "analytics" && command.kind == Kind::Word) {
        if (argument != "update-check")
            return fail(kStepFailed, "analytics takes nothing or update-check: " + command.text());
        UsageStats::checkUpdate();
        const bool settled = settle();
        printStep(command.text());
        return settled;
    }
    return std::nullopt;
}

} // namespace lirvo::launcher
