#pragma once

#include "connect/APIBaseDelegate.h"
#include "connect/APIResponse.h"
#include "connect/HRAPIRequestClass.h"
#include "connect/HRAPIRequestDelegate.h"
#include "connect/HRAPIRequestFacade.h"
#include "connect/HeronParams.h"
#include "core/Value.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lirvo {

class APIBase;

// A request object that is at the same time the parameter dictionary of one
// cgi call: its entries are the call's parameters, and it carries the call's
// URL, method, caller, state and last response. HeronOAuth sends it
// (sendAPIRequest:callback:) through an APIBase and hands the answer back to
// apiBaseDidResponse(), which tells the callback once.
//
// Typed requests (the NestDisk_ and RoBin_ families) register their class
// name, from which the cgi path and method come (HRAPIRequestClass); their
// "param_" properties read and write the entry of the name without the
// prefix. The parameter records (HRAddTopicDic, …) are used only as
// dictionaries.
//
// Make requests with std::make_shared (the transfers hand weak references to
// their storage requests). The state moves only by compare-and-swap, so a
// cancel from any thread and an answer on the main thread never both win;
// everything else is main thread.
class HRAPIRequest : public APIBaseDelegate, public std::enable_shared_from_this<HRAPIRequest> {
public:
    enum State : std::int32_t {
        kStateNew = 0,
        kStateLoading = 1,
        kStateCancelled = 2, // no callback will follow
        kStateAnswered = 3,  // the callback was told
    };

    // init: the class's base URL with its cgi path appended, and its method.
    explicit HRAPIRequest(const HRAPIRequestClass& requestClass = HRAPIRequestClass::root());
    // initWithURL:method:
    HRAPIRequest(std::string url, std::string method);
    ~HRAPIRequest() override;
    HRAPIRequest(const HRAPIRequest&) = delete;
    HRAPIRequest& operator=(const HRAPIRequest&) = delete;

    static std::shared_ptr<HRAPIRequest> initWithURL(std::string url, std::string method);
    // The registered class of this kind of request.
    static const HRAPIRequestClass& requestClass() { return HRAPIRequestClass::root(); }

    // ---- the dictionary: every operation acts on the entries ----
    void setObject(const std::string& key, HeronParams::Entry value);
    void removeObjectForKey(const std::string& key);
    std::size_t count() const { return m_params.size(); }
    // Null when absent (and for a picture: see imageForKey()).
    core::Value objectForKey(const std::string& key) const { return m_params.value(key); }
    ui::ImagePtr imageForKey(const std::string& key) const { return m_params.image(key); }
    std::vector<std::string> keyEnumerator() const;
    // A plain dictionary holding the same entries.
    HeronParams mutableCopy() const { return m_params; }
    const HeronParams& params() const { return m_params; }

    // ---- the call ----
    const std::string& apiURL() const { return m_apiURL; }
    const std::string& method() const { return m_method; }
    State state() const { return static_cast<State>(m_state.load()); }
    // The caller's value, mirrored as the entry "userData" (null removes it).
    const core::Value& paramUserData() const { return m_paramUserData; }
    void setParamUserData(core::Value value);
    const std::optional<std::string>& requestKey() const { return m_requestKey; }
    void setRequestKey(std::optional<std::string> key) { m_requestKey = std::move(key); }
    // The facade while the call is in flight (held weakly).
    std::weak_ptr<HRAPIRequestFacade> heronOAuth() const { return m_heronOAuth; }
    void setHeronOAuth(std::weak_ptr<HRAPIRequestFacade> facade) { m_heronOAuth = std::move(facade); }
    // Who hears the outcome (held weakly).
    std::weak_ptr<HRAPIRequestDelegate> callback() const { return m_callback; }
    void setCallback(std::weak_ptr<HRAPIRequestDelegate> callback) { m_callback = std::move(callback); }
    // The last response received (see responseProcess()).
    const std::shared_ptr<APIResponse>& response() const { return m_response; }

