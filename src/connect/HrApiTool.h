#pragma once

#include "core/Value.h"
#include "ui/Geometry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class Window;
}

namespace lirvo {

// Helpers of the whole Kite connect layer: the SDK information every Open
// API call carries, the device model, Info.plist checks, URL building, the
// access-token hex coding of the browser login, random keys, a sequence
// counter, and moving the application's windows off and back on screen
// while the layer shows its own window. Main thread, except SDKInfo and the
// text helpers, which any thread may use.
class HrApiTool final {
public:
    HrApiTool() = delete;

    static constexpr const char* kSdkVersion = "1.8";
    static constexpr const char* kSdkPlatform = "i";
    static constexpr const char* kUnknownMachine = "i386";
    static constexpr double kWindowAnimationSeconds = 0.3;

    // {"sdkv", "sdkp", "status_os", "status_machine", "status_version"}, new on every call.
    static core::Value SDKInfo();
    // The hardware machine name; "i386" when it is empty.
    static std::string HROSDKdeviceMachine();
    static float systemVersion();

    // Whether the main bundle's "CFBundleURLTypes" declares the scheme
    // (exact comparison); NO for none.
    static bool isRegistSchemeInfoPlistFile(const std::optional<std::string>& scheme);
    // The Info.plist entry "heronSDKResource" when it is a dictionary, else null.
    static core::Value getAppDefinePath();
    // See URLTools::GetURLWithParam.
    static std::optional<std::string> GetURLWithParam(const std::optional<std::string>& url,
                                                      const core::Value& params);

    // Each UTF-16 unit of the token XOR the key's unit at the same place
    // (the key repeated) as lowercase hex, at least two digits. None for no
    // token or an empty key; "" for an empty token.
    static std::optional<std::string> encryAccessToken(const std::optional<std::string>& token,
                                                       const std::string& key);
    // The reverse for two-digit pairs; none for no text, an empty key or an
    // odd length.
    static std::optional<std::string> decodeAccessToken(const std::optional<std::string>& text,
                                                        const std::string& key);
    // The byte value of two hex digits; 0 for any other length.
    static int NSString16toNSNumber(const std::string& text);
    // 16 lowercase hex digits from the system's strong random source.
    static std::string random16Str();
    // The next value of the process-wide counter, in decimal; the first is "1".
    static std::string seq();

    // Moves every application window but the system's own (text effects,
    // alert overlays) and those in `leaveAlone` one screen width to the
    // right (out) or back (in), animated over 0.3 s when asked.
    static void MoveAllWindowOutOfScreen(const std::vector<std::shared_ptr<ui::Window>>& leaveAlone,
                                         bool animation);
    static void MoveAllWindowIntoScreen(const std::vector<std::shared_ptr<ui::Window>>& leaveAlone,
                                        bool animation);
    static void MoveWindowAnimation(ui::Window& window, int animationId, const ui::Rect& rect,
                                    double timeInterVal, const std::string& name);

    // Back to a fresh process: the counter starts over (tests).
    static void resetForTesting();
};

} // namespace lirvo
