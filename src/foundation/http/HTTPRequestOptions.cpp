/*
 * Carries the settings of one request over to another, either a HEAD request made on its behalf or
 * a copy of it. Each of the two lists names its fields as member pointers, and one template
 * assigns them in turn from the source to the target. A setting that is not in the list keeps the
 * value the target already has, so a new option is carried over once it is added to a list. Both
 * functions work on plain values and take no lock themselves.
 */
#include "foundation/http/HTTPRequestOptions.h"

namespace lirvo {

namespace {

// A value carried over: dictionaries and arrays are shared references, so
// the new request gets a copy of its own.
template <class T> T carried(const T& value) {
    // An ordinary copy is enough for strings, numbers and the cookie vector. A shared_ptr such as
    // the client identity still points at the same object afterwards.
    return value;
}

// Overload resolution prefers this non-template function for a core::Value, so requestHeaders and
// userInfo come here. A null stays null, which keeps "no header yet" apart from an empty
// dictionary.
core::Value carried(const core::Value& value) {
    return value.isNull() ? core::Value() : value.mutableCopy();
}

// The fields a list carries over, named by their place in the options.
template <auto... Fields> struct CarriedFields {
    static void copy(const HTTPRequestOptions& from, HTTPRequestOptions& to) {
        ((to.*Fields = carried(from.*Fields)), ...);
    }
};

using O = HTTPRequestOptions;

using HEADRequestFields = CarriedFields<
    &O::requestHeaders, &O::requestCookies, &O::useCookiePersistence, &O::useKeychainPersistence,
    &O::useSessionPersistence, &O::allowCompressedResponse, &O::username, &O::password, &O::domain,
    &O::proxyUsername, &O::proxyPassword, &O::proxyDomain, &O::proxyHost, &O::proxyPort, &O::proxyType,
    &O::shouldPresentAuthenticationDialog, &O::shouldPresentProxyAuthenticationDialog, &O::timeOutSeconds,
    &O::useHTTPVersionOne, &O::validatesSecureCertificate, &O::clientCertificateIdentity, &O::PACurl,
    &O::shouldPresentCredentialsBeforeChallenge, &O::numberOfTimesToRetryOnTimeout,
    &O::shouldUseRFC2616RedirectBehaviour, &O::shouldAttemptPersistentConnection,
    &O::persistentConnectionTimeoutSeconds, &O::allowsResend>;

using CopyFields =
    CarriedFields<&O::requestMethod, &O::requestHeaders, &O::requestCookies, &O::shouldStreamPostDataFromDisk,
                  &O::useCookiePersistence, &O::useKeychainPersistence, &O::useSessionPersistence,
                  &O::allowCompressedResponse, &O::downloadDestinationPath, &O::temporaryFileDownloadPath,
                  &O::username, &O::password, &O::domain, &O::proxyUsername, &O::proxyPassword,
                  &O::proxyDomain, &O::proxyHost, &O::proxyPort, &O::proxyType,
                  &O::shouldPresentAuthenticationDialog, &O::shouldPresentProxyAuthenticationDialog,
                  &O::timeOutSeconds, &O::shouldResetUploadProgress, &O::shouldResetDownloadProgress,
                  &O::showAccurateProgress, &O::defaultResponseEncoding, &O::allowResumeForFileDownloads,
                  &O::userInfo, &O::tag, &O::useHTTPVersionOne, &O::shouldRedirect,
                  &O::validatesSecureCertificate, &O::clientCertificateIdentity, &O::PACurl,
                  &O::shouldPresentCredentialsBeforeChallenge, &O::numberOfTimesToRetryOnTimeout,
                  &O::shouldUseRFC2616RedirectBehaviour, &O::shouldAttemptPersistentConnection,
                  &O::persistentConnectionTimeoutSeconds, &O::allowsResend, &O::maxResponseBytesInMemory,
                  &O::maxInflatedBytes>;

} // namespace

void HTTPRequestOptions::carryOverToHEADRequest(const HTTPRequestOptions& from, HTTPRequestOptions& to) {
    // The method is not in this list, so the target keeps the one it was given.
    HEADRequestFields::copy(from, to);
}

void HTTPRequestOptions::carryOverToCopy(const HTTPRequestOptions& from, HTTPRequestOptions& to) {
    CopyFields::copy(from, to);
}

} // namespace lirvo
