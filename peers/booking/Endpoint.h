#pragma once

#include "booking/Call.h"
#include "booking/Reply.h"
#include "booking/RequestCode.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace booking {

// One call of the web interface: how it must be asked and who answers it.
struct Endpoint {
    std::string method; // "GET", "POST", or "ANY"
    std::string path;
    std::vector<std::string> required; // parameters that must be present
    std::optional<Signature> signature;
    std::function<Reply(Call&)> handle;
};

// Every call the service knows, looked up by path and method.
class EndpointTable final {
public:
    void add(Endpoint endpoint) { m_endpoints.push_back(std::move(endpoint)); }
    void get(std::string path, std::vector<std::string> required, std::optional<Signature> signature,
             std::function<Reply(Call&)> handle);
    void post(std::string path, std::vector<std::string> required, std::optional<Signature> signature,
              std::function<Reply(Call&)> handle);

    // The endpoint for `method` on `path` (one registered for "ANY" serves any method).
    const Endpoint* find(const std::string& path, const std::string& method) const;
    bool knowsPath(const std::string& path) const;
    const std::vector<Endpoint>& all() const { return m_endpoints; }

private:
    std::vector<Endpoint> m_endpoints;
};

} // namespace booking
