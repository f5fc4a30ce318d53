#pragma once

#include "connect/HROSDKJSONBase.h"
#include "connect/HROSDKJSONProxy.h"

#include "foundation/json/JsonWriter.h"

#include "core/Value.h"

#include <optional>
#include <string>

namespace lirvo {

// Values to JSON text for the connect layer, compact and in the
// dictionaries' own key order unless told otherwise. Failures give nullopt
// and leave the errors in the trace. One run at a time.
class HROSDKJSONWriter final : public HROSDKJSONBase {
public:
    HROSDKJSONWriter() = default;

    // Line breaks, two blanks of indent per level and " : " between key and
    // value.
    bool humanReadable() const { return m_writer.humanReadable(); }
    void setHumanReadable(bool on) { m_writer.setHumanReadable(on); }
    // Keys in the strings' plain order (UTF-16 units), else the dictionary's.
    bool sortKeys() const { return m_writer.sortKeys(); }
    void setSortKeys(bool on) { m_writer.setSortKeys(on); }

    // Any value with a JSON form.
    std::optional<std::string> stringWithFragment(const core::Value& value) {
        return m_writer.stringWithFragment(value);
    }
    // What the proxy stands for, as any value.
    std::optional<std::string> stringWithFragment(const HROSDKJSONProxy& proxy) {
        return m_writer.stringWithFragment(proxy.proxyForJson());
    }
    // A dictionary or an array. A container that cannot be written leaves
    // its own errors; anything else clears the trace and records code 4
    // "Not valid type for JSON".
    std::optional<std::string> stringWithObject(const core::Value& value);
    // The dictionary or array the proxy stands for; when that cannot be
    // written, the trace holds only code 4 "Not valid type for JSON".
    std::optional<std::string> stringWithObject(const HROSDKJSONProxy& proxy);

protected:
    JsonBase& codec() override { return m_writer; }
    const JsonBase& codec() const override { return m_writer; }

private:
    JsonWriter m_writer{kErrorDomain};
};

} // namespace lirvo
