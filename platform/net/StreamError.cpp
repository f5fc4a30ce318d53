/*
 * Builds, classifies and packs the errors of network streams. Domain and code alone carry the
 * kind: make writes pairs that kindOf reads back, and isRetryable rests on kindOf, so a change to
 * one side must be matched in the other. toValue and fromValue turn an error into a dictionary and
 * back, which lets withUnderlying store one error inside another's userInfo.
 */
#include "net/StreamError.h"

#include <cstring>

namespace net {

core::Error StreamError::make(StreamErrorKind kind, std::string message, std::int64_t code) {
    core::Error error;
    // The first three kinds have fixed codes and ignore `code`; only the last two make use of it.
    switch (kind) {
    case StreamErrorKind::SocketNotConnected:
        error.domain = kPosixDomain;
        error.code = kSocketNotConnectedCode;
        break;
    case StreamErrorKind::BrokenPipe:
        error.domain = kPosixDomain;
        error.code = kBrokenPipeCode;
        break;
    case StreamErrorKind::ConnectionLost:
        error.domain = kNetworkDomain;
        error.code = kConnectionLostCode;
        break;
    case StreamErrorKind::Tls:
        error.domain = kOSStatusDomain;
        // -9814 is kept, while the default 0 or another value out of range becomes -9800. kindOf
        // tests the same range, so it would not recognise a code outside it as Tls.
        error.code = (code >= kTlsFirstCode && code <= kTlsLastCode) ? code : kTlsProtocolCode;
        break;
    case StreamErrorKind::ConnectionFailure:
        error.domain = kNetworkDomain;
        // 0 stands for "no code given". Passing -1005 here gives an error that kindOf reads as
        // ConnectionLost.
        error.code = code != 0 ? code : kCannotConnectToHostCode;
        break;
    }
    error.message = std::move(message);
    // Reads error.message, since the parameter has just been moved from.
    error.userInfo = core::Value::dictionary({{kDescriptionKey, error.message}});
    return error;
}

core::Error StreamError::posix(int errnoValue, const std::string& context) {
    core::Error error;
    error.domain = kPosixDomain;
    // The value goes in unchanged, so kindOf judges it by the same numbers as make's errors: 32
    // reads back as BrokenPipe.
    error.code = errnoValue;
    error.message = context + ": " + std::strerror(errnoValue);
    error.userInfo = core::Value::dictionary({{kDescriptionKey, error.message}});
    return error;
}

StreamErrorKind StreamError::kindOf(const core::Error& error) {
    if (error.domain == kPosixDomain && error.code == kSocketNotConnectedCode)
        return StreamErrorKind::SocketNotConnected;
    if (error.domain == kPosixDomain && error.code == kBrokenPipeCode)
        return StreamErrorKind::BrokenPipe;
    if (error.domain == kNetworkDomain && error.code == kConnectionLostCode)
        return StreamErrorKind::ConnectionLost;
    if (error.domain == kOSStatusDomain && error.code >= kTlsFirstCode && error.code <= kTlsLastCode)
        return StreamErrorKind::Tls;
    // Whatever matched no pair above lands here, foreign domains included, and so is not
    // retryable.
    return StreamErrorKind::ConnectionFailure;
}

bool StreamError::isRetryable(const core::Error& error) {
    StreamErrorKind kind = kindOf(error);
    return kind == StreamErrorKind::SocketNotConnected || kind == StreamErrorKind::BrokenPipe ||
           kind == StreamErrorKind::ConnectionLost;
}

core::Value StreamError::toValue(const core::Error& error) {
    core::Value value = core::Value::dictionary();
    value.set("domain", error.domain);
    value.set("code", static_cast<long long>(error.code));
    value.set("message", error.message);
    if (!error.userInfo.isNull())
        value.set("userInfo", error.userInfo);
    return value;
}

core::Error StreamError::fromValue(const core::Value& value) {
    core::Error error;
    error.domain = value["domain"].asString();
    error.code = value["code"].asInteger();
    error.message = value["message"].asString();
    error.userInfo = value["userInfo"];
    return error;
}

core::Error StreamError::withUnderlying(core::Error error, const core::Error& underlying) {
    // A new dictionary gets the message as its description, so attaching an error does not lose
    // the text for callers that read userInfo.
    if (!error.userInfo.isDictionary()) {
        core::Value info = core::Value::dictionary();
        if (!error.message.empty())
            info.set(kDescriptionKey, error.message);
        error.userInfo = info;
    } else {
        // userInfo is shared by copies; never change the caller's dictionary.
        error.userInfo = error.userInfo.mutableCopy();
    }
    error.userInfo.set(kUnderlyingErrorKey, toValue(underlying));
    return error;
}

bool StreamError::hasUnderlying(const core::Error& error) {
    // toValue produces a dictionary, so this test tells an attached error from an absent one. Ask
    // it before underlying, which gives no sign that nothing was attached.
    return error.userInfo[kUnderlyingErrorKey].isDictionary();
}

core::Error StreamError::underlying(const core::Error& error) {
    return fromValue(error.userInfo[kUnderlyingErrorKey]);
}

} // namespace net
