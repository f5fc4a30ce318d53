#pragma once

#include "connect/HROSDKJSONBase.h"
#include "connect/HROSDKJSONParser.h"
#include "connect/HROSDKJSONProxy.h"
#include "connect/HROSDKJSONWriter.h"

#include "core/Error.h"
#include "core/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace lirvo {

// The connect layer's parser and writer in one object. It owns one of each
// (maxDepth 512 on both); humanReadable and sortKeys are the writer's.
//
// On failure it puts a copy of the inner parser's or writer's trace in place
// of its own and, when given an error out-parameter, stores the trace's last
// error there; a success leaves its own trace as it was.
class HROSDKJSON final : public HROSDKJSONBase {
public:
    HROSDKJSON() = default;

    // Reads the parser's limit; sets both the parser's and the writer's.
    std::uint32_t maxDepth() const override { return m_parser.maxDepth(); }
    void setMaxDepth(std::uint32_t maxDepth) override;

    bool humanReadable() const { return m_writer.humanReadable(); }
    void setHumanReadable(bool on) { m_writer.setHumanReadable(on); }
    bool sortKeys() const { return m_writer.sortKeys(); }
    void setSortKeys(bool on) { m_writer.setSortKeys(on); }

    // Parsing: `error` may be null. The scalar form reads any value at the
    // top, the others only a dictionary or an array.
    std::optional<core::Value> objectWithString(std::optional<std::string_view> text);
    std::optional<core::Value> objectWithString(std::optional<std::string_view> text, core::Error* error);
    std::optional<core::Value> fragmentWithString(std::optional<std::string_view> text, core::Error* error);
    std::optional<core::Value> objectWithString(std::optional<std::string_view> text, bool allowScalar,
                                                core::Error* error);

    // Writing: `error` may be null. The scalar form writes any value, the
    // others only a dictionary, an array or a proxy standing for one.
    std::optional<std::string> stringWithObject(const core::Value& value);
    std::optional<std::string> stringWithObject(const core::Value& value, core::Error* error);
    std::optional<std::string> stringWithFragment(const core::Value& value, core::Error* error);
    std::optional<std::string> stringWithObject(const core::Value& value, bool allowScalar,
                                                core::Error* error);
    std::optional<std::string> stringWithObject(const HROSDKJSONProxy& proxy, core::Error* error = nullptr);

protected:
    JsonBase& codec() override { return m_trace; }
    const JsonBase& codec() const override { return m_trace; }

private:
    // The trace of this object itself, apart from the inner two.
    class OwnTrace final : public JsonBase {
    public:
        OwnTrace()
            : JsonBase(kErrorDomain) {}
    };

    // Takes over the trace of the inner object that failed.
    template <typename Result> Result failed(const HROSDKJSONBase& inner, core::Error* error);

    HROSDKJSONParser m_parser;
    HROSDKJSONWriter m_writer;
    OwnTrace m_trace;
};

} // namespace lirvo
