/*
 * Keeps the policy switches in one dictionary that starts from built-in values, is replaced by the
 * stored file when there is one, and is then updated key by key from the server's replies.
 * updateConfig compares the stored stamp with the refresh period and calls requestConfig, whose
 * answer comes back through requestConfigResponse. A reply with at least one usable key is merged,
 * stamped and saved. A failed or refused reply changes nothing, the stamp included, so the policy
 * stays due.
 */
#include "connect/ConfigManager.h"

#include "connect/APIBase.h"
#include "connect/APIResponse.h"
#include "connect/HRDataReport.h"
#include "connect/HeronParams.h"
#include "connect/HeronRequest.h"
#include "connect/KiteHosts.h"
#include "core/BoundTo.h"
#include "core/Clock.h"
#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/PropertyList.h"
#include "device/DeviceFacts.h"

#include <mutex>

namespace lirvo {

namespace {

// Held while the instance is constructed as well. It is not recursive, so nothing the constructor
// runs may call GetInstance.
std::mutex gInstanceLock;
// Lives until the process ends (never destroyed, so a refresh is not
// cancelled during the exit).
std::shared_ptr<ConfigManager>* gInstance = nullptr;

// The reply keys, the type they must have and the policy key they fill.
struct ReplyKey {
    const char* reply;
    bool number; // else string
    const char* policy;
};

// The Safari and web view switches have no row here, so a reply cannot change them.
constexpr ReplyKey kReplyKeys[] = {
    {"Common_ta_enable", true, ConfigManager::kDataReportEnable},
    {"Common_frequency", true, ConfigManager::kConfigTimeFrequency},
    {"Common_SSO", true, ConfigManager::kCommonSSo},
    {"Common_SSO_KitezoneVersion", false, ConfigManager::kCommonSSoKitezoneVersion},
    {"Common_SSO_KitezoneSchema", false, ConfigManager::kCommonSSOKitezoneSchema},
};

} // namespace

ConfigManager::ConfigManager(ConstructorKey)
    : m_config(defaults())
    , m_systemVersion(device::DeviceFacts::systemVersion())
    , m_filePath(core::FileSystem::documentsDirectory() + "/" + kFileName) {
    // Needs m_filePath, set just above. A stored file replaces the defaults whole and is not
    // merged with them, so a key missing from the file is then missing from m_config.
    loadLocalConfig();
}

ConfigManager& ConfigManager::GetInstance() {
    std::lock_guard lock(gInstanceLock);
    if (!gInstance)
        gInstance = new std::shared_ptr<ConfigManager>();
    if (!*gInstance)
        *gInstance = std::make_shared<ConfigManager>(ConstructorKey{});
    return **gInstance;
}

void ConfigManager::resetForTesting() {
    std::lock_guard lock(gInstanceLock);
    if (gInstance)
        gInstance->reset();
}

core::Value ConfigManager::defaults() {
    return core::Value::dictionary({
        {kDataReportEnable, true},
        {kSafariEnable, true},
        {kWebViewEnable, true},
        {kConfigTimeStamp, 0.0},
        {kConfigTimeFrequency, 24.0},
        {kCommonSSo, 1},
        {kCommonSSoKitezoneVersion, "3.5.0"},
        {kCommonSSOKitezoneSchema, "newkitezonesdk"},
    });
}

void ConfigManager::loadLocalConfig() {
    if (!core::FileSystem::exists(m_filePath))
        return;
    core::Value read = core::PropertyList::readFile(m_filePath);
    if (!read.isDictionary()) {
        core::Log::line("HRSdkConfig: the stored policy is not a dictionary");
        read = core::Value::dictionary();
    }
    m_config = std::move(read);
}

bool ConfigManager::saveLocalConfig() {
    // The stamp goes into memory before the write, so the period restarts for this process even
    // when the write fails.
    m_config.set(kConfigTimeStamp, core::Clock::now().timeIntervalSince1970());
    core::Error error;
    if (!core::PropertyList::writeFile(m_filePath, m_config, core::PropertyList::Format::Xml, &error)) {
        core::Log::line("HRSdkConfig: the policy file was not written: " + error.message);
        return false;
    }
    return true;
}

void ConfigManager::updateConfig() {
    const double now = core::Clock::now().timeIntervalSince1970();
    const double stamp = m_config[kConfigTimeStamp].asDouble();
    const double hours = m_config[kConfigTimeFrequency].asDouble();
    // The period is in hours: the default 24 gives 86400 seconds. The default stamp 0 lies in
    // 1970, so a policy that was never saved is due at once.
    if (now - stamp > hours * 3600)
        requestConfig();
}

bool ConfigManager::requestConfig() {
    if (!m_request) {
        // Done here and not in the constructor, because weak_from_this() is empty until
        // make_shared has finished. The manager owns the request, so a strong link back would be a
        // cycle.
        std::weak_ptr<ConfigManager> weak = weak_from_this();
        m_request =
            APIBase::initWithTarget(weak, core::boundTo(weak)(&ConfigManager::requestConfigResponse), "GET");
    }
    HeronParams params;
    if (m_appid)
        params.set("client_id", core::Value(*m_appid));
    params.set("sdkp", core::Value("i"));
    params.set("status_os", core::Value(m_systemVersion));
    // The call adds the SDK information ("sdkv", "status_version", ...),
    // "format" and the app id.
    m_request->openUrl(KiteHosts::connectCGIHost() + kPolicyPath, std::nullopt, std::nullopt, m_appid,
                       params);
    return true;
}

void ConfigManager::requestConfigResponse(const std::shared_ptr<APIResponse>& response) {
    if (!response || response->retCode() != 0)
        return;
    const core::Value& reply = response->jsonResponse();
    const core::Value& ret = reply["ret"];
    // A "ret" that is absent or not a number does not reject the reply.
    if (ret.isNumber() && ret.asDouble() != 0)
        return;
    bool copied = false;
    for (const ReplyKey& key : kReplyKeys) {
        const core::Value& value = reply[key.reply];
        // A value of the wrong type leaves the earlier one in place. With "Common_ta_enable" 0 and
        // "Common_SSO" as the text "1", reporting becomes 0 and the login switch keeps its value.
        if (key.number ? value.isNumber() : value.isString()) {
            m_config.set(key.policy, value);
            copied = true;
        }
    }
    if (copied)
        saveLocalConfig();
    HRDataReport::mhaSetEnable(isDataReportEnable());
}

bool ConfigManager::requestInFlight() const {
    // The request object stays after its answer, so its presence alone does not mean that a call
    // is running.
    return m_request && m_request->request() && m_request->request()->loading();
}

bool ConfigManager::isDataReportEnable() const {
    const core::Value& value = m_config[kDataReportEnable];
    return value.isNumber() && value.boolValue();
}

} // namespace lirvo