    // 0 -> 1; whether it moved. A request object is sent at most once. Any thread.
    bool tryLoad();
    // 0 or 1 -> 2; then the facade forgets the call and the links are reset.
    // Nothing happens in any other state. The move is safe from any thread;
    // a request whose call is in flight is cancelled on the main thread,
    // where the facade keeps its calls.
    void cancel();
    // Clears the facade link, the request key and the callback.
    void reset();

    // Keeps `response` as the last one; when one was kept already, the new
    // one's jsonResponse becomes a copy with the kept one's jsonResponse
    // added under "jsonResponse".
    void responseProcess(const std::shared_ptr<APIResponse>& response);
    // The answer of the call (or, for the transfers, the final outcome; `api`
    // is then null): kept as above, and told to the callback when the state
    // moves from 1 to 3.
    virtual void apiBaseDidResponse(APIBase* api, const std::shared_ptr<APIResponse>& response);

    // ---- APIBaseDelegate ----
    void apiBaseDidSendBodyData(APIBase& api, std::int64_t bytesWritten, std::int64_t totalBytesWritten,
                                std::int64_t totalBytesExpectedToWrite) override;
    void apiBaseDidWriteData(APIBase& api, std::int64_t bytesWritten, std::int64_t totalBytesWritten,
                             std::int64_t expectedTotalBytes) override;

protected:
    // The entry of a property: a null value removes it.
    core::Value entryValue(const std::string& key) const { return m_params.value(key); }
    void setEntryValue(const std::string& key, core::Value value) { m_params.set(key, std::move(value)); }
    ui::ImagePtr entryImage(const std::string& key) const { return m_params.image(key); }
    void setEntryImage(const std::string& key, ui::ImagePtr image) { m_params.set(key, std::move(image)); }

private:
    HeronParams m_params;
    std::string m_apiURL;
    std::string m_method;
    std::atomic<std::int32_t> m_state{kStateNew};
    core::Value m_paramUserData;
    std::optional<std::string> m_requestKey;
    std::weak_ptr<HRAPIRequestFacade> m_heronOAuth;
    std::weak_ptr<HRAPIRequestDelegate> m_callback;
    std::shared_ptr<APIResponse> m_response;
};

// A "param_" property of a typed request: the getter and setter of the entry
// named `name` (param_file_id / setParam_file_id carry "file_id").
#define LIRVO_HR_PARAM_PROPERTY(name)                                                                        \
    core::Value param_##name() const {                                                                       \
        return entryValue(#name);                                                                            \
    }                                                                                                        \
    void setParam_##name(core::Value value) {                                                                \
        setEntryValue(#name, std::move(value));                                                              \
    }

// The same for a picture (sent as a JPEG file part).
#define LIRVO_HR_PARAM_IMAGE_PROPERTY(name)                                                                  \
    ui::ImagePtr param_##name() const {                                                                      \
        return entryImage(#name);                                                                            \
    }                                                                                                        \
    void setParam_##name(ui::ImagePtr image) {                                                               \
        setEntryImage(#name, std::move(image));                                                              \
    }

// A property of a parameter record carrying the entry `key`: paramTitle /
// setParamTitle for LIRVO_HR_RECORD_PROPERTY(Title, "title").
#define LIRVO_HR_RECORD_PROPERTY(name, key)                                                                  \
    core::Value param##name() const {                                                                        \
        return entryValue(key);                                                                              \
    }                                                                                                        \
    void setParam##name(core::Value value) {                                                                 \
        setEntryValue(key, std::move(value));                                                                \
    }

// The same for a picture.
#define LIRVO_HR_RECORD_IMAGE_PROPERTY(name, key)                                                            \
    ui::ImagePtr param##name() const {                                                                       \
        return entryImage(key);                                                                              \
    }                                                                                                        \
    void setParam##name(ui::ImagePtr image) {                                                                \
        setEntryImage(key, std::move(image));                                                                \
    }

} // namespace lirvo
