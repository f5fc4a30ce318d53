#pragma once

#include "core/Error.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lirvo {

// What the parser and the writer share: the error trail of the run in
// progress and the nesting limit.
//
// Each error in the trail carries the message under "NSLocalizedDescription"
// in its user info and, from the second error of a run on, the error that was
// last before it under "NSUnderlyingError" (as a dictionary with "domain",
// "code" and "userInfo"), so the trail is also a chain from the outermost
// error back to the first.
class JsonBase {
public:
    // The error domain of the client's own JSON library.
    static constexpr const char* kErrorDomain = "LirvoJSONErrorDomain";
    static constexpr std::uint32_t kDefaultMaxDepth = 512; // nesting levels
    // Nesting is refused past this many levels even when maxDepth is 0 (no
    // limit): parsing, writing and freeing a tree are all recursive, and a
    // deeper tree would run them off the end of the thread's stack.
    static constexpr std::uint32_t kNestingCeiling = 2048; // nesting levels

    enum Code : std::int64_t {
        kUnsupported = 1,      // a value the writer cannot write
        kBadNumber = 2,        // malformed number
        kParse = 3,            // parse error
        kFragment = 4,         // top level is not an object or array
        kControlCharacter = 5, // raw control character in a string
        kUnicode = 6,          // bad \u escape
        kDepth = 7,            // nesting limit exceeded
        kEscape = 8,           // unknown escape
        kTrailingComma = 9,    // trailing comma
        kTrailingGarbage = 10, // text after the value
        kEndOfInput = 11,      // input ends too early
        kNoInput = 12,         // no input
    };

    virtual ~JsonBase() = default;

    // The errors of the last run, innermost first; empty (nullopt) until the
    // first error of a run.
    const std::optional<std::vector<core::Error>>& errorTrace() const { return m_errorTrace; }
    // Appends an error, starting the trail when there is none and chaining
    // the previous last error as the underlying one.
    void addErrorWithCode(std::int64_t code, std::string description);
    // Drops the trail (it becomes nullopt).
    void clearErrorTrace();
    // Puts a copy of another run's trail in place of this one, as one change
    // (a codec that works through inner codecs hands on their trail).
    void replaceErrorTrace(std::optional<std::vector<core::Error>> trace);

    // 0 means no configured limit (the nesting ceiling still holds).
    std::uint32_t maxDepth() const { return m_maxDepth; }
    void setMaxDepth(std::uint32_t maxDepth) { m_maxDepth = maxDepth; }
    // Nesting counter of the run in progress.
    std::uint32_t depth() const { return m_depth; }

    const std::string& errorDomain() const { return m_errorDomain; }

    // Observers of the trail, told before and after each change of it.
    std::function<void()> onErrorTraceWillChange;
    std::function<void()> onErrorTraceDidChange;

    // The dictionary form of an error used under "NSUnderlyingError".
    static core::Value valueFromError(const core::Error& error);

protected:
    explicit JsonBase(std::string errorDomain)
        : m_errorDomain(std::move(errorDomain)) {}

    // Enters one level of nesting; false (with "Nested too deep" in the
    // trail) when that passes maxDepth or the ceiling.
    bool enterNesting();
    void leaveNesting() { --m_depth; }
    void resetDepth() { m_depth = 0; }

private:
    std::string m_errorDomain;
    std::optional<std::vector<core::Error>> m_errorTrace;
    std::uint32_t m_depth{0};
    std::uint32_t m_maxDepth{kDefaultMaxDepth};
};

} // namespace lirvo
