/*
 * Saves an application record to a keyed archive and restores it. encodeWithCoder and
 * initWithCoder mirror each other key by key, so a key or an integer width changed in one must
 * change in the other, and archives already written keep the old form. Missing strings are written
 * as null values and come back as missing. registerClass ties the archived class name to
 * initWithCoder, which is how an unarchiver can rebuild the object.
 */
#include "social/AppRegisterInfo.h"

#include "core/CodingRegistry.h"
#include "core/KeyedArchiver.h"
#include "core/KeyedUnarchiver.h"

namespace lirvo {

namespace {

// A value that is absent or of another type gives nullopt, so one bad field leaves the rest of the
// record readable.
std::optional<std::string> stringFor(core::KeyedUnarchiver& coder, const std::string& key) {
    core::Value value = coder.decodeValueForKey(key);
    if (!value.isString())
        return std::nullopt;
    return value.asString();
}

// Writes the key even when the text is missing, with a null value that stringFor turns back into
// nullopt. An empty string stays distinct from a missing one.
void putString(core::KeyedArchiver& coder, const std::optional<std::string>& text, const std::string& key) {
    coder.encodeObject(text ? core::Value(*text) : core::Value(), key);
}

} // namespace

std::string AppRegisterInfo::description() const {
    return "{ name:" + appName.value_or("(null)") + " appid:" + appID.value_or("(null)") + "}";
}

// In archive order; "integer" fields take the coder's wide integer, the
// "32-bit" ones its 32-bit integer.
void AppRegisterInfo::encodeWithCoder(core::KeyedArchiver& coder) const {
    // Several keys differ from their field names: "added" here, "appurl" for appInstallUrl,
    // "needUpdateWaterMark" with a capital M. Renaming a field must leave its key alone.
    coder.encodeBool(appAddedByUser, "added");
    putString(coder, appID, "appID");
    putString(coder, appIdentifier, "appIdentifier");
    putString(coder, appName, "appName");
    putString(coder, appName4ZhTw, "appName4ZhTw");
    putString(coder, appName4EnUs, "appName4EnUs");
    putString(coder, appDescription, "description");
    putString(coder, appDescription4EnUs, "description4EnUs");
    putString(coder, appDescription4ZhTw, "description4ZhTw");
    putString(coder, appInstallUrl, "appurl");
    coder.encodeBool(needUpdateInfo, "needUpdateInfo");
    coder.encodeBool(needUpdateIcon, "needUpdateIcon");
    coder.encodeBool(needUpdateWatermark, "needUpdateWaterMark");
    // The unsigned 32-bit value is widened, so its full range stays positive in the archive:
    // 4294967295 is stored as 4294967295.
    coder.encodeInt64(appInfoVer, "appInfoVer");
    putString(coder, appIconUrl, "appiconurl");
    putString(coder, appWatermarkUrl, "appwatermarkurl");
    coder.encodeInt64(lastUpdateInfoTime, "lastUpdateInfoTime");
    coder.encodeInt64(lastUpdateWatermarkTime, "lastUpdateWatermarkTime");
    coder.encodeInt64(lastUpdateIconTime, "lastUpdateIconTime");
    putString(coder, appTypeList, "apptypelist");
    putString(coder, appDevInfo, "appdevinfo");
    // Stored in a signed 32-bit slot, so values above 2147483647 go in as negative numbers:
    // 4294967295 is written as -1. The cast in initWithCoder brings back the same bits.
    coder.encodeInt32(static_cast<std::int32_t>(appInfoFlag), "appinfoflag");
    coder.encodeInt32(static_cast<std::int32_t>(appUpdateVersion), "appupdateversion");
    coder.encodeBool(appCanShowNew, "appcanshownew");
    coder.encodeBool(isNewApp, "isnewapp");
}

// Static, since it acts as the factory kept by the registry: it builds a fresh object and returns
// it as the base type. It does not reject a record for missing fields; absent strings simply stay
// nullopt.
std::shared_ptr<core::Coding> AppRegisterInfo::initWithCoder(core::KeyedUnarchiver& coder) {
    auto info = std::make_shared<AppRegisterInfo>();
    info->appAddedByUser = coder.decodeBoolForKey("added");
    info->appID = stringFor(coder, "appID");
    info->appIdentifier = stringFor(coder, "appIdentifier");
    info->appName = stringFor(coder, "appName");
    info->appName4ZhTw = stringFor(coder, "appName4ZhTw");
    info->appName4EnUs = stringFor(coder, "appName4EnUs");
    info->appDescription = stringFor(coder, "description");
    info->appDescription4EnUs = stringFor(coder, "description4EnUs");
    info->appDescription4ZhTw = stringFor(coder, "description4ZhTw");
    info->appInstallUrl = stringFor(coder, "appurl");
    info->needUpdateInfo = coder.decodeBoolForKey("needUpdateInfo");
    info->needUpdateIcon = coder.decodeBoolForKey("needUpdateIcon");
    info->needUpdateWatermark = coder.decodeBoolForKey("needUpdateWaterMark");
    // Narrowing keeps the low 32 bits. Anything encodeWithCoder wrote fits, but a foreign
    // 4294967296 would turn into 0.
    info->appInfoVer = static_cast<std::uint32_t>(coder.decodeInt64ForKey("appInfoVer"));
    info->appIconUrl = stringFor(coder, "appiconurl");
    info->appWatermarkUrl = stringFor(coder, "appwatermarkurl");
    info->lastUpdateInfoTime = static_cast<std::uint32_t>(coder.decodeInt64ForKey("lastUpdateInfoTime"));
    info->lastUpdateWatermarkTime =
        static_cast<std::uint32_t>(coder.decodeInt64ForKey("lastUpdateWatermarkTime"));
    info->lastUpdateIconTime = static_cast<std::uint32_t>(coder.decodeInt64ForKey("lastUpdateIconTime"));
    info->appTypeList = stringFor(coder, "apptypelist");
    info->appDevInfo = stringFor(coder, "appdevinfo");
    // Reverses the signed cast of the encoder: -1 becomes 4294967295 again.
    info->appInfoFlag = static_cast<std::uint32_t>(coder.decodeInt32ForKey("appinfoflag"));
    info->appUpdateVersion = static_cast<std::uint32_t>(coder.decodeInt32ForKey("appupdateversion"));
    info->appCanShowNew = coder.decodeBoolForKey("appcanshownew");
    info->isNewApp = coder.decodeBoolForKey("isnewapp");
    return info;
}

// Uses the same kClassName that classChain reports, so the name written and the name looked up
// agree. FNApi::registerApp calls this before it stores the app id.
void AppRegisterInfo::registerClass() {
    core::CodingRegistry::registerClass(kClassName, &AppRegisterInfo::initWithCoder);
}

} // namespace lirvo
