#pragma once

#include "connect/APIBaseDelegate.h"
#include "connect/APIBaseTarget.h"
#include "connect/APIResponse.h"
#include "connect/HeronParams.h"
#include "connect/HeronRequestDelegate.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace lirvo {

class HRAPIRequest;
class HeronRequest;

// One Open API call in flight: adds the common parameters, sends them
// through a HeronRequest, turns the outcome into an APIResponse and hands it
// to its target's callback. A reply with "ret" 100030 first asks an
// authorising target whether to go on.
//
// Main thread only. The target and the progress delegate are held weakly;
// the callback runs only while the target lives. Destroying the call (or
// cancel()) silences it for good. Make calls with create().
class APIBase final : public HeronRequestResultDelegate, public std::enable_shared_from_this<APIBase> {
public:
    // The target's operation that takes the answer (the selector).
    using Selector = std::function<void(const std::shared_ptr<APIResponse>& response)>;

    static constexpr const char* kBadReplyMessage = "服务器返回内容不正确";
    static constexpr std::int64_t kIncrementalAuthRet = 100030;

    struct ConstructorKey {
        explicit ConstructorKey() = default;
    };
    APIBase(ConstructorKey, std::weak_ptr<APIBaseTarget> target, Selector selector, std::string httpMethod,
            std::weak_ptr<APIBaseDelegate> delegate, core::Value userData);
    ~APIBase() override;
    APIBase(const APIBase&) = delete;
    APIBase& operator=(const APIBase&) = delete;

    // initWithTarget:andSelector:andHttpMethod:andUserData: (and the form
    // with a progress delegate): each draws the next sequence number.
    static std::shared_ptr<APIBase> initWithTarget(std::weak_ptr<APIBaseTarget> target, Selector selector,
                                                   std::string httpMethod, core::Value userData = {});
    static std::shared_ptr<APIBase> initWithTarget(std::weak_ptr<APIBaseTarget> target, Selector selector,
                                                   std::string httpMethod,
                                                   std::weak_ptr<APIBaseDelegate> delegate,
                                                   core::Value userData = {});

    // The process-wide sequence: an atomic add of 1 to a counter that starts
    // at 0, so the first number drawn is 1. Any thread.
    static std::int32_t getApiBaseSeq();

    std::int32_t seq() const { return m_seq; }
    const std::string& httpMethod() const { return m_httpMethod; }
    const core::Value& userData() const { return m_userData; }
    void setUserData(core::Value value) { m_userData = std::move(value); }
    std::weak_ptr<APIBaseDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<APIBaseDelegate> delegate) { m_delegate = std::move(delegate); }
    std::weak_ptr<APIBaseTarget> target() const { return m_target; }
    void setTarget(std::weak_ptr<APIBaseTarget> target) { m_target = std::move(target); }
    void setSelector(Selector selector) { m_selector = std::move(selector); }
    const std::shared_ptr<HeronRequest>& request() const { return m_request; }
    // The cgi request object this call was made from (owned), if any.
    // Attach it after sending: sending again cancels an attached object.
    const std::shared_ptr<HRAPIRequest>& cgiRequest() const { return m_cgiRequest; }
    void setCgiRequest(std::shared_ptr<HRAPIRequest> request) { m_cgiRequest = std::move(request); }

    // Sends the call to `url` with the caller's parameters (changed in place:
    // "userData" taken out, the SDK information, "format", the app id,
    // token and open id added). Answers the request made.
    std::shared_ptr<HeronRequest> openUrl(const std::string& url, const std::optional<std::string>& token,
                                          const std::optional<std::string>& openid,
                                          const std::optional<std::string>& appid, HeronParams& params);
    // The same with the Kite login key and number, which the request turns
    // into its cookie.
    std::shared_ptr<HeronRequest> openUrlBySkey(const std::string& url,
                                                const std::optional<std::string>& skey,
                                                const std::optional<std::string>& uin,
                                                const std::optional<std::string>& appid, HeronParams& params);
    // Stops the request; an attached cgi request object is reset and detached.
    void cancel();

    // The permission name of a cgi URL: its last path word ("get_user_info"
    // of ".../user/get_user_info"); none for an empty URL or one without "/".
    static std::optional<std::string> parsePermissionFromURL(const std::string& url);

    // ---- HeronRequestResultDelegate ----
    void requestDidLoad(HeronRequest& request, const core::Value& result, const core::Bytes& data) override;
    void requestDidFailWithError(HeronRequest& request, const core::Error& error) override;
    void requestDidSendBodyData(HeronRequest& request, std::int64_t bytesWritten,
                                std::int64_t totalBytesWritten,
                                std::int64_t totalBytesExpectedToWrite) override;
    void requestDidWriteData(HeronRequest& request, std::int64_t bytesWritten, std::int64_t totalBytesWritten,
                             std::int64_t expectedTotalBytes) override;

private:
    std::shared_ptr<HeronRequest> send(const std::string& url, const std::optional<std::string>& appid,
                                       HeronParams& params, bool cancelsCgiRequest,
                                       const std::function<void(HeronParams&)>& addCredentials);
    void deliver(const std::shared_ptr<APIResponse>& response);

    std::weak_ptr<APIBaseTarget> m_target;
    Selector m_selector;
    std::string m_httpMethod;
    std::int32_t m_seq{0};
    std::weak_ptr<APIBaseDelegate> m_delegate;
    core::Value m_userData;
    std::shared_ptr<HeronRequest> m_request; // owned; its delegate is this call
    std::shared_ptr<HRAPIRequest> m_cgiRequest;
};

} // namespace lirvo
