#pragma once

#include "foundation/json/JsonBase.h"

#include "core/Error.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lirvo {

// What the connect layer's JSON parser, writer and the two together share:
// the error trace, the nesting limit and the nesting counter. The work itself
// is done by the client's JSON library (JsonParser, JsonWriter) under this
// layer's error domain; these classes only give it the layer's names.
//
// Choices of the library that hold here too:
// - values need no comma between them inside a container ("[1 2]" is [1,2]);
// - text that is not UTF-8 is refused with code 3 (parser) or 1 (writer),
//   "Invalid UTF-8 in string";
// - a maxDepth of 0 lifts the limit only up to JsonBase::kNestingCeiling
//   (2048 levels): parsing, writing and freeing a tree are recursive, and
//   deeper input would run them off the end of the stack.
//
// Each error has the layer's domain, the code, the text as its description
// and, from the second error of a run on, the error before it under
// "NSUnderlyingError". A new top-level parse or write clears the trace.
class HROSDKJSONBase {
public:
    static constexpr const char* kErrorDomain = "org.kelmarund.JSON.ErrorDomain";
    static constexpr std::uint32_t kDefaultMaxDepth = JsonBase::kDefaultMaxDepth; // nesting levels

    virtual ~HROSDKJSONBase() = default;
    HROSDKJSONBase(const HROSDKJSONBase&) = delete;
    HROSDKJSONBase& operator=(const HROSDKJSONBase&) = delete;

    // The errors of the last failed run, innermost first; nullopt until then.
    const std::optional<std::vector<core::Error>>& errorTrace() const { return codec().errorTrace(); }
    void addErrorWithCode(std::int64_t code, std::string description) {
        codec().addErrorWithCode(code, std::move(description));
    }
    void clearErrorTrace() { codec().clearErrorTrace(); }

    // 512 at first; 0 means no configured limit.
    virtual std::uint32_t maxDepth() const { return codec().maxDepth(); }
    virtual void setMaxDepth(std::uint32_t maxDepth) { codec().setMaxDepth(maxDepth); }
    // Nesting counter of the run in progress.
    std::uint32_t depth() const { return codec().depth(); }

    // Observers of the trace, told before and after each change of it.
    std::function<void()>& onErrorTraceWillChange() { return codec().onErrorTraceWillChange; }
    std::function<void()>& onErrorTraceDidChange() { return codec().onErrorTraceDidChange; }

protected:
    HROSDKJSONBase() = default;

    // The library object that holds this object's trace and limit; owned by
    // the subclass, which outlives every call made through it.
    virtual JsonBase& codec() = 0;
    virtual const JsonBase& codec() const = 0;
};

} // namespace lirvo
