#include "social/FinchApiUtil.h"

#include "core/PropertyListSerialization.h"
#include "device/Pasteboard.h"
#include "sysversion/SystemVersion.h"
#include "ui/Application.h"
#include "ui/Screen.h"

namespace lirvo {

namespace {

// Read once and kept, as the interface always did: the values cannot change
// while the application runs.
struct ReadOnce {
    double systemVersion{0}; // below 0.1: not read yet
    double screenScale{-1};  // below 0: not read yet
};

ReadOnce& readOnce() {
    static ReadOnce values;
    return values;
}

} // namespace

bool FinchApiUtil::isiOS7plus() {
    ReadOnce& values = readOnce();
    // The messenger kit's own check, for its own hand-over (not the app's look): the version read
    // once as a decimal number, kept, and asked "above 6.9", as its vendor's kit reads it.
    if (values.systemVersion < 0.1)
        values.systemVersion = sysversion::number();
    return values.systemVersion > 6.9;
}

bool FinchApiUtil::is2xScreen() {
    ReadOnce& values = readOnce();
    if (values.screenScale < 0)
        values.screenScale = ui::Screen::mainScreen().scale();
    return values.screenScale == 2.0;
}

void FinchApiUtil::resetForTesting() {
    readOnce() = ReadOnce{};
}

core::Value FinchApiUtil::propertyListFromData(const std::optional<core::Bytes>& data) {
    if (!data)
        return {};
    return core::PropertyListSerialization::propertyListWithData(*data);
}

std::optional<core::Bytes> FinchApiUtil::dataFromPropertyList(const core::Value& value) {
    if (value.isNull())
        return std::nullopt;
    return core::PropertyListSerialization::dataWithPropertyList(value, core::PropertyList::Format::Binary);
}

std::string FinchApiUtil::getFinchUrl(const std::string& appId) {
    return kFinchUrlFormatPrefix + appId + "/";
}

std::string FinchApiUtil::getFinchUrl(const std::string& appId, const std::string& extraUrl) {
    return getFinchUrl(appId) + extraUrl;
}

std::string FinchApiUtil::getAppUrl(const std::string& scheme) {
    return scheme + "://";
}

std::string FinchApiUtil::getAppUrlWithPlatformId(const std::string& scheme) {
    return getAppUrl(scheme) + kPlatformIdSuffix;
}

bool FinchApiUtil::isAppOpenUrl(const std::string& url, const std::optional<std::string>& appId) {
    if (!appId)
        return false;
    return url.starts_with(getAppUrl(*appId));
}

bool FinchApiUtil::isAppInstalled(const std::string& scheme) {
    return ui::Application::shared().canOpenURL(getAppUrl(scheme));
}

bool FinchApiUtil::launchApp(const std::string& scheme) {
    return ui::Application::shared().openURL(getAppUrl(scheme));
}

bool FinchApiUtil::isFNAppSupportApi() {
    return ui::Application::shared().canOpenURL(kApiProbeUrl);
}

std::string FinchApiUtil::_internal_getSDKVersion() {
    if (std::shared_ptr<device::Pasteboard> board =
            device::Pasteboard::pasteboardWithName(kSdkInfoPasteboardName, false)) {
        core::Value info = propertyListFromData(board->dataForPasteboardType("content"));
        const core::Value& version = info["version"];
        if (info.isDictionary() && version.isString())
            return version.asString();
    }
    if (isFNAppSupportApi())
        return "1.0";
    return "";
}

std::string FinchApiUtil::getSDKVersion() {
    return _internal_getSDKVersion();
}

} // namespace lirvo
