/*
 * Answers a handler's questions about one request: parameter lookups read only the request, while
 * member checks go through state() and so take the shared lock. Time is a value fixed at
 * construction, so now() and today() agree throughout the call.
 */
#include "booking/Call.h"

#include "booking/DayText.h"
#include "core/Text.h"

namespace booking {

Call::Call(const IncomingRequest& request, const Catalog& catalog, ServiceState& state, std::mutex& stateLock,
           const ServiceKeys& keys, std::string serverBase, std::int64_t nowSeconds)
    : m_request(request)
    , m_catalog(catalog)
    , m_state(state)
    , m_stateLock(stateLock, std::defer_lock)
    , m_keys(keys)
    , m_serverBase(std::move(serverBase))
    , m_now(nowSeconds) {}

ServiceState& Call::state() {
    // std::mutex is not recursive, so a repeated call must skip locking; the unique_lock member
    // releases it on destruction.
    if (!m_stateLock.owns_lock())
        m_stateLock.lock();
    return m_state;
}

bool Call::has(std::string_view name) const {
    return m_request.form.has(name) || m_request.query.has(name);
}

std::string Call::value(std::string_view name) const {
    // A form field wins even when its value is empty.
    if (const std::string* found = m_request.form.find(name))
        return *found;
    return m_request.query.value(name);
}

int Call::intValue(std::string_view name, int fallback) const {
    if (!has(name))
        return fallback;
    std::string text = value(name);
    if (text.empty())
        return fallback;
    return core::text::intValue(text);
}

std::int64_t Call::today() const {
    return DayText::dayOf(m_now);
}

std::string Call::serverText(std::string_view text) const {
    return core::text::replaceAll(text, "{server}", m_serverBase);
}

Json Call::withServer(const Json& value) const {
    if (value.is_string())
        return serverText(value.get<std::string>());
    if (value.is_structured()) {
        // Recurses on a copy, leaving the caller's value untouched; object keys are not rewritten.
        Json copy = value;
        for (auto it = copy.begin(); it != copy.end(); ++it)
            *it = withServer(*it);
        return copy;
    }
    return value;
}

User* Call::member(std::string_view idField, std::string_view keyField) {
    User* user = state().userById(value(idField));
    // Without the empty-key test, a member who has no login key would match an empty parameter.
    if (user == nullptr || user->loginKey.empty() || user->loginKey != value(keyField))
        return nullptr;
    return user;
}

} // namespace booking
