/*
 * Gathers the device, app and locale facts that make up an upload's header, and holds the
 * conversions that the records share, such as JSON, hashing, compression, byte-limited text and
 * time spans. The functions here keep no state of their own: they ask the bundle, the device, the
 * clock, the facade and the shared state when called. `header` draws the facts together.
 * Conversions that can fail give nullopt, which their callers have to handle.
 */
#include "analytics/USTUtil.h"

#include "analytics/UsageStats.h"

#include "analytics/UsageStatsJsonParser.h"
#include "analytics/UsageStatsJsonWriter.h"
#include "analytics/UsageStatsSharedUDID.h"
#include "analytics/UsageStatsState.h"
#include "core/Bundle.h"
#include "core/Clock.h"
#include "core/DateFormat.h"
#include "core/Digest.h"
#include "core/Log.h"
#include "core/PercentEscape.h"
#include "core/Text.h"

#include <zlib.h>

#include <cctype>
#include <cstdio>

namespace lirvo {

namespace {

// Where the telephony framework lives, scrambled (each unit one up) so the
// path is no plain text in the binary.
constexpr const char* kScrambledTelephonyPath =
    "0Tztufn0Mjcsbsz0Gsbnfxpslt0DpsfUfmfqipoz/gsbnfxpsl0DpsfUfmfqipoz";
constexpr const char* kTelephonyPath = "/System/Library/Frameworks/CoreTelephony.framework/CoreTelephony";

// An entry that is absent or of another type becomes empty text, so the header's bundle fields are
// strings in either case.
std::string returnCheck(const core::Value& value) {
    return value.isString() ? value.asString() : std::string();
}

std::string bundleText(const char* key) {
    return returnCheck(core::Bundle::objectForInfoDictionaryKey(key));
}

// Without a trace only the two brackets remain; otherwise each error gets an indented line of its
// own.
std::string errorTraceText(const std::optional<std::vector<core::Error>>& trace) {
    std::string text = "(";
    if (trace)
        for (const core::Error& error : *trace)
            text += "\n    " + error.description();
    return text + "\n)";
}

} // namespace

std::string USTUtil::osVersionString() {
    return device::DeviceFacts::systemVersion();
}

std::string USTUtil::deviceModelString() {
    return device::DeviceFacts::machine();
}

// A version set in the shared state wins over the bundle's own.
std::string USTUtil::appVersionString() {
    if (auto version = UsageStatsState::shared()->appVersion())
        return *version;
    return bundleText("CFBundleVersion");
}

std::string USTUtil::appShortVersionString() {
    return bundleText("CFBundleShortVersionString");
}

std::string USTUtil::appPackageNameString() {
    return bundleText("CFBundleIdentifier");
}

std::string USTUtil::appDisplayNameString() {
    return bundleText("CFBundleDisplayName");
}

std::string USTUtil::countryString() {
    return device::DeviceFacts::localeCountryCode();
}

std::string USTUtil::languageString() {
    const auto languages = device::DeviceFacts::preferredLanguages();
    // `front` on an empty list would be undefined, hence the check.
    return languages.empty() ? std::string() : languages.front();
}

std::string USTUtil::timezoneStringForOffset(int seconds) {
    return std::to_string(seconds / 3600); // truncated toward zero: +5:30 is 5, -3:30 is -3
}

std::string USTUtil::timezoneString() {
    return timezoneStringForOffset(core::dates::timeZone().offsetFromUtc(core::Clock::now()));
}

// Gives pixels, height first: a screen of 320 by 568 points at scale 2 becomes "1136 x 640".
std::string USTUtil::resolutionString() {
    const double scale = device::DeviceFacts::screenScale();
    const int height = static_cast<int>(device::DeviceFacts::screenHeight() * scale);
    const int width = static_cast<int>(device::DeviceFacts::screenWidth() * scale);
    return std::to_string(height) + " x " + std::to_string(width);
}

// Judges the connection by interface names alone. An IPv4 address on en0 means WiFi, one on
// another interface that is not loopback means the cell network, and none at all gives empty text.
std::string USTUtil::accessStringFor(const std::string& model, const std::string& machine,
                                     const std::vector<device::DeviceFacts::NetworkInterface>& interfaces) {
    // A simulator reports the host's processor as its machine, so either sign is enough.
    if (model == "iPhone Simulator" || machine == "x86_64" || machine == "i386")
        return "WiFi";
    bool any = false;
    for (const auto& interface : interfaces) {
        if (!interface.ipv4 || interface.loopback)
            continue;
        if (interface.name == "en0")
            return "WiFi";
        // Only remembered, not returned at once: en0 may still come later in the list, and it
        // takes precedence.
        any = true;
    }
    return any ? "CellNetwork" : "";
}

std::string USTUtil::accessString() {
    return accessStringFor(device::DeviceFacts::model(), deviceModelString(),
                           device::DeviceFacts::networkInterfaces());
}

std::string USTUtil::carrierString() {
    // The telephony stand-in answers only at the framework's own path.
    if (usStringDecode(kScrambledTelephonyPath) != kTelephonyPath)
        return "";
    const auto provider = device::DeviceFacts::cellularProvider();
    if (!provider || !provider->carrierName)
        return "";
    return *provider->carrierName;
}

// Index 0 means there is no such interface, so the address is asked for only when en0 exists. Both
// failures are logged and give nullopt.
std::optional<std::string> USTUtil::deviceMacAddressString() {
    if (device::DeviceFacts::interfaceIndex("en0") == 0) {
        core::Log::line("Error: if_nametoindex error");
        return std::nullopt;
    }
    const auto address = device::DeviceFacts::macAddress("en0");
    if (!address) {
        core::Log::line("Error: sysctl, take 1");
        return std::nullopt;
    }
    return device::DeviceFacts::macAddressText(*address);
}

std::string USTUtil::sharedUDIDString() {
    return UsageStatsSharedUDID::value();
}

std::string USTUtil::timeString() {
    return core::dates::format(core::Clock::now(), "HH:mm:ss");
}

std::string USTUtil::dateString() {
    return core::dates::format(core::Clock::now(), "yyyy-MM-dd");
}

std::string USTUtil::md5Value(const std::string& text) {
    const std::string_view bytes(text.c_str()); // up to the first NUL, as a C string
    std::string hex = core::Digest::md5Hex(bytes);
    // Upper case is part of the result, so session ids carry it too. The cast to unsigned char
    // keeps `toupper` within its defined range.
    for (char& c : hex)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return hex;
}

// Hashes the whole seconds followed by the app key, so two calls within the same second and with
// the same key give the same id.
std::string USTUtil::sessionId() {
    const auto seconds = static_cast<long long>(core::Clock::now().timeIntervalSince1970());
    return md5Value(std::to_string(seconds) + UsageStats::sharedInstance()->appKeyValue());
}

// Works on bytes, so a character outside ASCII becomes several escapes: "é" in UTF-8 turns into
// %C3%A9.
std::string USTUtil::urlEncode(const std::string& text) {
    static constexpr core::PercentEscape::Kept kUnreserved =
        core::PercentEscape::Kept::lettersAndDigits().plus("-._~");
    return core::PercentEscape::escapeBytes(text, kUnreserved);
}

// Level -1 asks zlib for its default compression.
std::optional<core::Bytes> USTUtil::deflatedData(const core::Bytes& source) {
    return deflatedDataPrefixedWith(core::Bytes(), -1, source);
}

// Puts the prefix, uncompressed, ahead of the zlib stream. The stream is written straight to its
// final place, which saves a second buffer.
std::optional<core::Bytes> USTUtil::deflatedDataPrefixedWith(const core::Bytes& prefix, int level,
                                                             const core::Bytes& source) {
    const std::size_t n = source.size();
    // Input that does not compress grows a little, so there is room for a thousandth more plus 12
    // bytes: 10000 bytes get 10022 behind the prefix. Should that be too little, `compress2`
    // reports an error and the result is nullopt.
    core::Bytes buffer(prefix.size() + n * 1001 / 1000 + 12);
    // Goes in as the room behind the prefix and comes back as the bytes written, which the resize
    // below relies on.
    uLongf compressedLength = static_cast<uLongf>(buffer.size() - prefix.size());
    if (compress2(buffer.data() + prefix.size(), &compressedLength, source.data(), static_cast<uLong>(n),
                  level) != Z_OK)
        return std::nullopt;
    std::copy(prefix.begin(), prefix.end(), buffer.begin());
    buffer.resize(prefix.size() + compressedLength);
    return buffer;
}

// On failure the writer's trace goes to the log and the caller gets nullopt, not partial text.
std::optional<std::string> USTUtil::JSONFragment(const core::Value& object) {
    UsageStatsJsonWriter writer;
    auto text = writer.stringWithFragment(object);
    if (!text)
        core::Log::line("-JSONFragment failed. Error trace is: " + errorTraceText(writer.errorTrace()));
    return text;
}

std::optional<core::Value> USTUtil::JSONValue(const std::string& text) {
    UsageStatsJsonParser parser;
    auto value = parser.objectWithString(std::string_view(text));
    if (!value)
        core::Log::line("-JSONValue failed. Error trace is: " + errorTraceText(parser.errorTrace()));
    return value;
}

// Cuts UTF-8 text to at most `bytesLength` bytes; a negative limit gives empty text.
std::string USTUtil::getString(const std::string& text, int bytesLength) {
    if (bytesLength < 0)
        return "";
    const auto limit = static_cast<std::size_t>(bytesLength);
    if (text.size() <= limit)
        return text;
    // Step back from the limit to the start of a character, so none is cut.
    std::size_t end = limit;
    // `text[end]` is the first byte to be dropped; the form 10xxxxxx marks it as the inside of a
    // character. "aé" is 61 C3 A9: with a limit of 2, A9 moves `end` back to 1, C3 stops the loop,
    // and "a" remains.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

// Undoes `usStringEncode` by moving each UTF-16 unit one down; a unit of 0 wraps to 0xFFFF.
std::string USTUtil::usStringDecode(const std::string& text) {
    std::u16string units = core::text::toUtf16(text);
    for (char16_t& unit : units)
        unit = static_cast<char16_t>(unit - 1);
    return core::text::fromUtf16(units);
}

// Shifts UTF-16 units, not bytes, so `usStringDecode` has to work on the same units to reverse it.
std::string USTUtil::usStringEncode(const std::string& text) {
    std::u16string units = core::text::toUtf16(text);
    for (char16_t& unit : units)
        unit = static_cast<char16_t>(unit + 1);
    return core::text::fromUtf16(units);
}

// Builds a new dictionary at each call and keeps nothing between calls. The app key and channel
// are whatever the facade holds at that moment.
core::Value USTUtil::header() {
    const auto facade = UsageStats::sharedInstance();
    core::Value header = core::Value::dictionary();
    header.set("appkey", core::Value(facade->appKeyValue()));
    header.set("channel", core::Value(facade->channelIdValue()));
    header.set("sdk_type", core::Value(sdkTypeString()));
    header.set("os", core::Value(osString()));
    header.set("os_version", core::Value(osVersionString()));
    header.set("sdk_version", core::Value(sdkVersionString()));
    header.set("app_version", core::Value(appVersionString()));
    header.set("sv", core::Value(appShortVersionString()));
    header.set("device_model", core::Value(deviceModelString()));
    // A failed lookup still leaves the key in place, with empty text.
    header.set("mc", core::Value(deviceMacAddressString().value_or("")));
    header.set("device_id", core::Value(sharedUDIDString()));
    header.set("resolution", core::Value(resolutionString()));
    header.set("access", core::Value(accessString()));
    header.set("carrier", core::Value(carrierString()));
    header.set("country", core::Value(countryString()));
    header.set("timezone", core::Value(timezoneString()));
    header.set("language", core::Value(languageString()));
    header.set("package_name", core::Value(appPackageNameString()));
    header.set("display_name", core::Value(appDisplayNameString()));
    const auto state = UsageStatsState::shared();
    // Unlike the fields above, the two wrapper keys are absent when unset.
    if (auto type = state->wrapperType())
        header.set("wrapper_type", core::Value(*type));
    if (auto version = state->wrapperVersion())
        header.set("wrapper_version", core::Value(*version));
    return header;
}

// The result is cut toward zero and is negative when the clock went back: from 1.5 to 2.25 seconds
// is 750.
std::int64_t USTUtil::millisecondsBetween(double fromSeconds, double toSeconds) {
    const double milliseconds = toSeconds * 1000 - fromSeconds * 1000;
    constexpr double kLimit = 9.2e18; // below the largest 64-bit count
    // Casting a double beyond the 64-bit range is undefined, so both ends are clamped first. The
    // test is written as a negation so that NaN, which fails any ordering comparison, is caught
    // here as well and gives the lower limit.
    if (!(milliseconds > -kLimit))
        return -static_cast<std::int64_t>(kLimit);
    if (!(milliseconds < kLimit))
        return static_cast<std::int64_t>(kLimit);
    return static_cast<std::int64_t>(milliseconds);
}

} // namespace lirvo
