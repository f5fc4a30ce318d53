/*
 * Supplies helpers shared by the connect layer: facts about the system and bundle, a reversible
 * token coding, random and sequential strings, and the shifting of windows. The state kept here
 * between calls is the counter behind seq(). encryAccessToken and decodeAccessToken form a pair
 * that must be given the same key. The two window functions form another, running moveAllWindows
 * in opposite directions; original positions are not recorded, so a move out needs one matching
 * move in.
 */
#include "connect/HrApiTool.h"

#include "connect/URLTools.h"
#include "core/Bundle.h"
#include "core/Hex.h"
#include "core/RandomSource.h"
#include "core/Text.h"
#include "device/DeviceFacts.h"
#include "sysversion/SystemVersion.h"
#include "ui/Application.h"
#include "ui/Screen.h"
#include "ui/ViewAnimation.h"
#include "ui/Window.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace lirvo {

namespace {

// Not atomic, so seq() relies on being called from one thread.
unsigned gSeq = 0;

// Windows of the system itself, which the layer never moves.
constexpr std::string_view kToolSystemWindowPrefixes[] = {
    "<UITextEffectsWindow",
    "<_UIAlertNormalizingOverlayWindow",
    "<_UIAlertOverlayWindow",
};

bool isSystemWindow(const ui::Window& window) {
    const std::string description = window.description();
    return std::any_of(std::begin(kToolSystemWindowPrefixes), std::end(kToolSystemWindowPrefixes),
                       [&](std::string_view prefix) { return description.starts_with(prefix); });
}

void moveAllWindows(const std::vector<std::shared_ptr<ui::Window>>& leaveAlone, bool animation,
                    double direction) {
    const double width = ui::Screen::mainScreen().bounds().size.width;
    for (const std::shared_ptr<ui::Window>& window : ui::Application::shared().windows()) {
        if (!window || isSystemWindow(*window))
            continue;
        if (std::find(leaveAlone.begin(), leaveAlone.end(), window) != leaveAlone.end())
            continue;
        ui::Rect frame = window->frame();
        // With a width of 390, moving out takes x from 0 to 390 and moving in takes it back to 0.
        // This holds only if both calls see the same width and the same windows; a window created
        // at 0 in between would end up at -390.
        frame.origin.x += direction * width;
        if (animation)
            HrApiTool::MoveWindowAnimation(*window, 0, frame, HrApiTool::kWindowAnimationSeconds, "");
        else
            window->setFrame(frame);
    }
}

} // namespace

core::Value HrApiTool::SDKInfo() {
    // Read once, so that status_os and status_version, its integer form written as text, describe
    // the same value.
    const std::string version = device::DeviceFacts::systemVersion();
    return core::Value::dictionary({
        {"sdkv", kSdkVersion},
        {"sdkp", kSdkPlatform},
        {"status_os", version},
        {"status_machine", HROSDKdeviceMachine()},
        {"status_version", std::to_string(core::Value(version).intValue())},
    });
}

std::string HrApiTool::HROSDKdeviceMachine() {
    std::string machine = device::DeviceFacts::machine();
    return machine.empty() ? kUnknownMachine : machine;
}

float HrApiTool::systemVersion() {
    // The Kite kit reads the version as a float, as its vendor's kit does, for its own checks.
    return static_cast<float>(sysversion::number());
}

bool HrApiTool::isRegistSchemeInfoPlistFile(const std::optional<std::string>& scheme) {
    if (!scheme)
        return false;
    const core::Value types = core::Bundle::objectForInfoDictionaryKey("CFBundleURLTypes");
    if (!types.isArray())
        return false;
    for (const core::Value& type : types.items()) {
        const core::Value& schemes = type["CFBundleURLSchemes"];
        // A malformed entry is passed over rather than ending the search, so a later one can still
        // match.
        if (!type.isDictionary() || !schemes.isArray())
            continue;
        for (const core::Value& entry : schemes.items()) {
            if (entry.isString() && entry.asString() == *scheme)
                return true;
        }
    }
    return false;
}

