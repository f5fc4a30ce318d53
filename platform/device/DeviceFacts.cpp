#include "device/DeviceFacts.h"

#include "core/Settings.h"
#include "core/Text.h"

namespace device {

namespace {

std::string textSetting(const char* key, const char* fallback) {
    core::Value value = core::Settings::value(key);
    return value.isString() ? value.asString() : std::string(fallback);
}

// A positive number, given as a number or as its text; anything else gives the default.
double numberSetting(const char* key, double fallback) {
    core::Value value = core::Settings::value(key);
    double number = 0;
    if (value.isInteger() || value.isDouble() || value.isDecimal())
        number = value.doubleValue();
    else if (value.isString())
        number = core::text::doubleValue(value.asString());
    return number > 0 ? number : fallback;
}

} // namespace

std::string DeviceFacts::machine() {
    return textSetting(kMachineKey, kDefaultMachine);
}

std::string DeviceFacts::systemName() {
    return textSetting(kSystemNameKey, kDefaultSystemName);
}

std::string DeviceFacts::systemVersion() {
    return textSetting(kSystemVersionKey, kDefaultSystemVersion);
}

std::string DeviceFacts::model() {
    return textSetting(kModelKey, kDefaultModel);
}

std::string DeviceFacts::name() {
    return textSetting(kNameKey, kDefaultName);
}

bool DeviceFacts::screenHasCurrentMode() {
    core::Value value = core::Settings::value(kScreenHasCurrentModeKey);
    return value.isNull() || value.boolValue();
}

double DeviceFacts::screenWidth() {
    return numberSetting(kScreenWidthKey, kDefaultScreenWidthPoints);
}

double DeviceFacts::screenHeight() {
    return numberSetting(kScreenHeightKey, kDefaultScreenHeightPoints);
}

double DeviceFacts::screenScale() {
    return numberSetting(kScreenScaleKey, kDefaultScreenScale);
}

std::optional<DeviceFacts::CellularProvider> DeviceFacts::cellularProvider() {
    core::Value present = core::Settings::value(kHasCellularProviderKey);
    if (!present.isNull() && !present.boolValue())
        return std::nullopt;
    std::string name = textSetting(kCarrierNameKey, kDefaultCarrierName);
    CellularProvider provider;
    if (!name.empty())
        provider.carrierName = std::move(name);
    return provider;
}

} // namespace device
