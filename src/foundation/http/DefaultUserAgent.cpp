/*
 * Builds the User-Agent text from bundle and device facts and keeps it for later requests. The
 * first call for the text gathers the facts, composes them and stores the result under the lock;
 * later calls return the stored text until the setter replaces or clears it. Composing and the
 * device model lookup touch no shared state.
 */
#include "foundation/http/DefaultUserAgent.h"

#include "core/Bundle.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "device/DeviceFacts.h"

namespace lirvo {

namespace {

std::optional<std::string> bundleString(const char* key) {
    core::Value value = core::Bundle::objectForInfoDictionaryKey(key);
    if (!value.isString())
        return std::nullopt;
    return value.asString();
}

// The platform reads the name's UTF-8 bytes as ISO Latin-1, one character per
// byte; servers that log the agent have always seen it that way.
std::string latin1ReadingOfUtf8(const std::string& utf8) {
    std::string out;
    // The unsigned type keeps bytes from 0x80 up positive: "é" is C3 A9, which becomes U+00C3 and
    // U+00A9, four bytes in the result.
    for (unsigned char byte : utf8)
        core::text::appendUtf8(out, static_cast<char32_t>(byte));
    return out;
}

} // namespace

DefaultUserAgent& DefaultUserAgent::shared() {
    // Allocated and never deleted, so it can still be used while the process exits.
    static DefaultUserAgent& agent = *new DefaultUserAgent();
    return agent;
}

std::optional<std::string> DefaultUserAgent::defaultUserAgentString() {
    // A result of none is not kept, so each call composes again until a name is found.
    std::lock_guard guard(m_lock);
    if (!m_userAgent)
        m_userAgent = compose(currentFacts());
    return m_userAgent;
}

void DefaultUserAgent::setDefaultUserAgentString(std::optional<std::string> userAgent) {
    std::lock_guard guard(m_lock);
    m_userAgent = std::move(userAgent);
}

std::optional<std::string> DefaultUserAgent::compose(const Facts& facts) {
    std::optional<std::string> name = facts.displayName ? facts.displayName : facts.bundleName;
    if (!name)
        return std::nullopt;
    std::string version = "(null)";
    // Versions "2.1" and "45" give "2.1 rv:45"; two equal ones are written once.
    if (facts.shortVersion && facts.bundleVersion)
        version = *facts.shortVersion == *facts.bundleVersion
                      ? *facts.shortVersion
                      : *facts.shortVersion + " rv:" + *facts.bundleVersion;
    else if (facts.shortVersion)
        version = *facts.shortVersion;
    else if (facts.bundleVersion)
        version = *facts.bundleVersion;
    return latin1ReadingOfUtf8(*name) + " " + version + " (" + facts.deviceModel + "; " + facts.systemName +
           " " + facts.systemVersion + "; " + facts.localeIdentifier + ")";
}

DefaultUserAgent::Facts DefaultUserAgent::currentFacts() {
    Facts facts;
    facts.displayName = bundleString("CFBundleDisplayName");
    facts.bundleName = bundleString("CFBundleName");
    facts.shortVersion = bundleString("CFBundleShortVersionString");
    facts.bundleVersion = bundleString("CFBundleVersion");
    facts.deviceModel = modelForMachine(device::DeviceFacts::machine());
    facts.systemName = device::DeviceFacts::systemName();
    facts.systemVersion = device::DeviceFacts::systemVersion();
    facts.localeIdentifier = core::Settings::string(kLocaleIdentifierSetting, kDefaultLocaleIdentifier);
    return facts;
}

std::string DefaultUserAgent::modelForMachine(const std::string& machine) {
    // Must come before the cut below, which would turn "x86_64" into "x".
    if (machine == "i386" || machine == "x86_64" || machine == "arm64")
        return "iPhone Simulator";
    // The family ends at the first digit or comma: "iPad4,2" gives "iPad". With neither present
    // the whole text stays.
    std::string family = machine.substr(0, machine.find_first_of("0123456789,"));
    if (family == "iPod")
        return "iPod touch";
    return family.empty() ? "iPhone" : family;
}

} // namespace lirvo
