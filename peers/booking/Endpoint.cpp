/*
 * Keeps the service's calls in a list and finds one by path and method with a plain walk; get()
 * and post() only fill in the method before add().
 */
#include "booking/Endpoint.h"

namespace booking {

void EndpointTable::get(std::string path, std::vector<std::string> required,
                        std::optional<Signature> signature, std::function<Reply(Call&)> handle) {
    add({"GET", std::move(path), std::move(required), std::move(signature), std::move(handle)});
}

void EndpointTable::post(std::string path, std::vector<std::string> required,
                         std::optional<Signature> signature, std::function<Reply(Call&)> handle) {
    add({"POST", std::move(path), std::move(required), std::move(signature), std::move(handle)});
}

const Endpoint* EndpointTable::find(const std::string& path, const std::string& method) const {
    // An exact method wins over "ANY" whatever the order of adding, so the walk goes on after an
    // "ANY" match.
    const Endpoint* any = nullptr;
    for (const auto& endpoint : m_endpoints) {
        if (endpoint.path != path)
            continue;
        if (endpoint.method == method)
            return &endpoint;
        if (endpoint.method == "ANY")
            any = &endpoint;
    }
    return any;
}

// Tells an unknown path from a known one asked with the wrong method; find() gives null for both.
bool EndpointTable::knowsPath(const std::string& path) const {
    for (const auto& endpoint : m_endpoints) {
        if (endpoint.path == path)
            return true;
    }
    return false;
}

} // namespace booking
