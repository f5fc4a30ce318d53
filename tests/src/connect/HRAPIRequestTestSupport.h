#pragma once

#include "KiteTestSupport.h"

#include "connect/APIBase.h"
#include "connect/HRAPIRequest.h"
#include "connect/HRAPIRequestFacade.h"
#include "connect/HROpenSDKErrorUtil.h"
#include "kiteweb/NestDiskStorage.h"

#include <map>

namespace lirvo::testing {

// Stands in for HeronOAuth's handling of cgi request objects
// (sendAPIRequest:callback:, its call table, cancelWithRequestKey:), with a
// valid session unless told otherwise.
class CgiFacadeDouble final : public HRAPIRequestFacade,
                              public APIBaseAuthorizingTarget,
                              public std::enable_shared_from_this<CgiFacadeDouble> {
public:
    bool sessionValid{true};
    // Keyed by the decimal text of APIBase::seq(). A response whose key is no longer here is
    // dropped.
    std::map<std::string, std::shared_ptr<APIBase>> apiRequests;
    // Holds keys in the order asked for, also those that had no running call.
    std::vector<std::string> cancelledKeys;

    bool sendAPIRequest(const std::shared_ptr<HRAPIRequest>& request,
                        std::weak_ptr<HRAPIRequestDelegate> callback) {
        if (!sessionValid || !request->tryLoad())
            return false;
        // Works on an upper-cased copy, so "get" passes as "GET". The cast matters because toupper
        // is undefined for negative char values.
        std::string method = request->method();
        for (char& c : method)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (request->apiURL().empty() || (method != "GET" && method != "POST"))
            return false;
        // The table owns the APIBase, which gets this lambda; a strong pointer in it could keep
        // the facade alive in a cycle. weak_from_this() is empty unless a shared_ptr owns the
        // facade.
        std::weak_ptr<CgiFacadeDouble> weak = weak_from_this();
        auto api = APIBase::initWithTarget(
            weak,
            [weak](const std::shared_ptr<APIResponse>& response) {
                if (auto self = weak.lock())
                    self->onCGIRequestDidResponse(response);
            },
            method, request->paramUserData());
        HeronParams params = request->mutableCopy();
        // The table entry is made only after this call, so a response delivered from inside
        // openUrl would find no entry and be dropped.
        api->openUrl(request->apiURL(), std::string(kKiteToken), std::string(kKiteOpenId),
                     std::string(kKiteAppId), params);
        api->setCgiRequest(request);
        const std::string key = std::to_string(api->seq());
        apiRequests[key] = api;
        request->setRequestKey(key);
        request->setHeronOAuth(weak);
        request->setCallback(std::move(callback));
        return true;
    }

    void onCGIRequestDidResponse(const std::shared_ptr<APIResponse>& response) {
        if (response->retCode() == 0)
            HROpenSDKErrorUtil::apiResponseConvert(*response);
        const std::string key = std::to_string(response->seq());
        auto found = apiRequests.find(key);
        if (found == apiRequests.end())
            return;
        // This copy keeps the APIBase alive while the request is told, even if the delegate
        // cancels and so erases the entry. The removal below then finds nothing and returns.
        std::shared_ptr<APIBase> api = found->second;
        if (api->cgiRequest())
            api->cgiRequest()->apiBaseDidResponse(api.get(), response);
        deleteAPIRequestBySeq(key);
    }

    void cancelWithRequestKey(const std::string& key) override {
        cancelledKeys.push_back(key);
        auto found = apiRequests.find(key);
        if (found == apiRequests.end())
            return;
        std::shared_ptr<APIBase> api = found->second;
        // Target and delegate are emptied before cancel(), so the call has neither left to reach
        // while it stops.
        api->setTarget({});
        api->setDelegate({});
        api->cancel();
        deleteAPIRequestBySeq(key);
    }
    void deleteAPIRequestBySeq(const std::string& key) override {
        auto found = apiRequests.find(key);
        if (found == apiRequests.end())
            return;
        // The request is untied before the erase, since the entry may hold the last reference to
        // the APIBase.
        if (const auto& request = found->second->cgiRequest()) {
            request->setRequestKey(std::nullopt);
            request->setHeronOAuth({});
        }
        apiRequests.erase(found);
    }
    bool heronNeedPerformIncrAuth(const std::vector<std::string>&) override { return true; }
};

// A caller that records every outcome and answers the storage questions as told.
class RecordingCallback final : public HRAPIRequestDelegate {
public:
    std::vector<std::shared_ptr<APIResponse>> responses;
    std::vector<std::int64_t> bytesSent;
    int uploadQuestions{0};
    int downloadQuestions{0};
    bool allowStorage{true};
    // Runs before allowStorage is read, so a test can still change the answer from here.
    std::function<void(const HTTPRequest&)> onUploadQuestion;

    void cgiRequestDidResponse(HRAPIRequest&, const std::shared_ptr<APIResponse>& response) override {
        responses.push_back(response);
    }
    void cgiRequestDidSendBodyData(HRAPIRequest&, std::int64_t, std::int64_t total, std::int64_t) override {
        bytesSent.push_back(total);
    }
    bool cgiUploadRequestShouldBeginUploadingStorageRequest(HRAPIRequest&,
                                                            const HTTPRequest& request) override {
        ++uploadQuestions;
        if (onUploadQuestion)
            onUploadQuestion(request);
        return allowStorage;
    }
    bool cgiDownloadRequestShouldBeginDownloadingStorageRequest(HRAPIRequest&, const HTTPRequest&) override {
        ++downloadQuestions;
        return allowStorage;
    }
};

// The vendor stand-in with the graph host pointed at its TLS listener too.
class CgiRequestTest : public KiteStandInTest {
protected:
    void SetUp() override {
        storage.attach(server);
        KiteStandInTest::SetUp();
        core::Settings::setOverride(KiteHosts::kGraphHostSetting, server.openApiAddress());
    }

    // Sends `request` through the facade double and waits for its outcome.
    std::shared_ptr<APIResponse> send(const std::shared_ptr<HRAPIRequest>& request,
                                      double timeoutSeconds = 10) {
        // Counted before the send: with two earlier responses the wait ends at the third. A
        // refused send and a timeout both give nullptr.
        const std::size_t before = callback->responses.size();
        if (!facade->sendAPIRequest(request, callback))
            return nullptr;
        if (!support::spinMainUntil([&] { return callback->responses.size() > before; }, timeoutSeconds))
            return nullptr;
        return callback->responses.back();
    }

    kiteweb::NestDiskStorage storage;
    std::shared_ptr<CgiFacadeDouble> facade = std::make_shared<CgiFacadeDouble>();
    // Held here because the request is given only a weak pointer to its delegate.
    std::shared_ptr<RecordingCallback> callback = std::make_shared<RecordingCallback>();
};

} // namespace lirvo::testing
