/*
 * Keeps the error trail as a list whose newest entry embeds the one before it, tells the observers
 * around each change, and counts nesting for the recursive codecs.
 */
#include "foundation/json/JsonBase.h"

namespace lirvo {

void JsonBase::addErrorWithCode(std::int64_t code, std::string description) {
    if (onErrorTraceWillChange)
        onErrorTraceWillChange();
    if (!m_errorTrace)
        m_errorTrace.emplace();
    core::Value userInfo = core::Value::dictionary();
    userInfo.set("NSLocalizedDescription", description);
    // Must run before push_back, while back() is still the previous error; its user info goes in
    // whole, so a third error holds the second, which holds the first.
    if (!m_errorTrace->empty())
        userInfo.set("NSUnderlyingError", valueFromError(m_errorTrace->back()));
    m_errorTrace->push_back(core::Error{m_errorDomain, code, std::move(description), std::move(userInfo)});
    if (onErrorTraceDidChange)
        onErrorTraceDidChange();
}

void JsonBase::clearErrorTrace() {
    // Without a trail the observers hear nothing.
    if (!m_errorTrace)
        return;
    if (onErrorTraceWillChange)
        onErrorTraceWillChange();
    m_errorTrace.reset();
    if (onErrorTraceDidChange)
        onErrorTraceDidChange();
}

void JsonBase::replaceErrorTrace(std::optional<std::vector<core::Error>> trace) {
    if (onErrorTraceWillChange)
        onErrorTraceWillChange();
    m_errorTrace = std::move(trace);
    if (onErrorTraceDidChange)
        onErrorTraceDidChange();
}

core::Value JsonBase::valueFromError(const core::Error& error) {
    return core::Value::dictionary({
        {"domain", error.domain},
        {"code", static_cast<long long>(error.code)},
        {"userInfo", error.userInfo},
    });
}

bool JsonBase::enterNesting() {
    // A refused level stays counted until resetDepth. With maxDepth 512, level 512 enters and 513
    // is refused.
    ++m_depth;
    if ((m_maxDepth != 0 && m_depth > m_maxDepth) || m_depth > kNestingCeiling) {
        addErrorWithCode(kDepth, "Nested too deep");
        return false;
    }
    return true;
}

} // namespace lirvo
