#pragma once

#include "analytics/UsageStatsInternal.h"
#include "core/Bytes.h"
#include "core/Error.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lirvo {

class UsageStatsState;

// One upload of a job, run on the send queue: the form body deflated and
// posted to "/app_logs" of the collector's first host, then of its second
// when the first did not answer the exact success text. Afterwards the job is
// cleared and the job-running flag goes down, whatever the outcome.
//
// It keeps the records object and the facade state it was made for; when
// those were replaced meanwhile (a fresh start), its late answer changes
// nothing.
class USTWorker final {
public:
    static constexpr const char* kPath = "/app_logs";
    static constexpr const char* kSuccessText = "{\"success\": \"ok\"}";

    USTWorker(std::shared_ptr<UsageStatsInternal> internal, std::shared_ptr<UsageStatsState> state);

    const std::string& json() const { return m_json; }
    void setJson(std::string json) { m_json = std::move(json); }

    void main();
    void postData();
    bool postDataToServer(const std::string& url);

    // "http://" + the host setting + path.
    static std::string urlFor(const char* hostKey, const char* fallback, const std::string& path);
    // A synchronous POST; the reply body as text (nullopt when none came,
    // `error` then says why when it can).
    static std::optional<std::string> post(const std::string& url,
                                           const std::vector<std::pair<std::string, std::string>>& headers,
                                           core::Bytes body, std::optional<core::Error>* error = nullptr);

private:
    bool stillCurrent() const;

    std::shared_ptr<UsageStatsInternal> m_internal;
    std::shared_ptr<UsageStatsState> m_state;
    std::string m_json;
    UsageStatsInternal::Lists m_sent; // the job's records as it was filled
};

} // namespace lirvo
