/*
 * Answers facts about the phone from settings, with a default where a setting is missing or of the
 * wrong kind. Nothing is cached here, so a changed setting shows at the next call. The interface
 * list is rebuilt each time, and the index and address lookups search that same list. The vendor
 * identifier works differently: it is kept in a file under a lock of its own, and whether there is
 * one depends on comparing the system version.
 */
#include "device/DeviceFacts.h"

#include "core/FileSystem.h"
#include "core/Hex.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "core/UserDefaults.h"
#include "device/Uuid.h"

#include <algorithm>
#include <cctype>
#include <mutex>

namespace device {

namespace {

// A setting of another type, such as a number, gives the fallback, but an empty string is kept as
// a value; cellularProvider needs that to tell a provider without a name.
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
    // Not-a-number fails this comparison just as zero and negatives do, so a scale of "0" or "-2"
    // becomes the default and callers may divide by the result.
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
    // Only a setting that is present and false means no provider; an absent one leaves the phone
    // with a carrier.
    if (!present.isNull() && !present.boolValue())
        return std::nullopt;
    std::string name = textSetting(kCarrierNameKey, kDefaultCarrierName);
    CellularProvider provider;
    // An empty name leaves carrierName unset, while the three codes below are still filled in.
    if (!name.empty())
        provider.carrierName = std::move(name);
    provider.mobileCountryCode = textSetting(kCarrierMobileCountryCodeKey, kDefaultMobileCountryCode);
    provider.mobileNetworkCode = textSetting(kCarrierMobileNetworkCodeKey, kDefaultMobileNetworkCode);
    provider.isoCountryCode = textSetting(kCarrierISOCountryCodeKey, kDefaultISOCountryCode);
    return provider;
}

// ---- network, locale, languages, vendor, multitasking -------------------------

namespace {

// Takes exactly six pairs of hex digits joined by single colons. "02:4C" fails at the third byte,
// where a colon is due, and a seventh pair fails the length check at the end.
std::optional<DeviceFacts::MacAddress> parseMac(const std::string& text) {
    DeviceFacts::MacAddress address{};
    std::size_t at = 0;
    for (std::size_t i = 0; i < address.size(); ++i) {
        if (i > 0) {
            if (at >= text.size() || text[at] != ':')
                return std::nullopt;
            ++at;
        }
        if (at + 2 > text.size())
            return std::nullopt;
        const int high = core::Hex::digitValue(text[at]);
        const int low = core::Hex::digitValue(text[at + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // For example '4' and 'C' give 4 * 16 + 12 = 76, the byte 0x4C.
        address[i] = static_cast<std::uint8_t>(high * 16 + low);
        at += 2;
    }
    if (at != text.size())
        return std::nullopt;
    return address;
}

std::vector<DeviceFacts::NetworkInterface> defaultInterfaces() {
    DeviceFacts::NetworkInterface loopback;
    loopback.name = "lo0";
    loopback.ipv4 = true;
    loopback.loopback = true;
    loopback.up = true;
    DeviceFacts::NetworkInterface wifi;
    wifi.name = "en0";
    wifi.ipv4 = true;
    wifi.up = true;
    wifi.mac = parseMac(DeviceFacts::kDefaultWiFiMacAddress);
    return {loopback, wifi};
}

// Used by identifierForVendor to make its read and write one step for the threads of this process.
std::mutex& vendorLock() {
    static auto* lock = new std::mutex();
    return *lock;
}

} // namespace

std::vector<DeviceFacts::NetworkInterface> DeviceFacts::networkInterfaces() {
    core::Value setting = core::Settings::value(kNetworkInterfacesKey);
    // Only a setting that is no array gives the defaults; an empty array stands for a phone
    // without interfaces.
    if (!setting.isArray())
        return defaultInterfaces();
    std::vector<NetworkInterface> interfaces;
    for (const core::Value& entry : setting.items()) {
        if (!entry["name"].isString() || entry["name"].asString().empty())
            continue;
        NetworkInterface item;
        item.name = entry["name"].asString();
        item.ipv4 = entry["ipv4"].boolValue();
        item.loopback = entry["loopback"].boolValue();
        // An entry that does not mention "up" counts as up.
        item.up = entry["up"].isNull() || entry["up"].boolValue();
        // An address that does not parse leaves the interface in the list, without an address.
        if (entry["mac"].isString())
            item.mac = parseMac(entry["mac"].asString());
        interfaces.push_back(std::move(item));
    }
    return interfaces;
}

// Counts places in the filtered list, so an entry skipped for lack of a name takes no number. With
// the defaults "lo0" is 1 and "en0" is 2. The first of two equal names wins, as in macAddress.
unsigned DeviceFacts::interfaceIndex(const std::string& name) {
    std::vector<NetworkInterface> interfaces = networkInterfaces();
    for (std::size_t i = 0; i < interfaces.size(); ++i) {
        if (interfaces[i].name == name)
            return static_cast<unsigned>(i + 1);
    }
    return 0;
}

std::optional<DeviceFacts::MacAddress> DeviceFacts::macAddress(const std::string& interfaceName) {
    for (const NetworkInterface& item : networkInterfaces()) {
        if (item.name == interfaceName)
            return item.mac;
    }
    return std::nullopt;
}

std::string DeviceFacts::macAddressText(const MacAddress& address) {
    return core::Hex::text(address.data(), address.size(), core::Hex::Case::Upper, ":");
}

std::string DeviceFacts::localeIdentifier() {
    return textSetting(kLocaleIdentifierKey, kDefaultLocaleIdentifier);
}

std::string DeviceFacts::localeCountryCode() {
    std::string identifier = localeIdentifier();
    // This cut has to come before the underscore search, since a keyword may hold an underscore
    // itself.
    identifier = identifier.substr(0, identifier.find('@')); // keywords ("@calendar=...") are no region
    // The last underscore is the one that counts: "zh_Hans_CN" gives "CN". "zh_Hans" gives "Hans",
    // which fails both tests below, so the result is empty.
    const std::size_t underscore = identifier.rfind('_');
    if (underscore == std::string::npos)
        return {};
    const std::string region = identifier.substr(underscore + 1);
    const bool letters = region.size() == 2 && std::isupper(static_cast<unsigned char>(region[0])) &&
                         std::isupper(static_cast<unsigned char>(region[1]));
    // Three digits name a wider area, as in "es_419".
    const bool digits = region.size() == 3 && std::all_of(region.begin(), region.end(), [](char c) {
                            return std::isdigit(static_cast<unsigned char>(c));
                        });
    return letters || digits ? region : std::string();
}

std::vector<std::string> DeviceFacts::preferredLanguages() {
    std::vector<std::string> languages;
    const core::Value preferred = core::UserDefaults::preferredLanguages();
    for (const core::Value& language : preferred.items()) {
        if (language.isString())
            languages.push_back(language.asString());
    }
    return languages;
}

// Each round takes one component from both texts, and a text that has run out counts as 0, so "7"
// equals "7.0" and "6.1.3" is above "6.1". "10.0" against "9.3" is settled in the first round, 10
// against 9.
int DeviceFacts::compareVersions(const std::string& a, const std::string& b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() || j < b.size()) {
        auto number = [](const std::string& text, std::size_t& at) {
            unsigned long long value = 0;
            // Digits are no longer taken once the value has reached 1,000,000,000, which keeps the
            // multiplication far from overflow; the rest of the component is skipped below.
            while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) &&
                   value < 1'000'000'000)
                value = value * 10 + static_cast<unsigned>(text[at++] - '0');
            while (at < text.size() && text[at] != '.')
                ++at; // anything else in a component does not count
            // Steps over the dot, so the next call starts at the following component.
            if (at < text.size())
                ++at;
            return value;
        };
        const unsigned long long left = number(a, i);
        const unsigned long long right = number(b, j);
        if (left != right)
            return left < right ? -1 : 1;
    }
    return 0;
}

std::optional<std::string> DeviceFacts::identifierForVendor() {
    // Compared as numbers, because as plain text "10.0" would sort before "6.0".
    if (compareVersions(systemVersion(), "6.0") < 0)
        return std::nullopt;
    // Beside the app's own folders, where the phone keeps it for the installation.
    const std::string path = core::FileSystem::home() + "/.identifierForVendor";
    // Held from the read to the write, so that two threads on first use cannot each make an
    // identifier and return different ones.
    std::lock_guard guard(vendorLock());
    if (std::optional<core::Bytes> kept = core::FileSystem::readFile(path)) {
        std::string text = core::stringFromBytes(*kept);
        // 36 is the length of a UUID written with hyphens. Only the length is checked; a kept text
        // of another length is replaced by a new identifier.
        if (text.size() == 36)
            return text;
    }
    std::string made = Uuid::createString();
    core::Error error;
    // A failed write is only logged and the caller still gets the new identifier, which then may
    // not be the one a later call returns. Mode 0600 lets only the file's owner read and write it.
    if (!core::FileSystem::writeAtomically(path, core::bytesFromString(made), 0600, &error))
        core::Log::line("the vendor identifier cannot be kept: " + error.message);
    return made;
}

bool DeviceFacts::isMultitaskingSupported() {
    core::Value value = core::Settings::value(kMultitaskingSupportedKey);
    return value.isNull() || value.boolValue();
}

} // namespace device
