#pragma once

#include "core/Coding.h"
#include "core/KeyedUnarchiverDelegate.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lirvo {

class HeronUrlDecoder;

// Reads a Kite app-to-app record off the general pasteboard for a message
// URL: once (its type is cleared as it is read), decoding only the record
// classes. A record written with the sender's own subclasses reads as the
// nearest record class in its class chain; a chain with none reads as
// nothing. As unarchiver delegate it picks that class. Main thread.
class HeronMessageParse final : public core::KeyedUnarchiverDelegate {
public:
    static constexpr const char* kDecodeFailedLog = "exception 序列化对象的时候出错";

    // The request or response the URL names; none when the URL is no message
    // URL of this application or its record cannot be read.
    static std::shared_ptr<core::Coding> parseHeronMessage(const std::optional<std::string>& url);
    static std::shared_ptr<core::Coding> getReqFromUrl(const HeronUrlDecoder& decoder);
    static std::shared_ptr<core::Coding> getRespFromUrl(const HeronUrlDecoder& decoder);

    // The first name of the archived chain that is a record class; empty for none.
    std::string
    unarchiverCannotDecodeObjectOfClassName(core::KeyedUnarchiver& unarchiver, const std::string& className,
                                            const std::vector<std::string>& originalClasses) override;

    // Whether the URL has a scheme declared under "heronApiIdentifier", the
    // host "kHeroReqContent" and a request or response path.
    static bool isMessageURL(const HeronUrlDecoder& decoder);
};

} // namespace lirvo
