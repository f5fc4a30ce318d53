/*
 * Drives the exchange with the Finch app from process-wide state: the registered app id and a held
 * conversation account. registerApp must come first, because sending, opening and the installed
 * check return false without an id. An incoming URL makes handleOpenURL fetch the waiting data,
 * hold its account and call the delegate; the next sendReq or sendResp attaches that account, and
 * send drops it once the data is handed over.
 */
#include "social/FNApi.h"

#include "core/Settings.h"
#include "core/Url.h"
#include "social/AppCommunicate.h"
#include "social/AppRegisterInfo.h"
#include "social/AppSettingItem.h"
#include "social/FNApiRegister.h"
#include "social/FinchApiUtil.h"
#include "social/GetMessageFromFNReq.h"
#include "social/LaunchFromFNReq.h"
#include "social/SendMessageToFNResp.h"
#include "social/ShowMessageFromFNReq.h"
#include "ui/Application.h"

namespace lirvo {

namespace {

struct State {
    std::optional<std::string> appId;
    std::optional<std::string> conversationAccount;
};

// A function-local static is built on first use, so calls made during static initialisation find
// it ready.
State& state() {
    static State values;
    return values;
}

// Callers must have checked that an app id is set, since it is dereferenced below. The data is put
// in place before the URL is opened, so that it is waiting when the Finch app comes up.
bool send(AppCommunicateData& data, const std::string& suffix) {
    if (!AppCommunicate::setAppCommunicateData(&data, state().appId))
        return false;
    // Dropped once the data is stored, even if opening the URL then fails; a failed store keeps it
    // for another attempt.
    state().conversationAccount.reset();
    return ui::Application::shared().openURL(FinchApiUtil::getFinchUrl(*state().appId, suffix));
}

} // namespace

bool FNApi::registerApp(const std::optional<std::string>& appId) {
    return registerApp(appId, std::nullopt);
}

bool FNApi::registerApp(const std::optional<std::string>& appId,
                        const std::optional<std::string>& description) {
    if (!appId)
        return false;
    // Registered ahead of any exchange, so archives naming these classes can be decoded.
    AppSettingItem::registerClass();
    AppRegisterInfo::registerClass();
    // Set before the record is written, so a false result from FNApiRegister still leaves the id
    // in use.
    state().appId = appId;
    return FNApiRegister::registerApp(appId, description);
}

bool FNApi::isFNAppInstalled() {
    if (!state().appId)
        return false;
    return ui::Application::shared().canOpenURL(FinchApiUtil::getFinchUrl(*state().appId));
}

bool FNApi::isFNAppSupportApi() {
    return FinchApiUtil::isFNAppSupportApi();
}

std::string FNApi::getFNAppInstallUrl() {
    return core::Settings::string(kInstallUrlSetting, kDefaultInstallUrl);
}

bool FNApi::openFNApp() {
    // Opening the app without a message ends the held conversation, even when no app id is set.
    state().conversationAccount.reset();
    if (!state().appId)
        return false;
    return ui::Application::shared().openURL(FinchApiUtil::getFinchUrl(*state().appId));
}

core::Value FNApi::parseURLParams(const std::string& query) {
    core::Value params = core::Value::dictionary();
    // The value stops at its first further "=": a rest of "b=c" gives "b", and one without "=" is
    // kept whole.
    for (const auto& [name, rest] : core::Url::queryPairs(query))
        params.set(name, rest.substr(0, rest.find('=')));
    return params;
}

bool FNApi::handleOpenURL(const std::string& url, const std::shared_ptr<FNApiDelegate>& delegate) {
    if (!delegate || !FinchApiUtil::isAppOpenUrl(url, state().appId))
        return false;
    std::unique_ptr<AppCommunicateData> answer = AppCommunicate::appCommunicateDataForAppID(state().appId);
    if (!answer)
        return false;
    // Replaces the held account even when the new one is missing, and before the command is
    // examined, so it also changes when a branch below returns false.
    state().conversationAccount = answer->conversationAccount();
    switch (answer->command()) {
    case AppCommunicateData::kMediaMessage: {
        std::shared_ptr<BaseReq> request = answer->DataToReq();
        // The cast also yields null for a null request, so this one test covers both a failed read
        // and a wrong type.
        if (!std::dynamic_pointer_cast<ShowMessageFromFNReq>(request))
            return false;
        delegate->onReq(request);
        return true;
    }
    case AppCommunicateData::kGetRequest:
    case AppCommunicateData::kLaunch: {
        std::shared_ptr<BaseReq> request = answer->DataToReq();
        if (!request)
            return false;
        delegate->onReq(request);
        return true;
    }
    case AppCommunicateData::kSendAnswer:
    case AppCommunicateData::kSendAnswer2: {
        std::shared_ptr<BaseResp> response = answer->DataToResp();
        if (!std::dynamic_pointer_cast<SendMessageToFNResp>(response))
            return false;
        delegate->onResp(response);
        return true;
    }
    // Other commands, including 0 for a dictionary without one, count as handled, though the
    // delegate hears nothing.
    default:
        return true;
    }
}

bool FNApi::sendReq(const BaseReq* request) {
    if (!request || !state().appId)
        return false;
    AppCommunicateData data;
    data.setConversationAccount(state().conversationAccount);
    if (!data.ReqToData(request))
        return false;
    return send(data, "sendreq/?");
}

bool FNApi::sendResp(const BaseResp* response) {
    if (!response || !state().appId)
        return false;
    AppCommunicateData data;
    data.setConversationAccount(state().conversationAccount);
    data.setReturnFromApp(true);
    // The error code travels as the result of the data object, set before RespToData builds the
    // dictionary.
    data.setResult(response->errCode);
    if (!data.RespToData(response))
        return false;
    return send(data, "sendresp/?");
}

const std::optional<std::string>& FNApi::registeredAppId() {
    return state().appId;
}

const std::optional<std::string>& FNApi::heldConversationAccount() {
    return state().conversationAccount;
}

void FNApi::resetForTesting() {
    state() = State{};
    FinchApiUtil::resetForTesting();
}

} // namespace lirvo
