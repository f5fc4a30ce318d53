/*
 * Holds one command dictionary together with the values that travel around it. On the way out,
 * FNApi fills in the conversation account, and for a response also the return flag and result,
 * then calls ReqToData or RespToData and hands the object to AppCommunicate. On the way in, the
 * object is built from a received dictionary, FNApi chooses a branch by command(), and DataToReq
 * or DataToResp rebuilds the typed object.
 */
#pragma once

#include "core/Bytes.h"
#include "core/Value.h"
#include "social/BaseReq.h"
#include "social/BaseResp.h"
#include "social/FNAuthInternal.h"
#include "social/FNMediaInternalMessage.h"
#include "social/FNMediaMessage.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace lirvo {

// One command dictionary exchanged with the Finch app: written from a
// request or response, or read from what the Finch app left. Numbers travel
// as decimal text. Main thread only.
class AppCommunicateData final {
public:
    static constexpr const char* kSdkVersion = "1.4.2";

    // FNApi::handleOpenURL dispatches on these. kMediaMessage, kGetRequest and kLaunch become
    // requests for onReq, and the two send answers become responses for onResp. Another value,
    // such as 1020, is accepted without a delegate call, so a new incoming command needs its own
    // case there.
    enum Command : std::uint32_t {
        kMediaMessage = 1010,
        kTextMessage = 1020,
        kAuthRequest = 1030,
        kShowAnswer = 1070,
        kGetRequest = 2000,
        kSendAnswer = 2010,
        kSendAnswer2 = 2020,
        kLaunch = 2040,
    };

    AppCommunicateData() = default;
    // Reads a command dictionary; without "command" it stays at command 0.
    explicit AppCommunicateData(const core::Value& propertList);

    // Starts a new dictionary with the common keys.
    void initCommonField(std::uint32_t command);
    bool MakeCommand(std::uint32_t command);

    // FNApi::sendReq passes only the request, so internalMessage is null on that path.
    bool ReqToData(const BaseReq* request, const FNMediaInternalMessage* internalMessage = nullptr);
    bool RespToData(const BaseResp* response);
    bool MakeTextMessage(const std::optional<std::string>& text);
    bool MakeMediaMessage(const FNMediaMessage& message);
    bool MakeLinkObject(const FNObject* mediaObject);
    bool MakeMediaInternalMessage(const FNMediaInternalMessage* message);

    std::shared_ptr<BaseReq> DataToReq() const;
    std::shared_ptr<BaseResp> DataToResp() const;
    std::shared_ptr<FNMediaMessage> mediaMessage() const;
    std::shared_ptr<FNMediaInternalMessage> mediaInternalMessage() const;
    std::optional<std::string> textMessage() const;
    std::shared_ptr<FNAuthInternal> authRequest() const;

    std::uint32_t command() const { return m_command; }
    // The command dictionary (shared, as the platform hands it).
    const core::Value& propertList() const { return m_dictionaryData; }
    const std::optional<core::Bytes>& fileData() const { return m_fileData; }
    void setFileData(std::optional<core::Bytes> data) { m_fileData = std::move(data); }
    // False for a request; FNApi::sendResp sets it to true before RespToData.
    bool returnFromApp() const { return m_returnFromApp; }
    void setReturnFromApp(bool value) { m_returnFromApp = value; }
    // Ties an exchange together: FNApi keeps the account of an incoming dictionary and puts it on
    // the next outgoing one.
    const std::optional<std::string>& conversationAccount() const { return m_conversationAccount; }
    void setConversationAccount(std::optional<std::string> account) {
        m_conversationAccount = std::move(account);
    }
    std::int32_t result() const { return m_result; }
    void setResult(std::int32_t result) { m_result = result; }
    std::int32_t scene() const { return m_scene; }
    void setScene(std::int32_t scene) { m_scene = scene; }
    const std::optional<std::string>& openID() const { return m_openID; }
    const std::optional<std::string>& sdkVer() const { return m_sdkVer; }

private:
    bool writeMessage(bool bText, const std::optional<std::string>& text, const FNMediaMessage* message);
    std::optional<std::string> stringFor(const char* key) const;
    std::optional<core::Bytes> dataFor(const char* key) const;
    void setIfPresent(const char* key, const std::optional<std::string>& value);
    void setIfPresent(const char* key, const std::optional<core::Bytes>& value);
    void putObjectData(const std::optional<core::Bytes>& data);

    // 0 matches no Command value, so an object that was never given a command falls to the default
    // branch in FNApi.
    std::uint32_t m_command{0};
    // Starts as an empty dictionary and not as a null value.
    core::Value m_dictionaryData{core::Value::dictionary()};
    std::optional<core::Bytes> m_fileData;
    bool m_returnFromApp{false};
    std::optional<std::string> m_conversationAccount;
    // Starts at 1, not 0; FNApi::sendResp replaces it with the response's errCode, while sendReq
    // leaves it as it is.
    std::int32_t m_result{1};
    std::int32_t m_scene{0};
    std::optional<std::string> m_openID;
    std::optional<std::string> m_sdkVer;
};

} // namespace lirvo