core::Value HrApiTool::getAppDefinePath() {
    core::Value entry = core::Bundle::objectForInfoDictionaryKey("heronSDKResource");
    return entry.isDictionary() ? entry : core::Value();
}

std::optional<std::string> HrApiTool::GetURLWithParam(const std::optional<std::string>& url,
                                                      const core::Value& params) {
    return URLTools::GetURLWithParam(url, params);
}

std::optional<std::string> HrApiTool::encryAccessToken(const std::optional<std::string>& token,
                                                       const std::string& key) {
    if (!token || key.empty())
        return std::nullopt;
    const std::u16string text = core::text::toUtf16(*token);
    const std::u16string secret = core::text::toUtf16(key);
    // A zero-length key would make the modulo below divide by zero.
    if (secret.empty())
        return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // For "a" (0x61) and the key unit "K" (0x4b) the value is 0x2a, appended as "2a". The key
        // index wraps, so a two-unit key is used in the order 0, 1, 0, 1.
        const unsigned value = static_cast<unsigned>(text[i] ^ secret[i % secret.size()]);
        // A UTF-16 unit, not a byte, in at least two digits, as the token's reader (and the vendor's
        // kit) expect.
        out += core::Hex::digits(value, 2);
    }
    return out;
}

std::optional<std::string> HrApiTool::decodeAccessToken(const std::optional<std::string>& text,
                                                        const std::string& key) {
    if (!text || key.empty() || text->size() % 2 != 0)
        return std::nullopt;
    const std::u16string secret = core::text::toUtf16(key);
    if (secret.empty())
        return std::nullopt;
    std::u16string out;
    // j counts pairs, not characters, so it picks the key unit the encoder used at that place:
    // "2a" with "K" gives 0x2a ^ 0x4b = 0x61, which is "a" again.
    for (std::size_t j = 0; j * 2 < text->size(); ++j) {
        const int value = NSString16toNSNumber(text->substr(j * 2, 2));
        out += static_cast<char16_t>(value ^ secret[j % secret.size()]);
    }
    return core::text::fromUtf16(out);
}

int HrApiTool::NSString16toNSNumber(const std::string& text) {
    if (text.size() != 2)
        return 0;
    // Works on ASCII codes: "7" is 55 and 55 % 16 is 7, while adding 9 to a letter makes both "A"
    // (74) and "a" (106) give 10. The character is not checked, so one that is no hex digit also
    // yields some number.
    auto digit = [](unsigned char c) { return c >= 58 ? (c + 9) % 16 : c % 16; };
    return digit(static_cast<unsigned char>(text[0])) * 16 + digit(static_cast<unsigned char>(text[1]));
}

std::string HrApiTool::random16Str() {
    std::string out;
    // Sixteen separate draws of four bits each make 64 random bits in total.
    for (int i = 0; i < 16; ++i)
        out += core::Hex::digit(static_cast<unsigned>(core::RandomSource::uniform(16)));
    return out;
}

std::string HrApiTool::seq() {
    // Incremented before use, and as an unsigned value it wraps to 0 after its maximum.
    return std::to_string(++gSeq);
}

void HrApiTool::MoveAllWindowOutOfScreen(const std::vector<std::shared_ptr<ui::Window>>& leaveAlone,
                                         bool animation) {
    moveAllWindows(leaveAlone, animation, 1);
}

void HrApiTool::MoveAllWindowIntoScreen(const std::vector<std::shared_ptr<ui::Window>>& leaveAlone,
                                        bool animation) {
    moveAllWindows(leaveAlone, animation, -1);
}

void HrApiTool::MoveWindowAnimation(ui::Window& window, int /*animationId*/, const ui::Rect& rect,
                                    double timeInterVal, const std::string& name) {
    ui::ViewAnimation::beginAnimations(name);
    ui::ViewAnimation::setAnimationDuration(timeInterVal);
    // The frame has to change between begin and commit, because only changes inside that block are
    // animated.
    window.setFrame(rect);
    ui::ViewAnimation::commitAnimations();
}

void HrApiTool::resetForTesting() {
    gSeq = 0;
}

} // namespace lirvo
