#include "connect/HROSDKJSONWriter.h"

namespace lirvo {

std::optional<std::string> HROSDKJSONWriter::stringWithObject(const core::Value& value) {
    // A container goes the fragment way so that its failure keeps the trace
    // it made, with no "Not valid type for JSON" on top.
    if (value.isDictionary() || value.isArray())
        return m_writer.stringWithFragment(value);
    return m_writer.stringWithObject(value);
}

std::optional<std::string> HROSDKJSONWriter::stringWithObject(const HROSDKJSONProxy& proxy) {
    if (auto json = stringWithObject(proxy.proxyForJson()))
        return json;
    clearErrorTrace();
    addErrorWithCode(JsonBase::kFragment, "Not valid type for JSON");
    return std::nullopt;
}

} // namespace lirvo
