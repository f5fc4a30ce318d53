#pragma once

// What the request engine's files share: the session-store entry names, the
// class-wide defaults, and small helpers for errors, URLs and header dictionaries.
// Only the engine's own sources include this.

#include "core/Text.h"
#include "foundation/deliveryrecord/DeliveryRecord.h"
#include "foundation/http/CacheDelegate.h"
#include "foundation/http/HTTPRequest.h"
#include "foundation/http/HTTPRequestError.h"
#include "net/HttpAuthentication.h"
#include "net/StreamError.h"

#include <atomic>
#include <cerrno>
#include <cxxabi.h>
#include <mutex>
#include <typeinfo>

namespace lirvo::httprequest_internal {

using O = HTTPRequestOptions;

using Auth = net::HttpAuthentication;

constexpr const char* kEntryAuthentication = "Authentication";
constexpr const char* kEntryCredentials = "Credentials";
constexpr const char* kEntryURL = "URL";
constexpr const char* kEntryScheme = "AuthenticationScheme";
constexpr const char* kEntryRealm = "AuthenticationRealm";
constexpr const char* kEntryHost = "Host";
constexpr const char* kEntryPort = "Port";

inline core::Value credentialsDictionary(const std::string& user, const std::string& password,
                                         const std::optional<std::string>& domain) {
    core::Value credentials = core::Value::dictionary();
    if (!user.empty())
        credentials.set(Auth::kCredentialsUsername, user);
    if (!password.empty())
        credentials.set(Auth::kCredentialsPassword, password);
    if (domain)
        credentials.set(Auth::kCredentialsAccountDomain, *domain);
    return credentials;
}

inline bool isComplete(const core::Value& credentials) {
    return credentials[Auth::kCredentialsUsername].isString() &&
           credentials[Auth::kCredentialsPassword].isString();
}

// "DOMAIN\user" gives its two halves; anything else nothing.
inline std::optional<std::pair<std::string, std::string>> splitDomainUser(const std::string& user) {
    std::size_t slash = user.find('\\');
    if (slash == std::string::npos || user.find('\\', slash + 1) != std::string::npos)
        return std::nullopt;
    return std::make_pair(user.substr(0, slash), user.substr(slash + 1));
}

constexpr const char* kBodyFilePrefix = "HTTPRequestBody-";

// ---- class-wide state ----

inline std::atomic<double>& defaultTimeOut() {
    static std::atomic<double> seconds{HTTPRequest::kDefaultTimeOutSeconds};
    return seconds;
}

struct DefaultCacheSlot {
    std::mutex lock;
    std::shared_ptr<CacheDelegate> cache;
};

inline DefaultCacheSlot& defaultCacheSlot() {
    static DefaultCacheSlot& slot = *new DefaultCacheSlot();
    return slot;
}

// ---- small helpers ----

inline core::Error makeError(std::int64_t code, const std::string& description) {
    return HTTPRequestError::make(code, description);
}

// `error` with what `stream` (the request's, read before it closes) knows
// of the delivery recorded on it, for RequestDelivery alone to read; none
// known without a stream.
inline core::Error withDeliveryOf(const net::HttpReadStream* stream, core::Error error) {
    return DeliveryRecord::recordedOn(std::move(error), stream && stream->requestSentWhole(),
                                      stream && stream->responseStarted());
}

inline std::string demangledName(const std::type_info& type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string result = status == 0 && name ? name : type.name();
    std::free(name);
    return result;
}

// The error a failure in preparing the request becomes: the exception's name
// as the description, its text as the reason.
inline core::Error exceptionError(const std::exception& exception) {
    core::Error error = makeError(HTTPRequestError::kUnhandledException, demangledName(typeid(exception)));
    error.userInfo.set("NSLocalizedFailureReason", std::string(exception.what()));
    core::Error underlying =
        makeError(HTTPRequestError::kUnhandledException, demangledName(typeid(exception)));
    return net::StreamError::withUnderlying(error, underlying);
}

inline core::Error fileAttributesError(const std::string& path, int errnoValue) {
    return HTTPRequestError::make(HTTPRequestError::kFileManagement,
                                  "Failed to get attributes for file at path '" + path + "'",
                                  net::StreamError::posix(errnoValue, path));
}

inline bool isHttpScheme(const std::string& scheme) {
    std::string lowered = core::text::toLowerAscii(scheme);
    return lowered == "http" || lowered == "https";
}

inline int defaultPortFor(const core::Url& url) {
    return core::text::toLowerAscii(url.scheme()) == "https" ? 443 : 80;
}

// Credentials go only back to the server they were meant for.
inline bool sameOrigin(const core::Url& a, const core::Url& b) {
    return core::text::equalsIgnoringCase(a.scheme(), b.scheme()) &&
           core::text::equalsIgnoringCase(a.host(), b.host()) &&
           a.port().value_or(defaultPortFor(a)) == b.port().value_or(defaultPortFor(b));
}

inline std::optional<std::string> headerValue(const core::Value& headers, std::string_view name) {
    const core::Value& value = headers[name];
    if (!value.isString())
        return std::nullopt;
    return value.asString();
}

inline bool dictionaryHasKeyIgnoringCase(const core::Value& dictionary, std::string_view name) {
    if (!dictionary.isDictionary())
        return false;
    for (const auto& member : dictionary.members()) {
        if (core::text::equalsIgnoringCase(member.key, name))
            return true;
    }
    return false;
}

inline void removeKeyIgnoringCase(core::Value& dictionary, std::string_view name) {
    if (!dictionary.isDictionary())
        return;
    for (const std::string& key : dictionary.keys()) {
        if (core::text::equalsIgnoringCase(key, name))
            dictionary.remove(key);
    }
}

// Bytes read per stream event: more for a longer announced body.
inline std::size_t chunkSizeFor(std::uint64_t contentLength) {
    if (contentLength > HTTPRequest::kLargeChunkBytes)
        return HTTPRequest::kLargeChunkBytes;
    if (contentLength > HTTPRequest::kMediumChunkBytes)
        return HTTPRequest::kMediumChunkBytes;
    return HTTPRequest::kSmallChunkBytes;
}

} // namespace lirvo::httprequest_internal
