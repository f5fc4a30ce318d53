/*
 * Joins a parser and a writer behind one set of calls, each pair of overloads ending in one
 * function that picks the strict or the any-value form. A result goes straight back to the caller.
 * A failure goes through failed, which copies the inner trace into this object's own, so
 * errorTrace() here answers for whichever side failed last.
 */
#include "connect/HROSDKJSON.h"

namespace lirvo {

// maxDepth() reads only the parser, so both limits must change together or the writer's would
// differ unseen.
void HROSDKJSON::setMaxDepth(std::uint32_t maxDepth) {
    m_parser.setMaxDepth(maxDepth);
    m_writer.setMaxDepth(maxDepth);
}

template <typename Result> Result HROSDKJSON::failed(const HROSDKJSONBase& inner, core::Error* error) {
    // The copy comes first because errorTrace() below reads this object's own trace, not the inner
    // one.
    m_trace.replaceErrorTrace(inner.errorTrace());
    // The trace runs innermost first, so with two errors the caller gets the second, outer one.
    // With no trace, or an empty one, the caller's error is left untouched.
    if (error && errorTrace() && !errorTrace()->empty())
        *error = errorTrace()->back();
    return std::nullopt;
}

std::optional<core::Value> HROSDKJSON::objectWithString(std::optional<std::string_view> text) {
    return objectWithString(text, false, nullptr);
}

std::optional<core::Value> HROSDKJSON::objectWithString(std::optional<std::string_view> text,
                                                        core::Error* error) {
    return objectWithString(text, false, error);
}

std::optional<core::Value> HROSDKJSON::fragmentWithString(std::optional<std::string_view> text,
                                                          core::Error* error) {
    return objectWithString(text, true, error);
}

std::optional<core::Value> HROSDKJSON::objectWithString(std::optional<std::string_view> text,
                                                        bool allowScalar, core::Error* error) {
    auto value = allowScalar ? m_parser.fragmentWithString(text) : m_parser.objectWithString(text);
    // Tests whether there is a result, not what it holds: the text "null" read with allowScalar
    // gives a filled optional holding the null value, which counts as success.
    if (value)
        return value;
    return failed<std::optional<core::Value>>(m_parser, error);
}

std::optional<std::string> HROSDKJSON::stringWithObject(const core::Value& value) {
    return stringWithObject(value, false, nullptr);
}

std::optional<std::string> HROSDKJSON::stringWithObject(const core::Value& value, core::Error* error) {
    return stringWithObject(value, false, error);
}

std::optional<std::string> HROSDKJSON::stringWithFragment(const core::Value& value, core::Error* error) {
    return stringWithObject(value, true, error);
}

std::optional<std::string> HROSDKJSON::stringWithObject(const core::Value& value, bool allowScalar,
                                                        core::Error* error) {
    auto json = allowScalar ? m_writer.stringWithFragment(value) : m_writer.stringWithObject(value);
    if (json)
        return json;
    return failed<std::optional<std::string>>(m_writer, error);
}

// The writer replaces its trace when a proxy cannot be written, so the error given here is the
// general code 4 and not the cause deeper down.
std::optional<std::string> HROSDKJSON::stringWithObject(const HROSDKJSONProxy& proxy, core::Error* error) {
    if (auto json = m_writer.stringWithObject(proxy))
        return json;
    return failed<std::optional<std::string>>(m_writer, error);
}

} // namespace lirvo
