/*
 * Supplies service addresses, contact numbers and the digests that go with requests. Hosts,
 * numbers and the fixed words of the digests are read from the settings, each with a built-in
 * fallback. A digest is the MD5 text of the caller's values joined to one fixed word, and the
 * word's place before, after or between them is part of the result.
 */
#include "service/Constants.h"

#include "core/Settings.h"
#include "foundation/encoding/Digests.h"

namespace lirvo {

// These four addresses are put together once, so a host setting changed later reaches them only
// through a new Constants. The static host functions read the setting at each call.
Constants::Constants()
    : m_apiHostNameNew(openGatewayHost() + "/api/gateway.php")
    , m_apiTrainHost(unionApiHost() + "/index.php")
    , m_apiNewHotelImage(imageHost() + "/interface/hotelpic.php")
    , m_apiNewHotelTraffic(apiHost() + kTrafficPath) {}

std::string Constants::apiHost() {
    return core::Settings::string(kAPIHostKey, kDefaultAPIHost);
}
std::string Constants::wwwApiHost() {
    return core::Settings::string(kWWWAPIHostKey, kDefaultWWWAPIHost);
}
std::string Constants::openGatewayHost() {
    return core::Settings::string(kOpenGatewayHostKey, kDefaultOpenGatewayHost);
}
std::string Constants::unionApiHost() {
    return core::Settings::string(kUnionAPIHostKey, kDefaultUnionAPIHost);
}
std::string Constants::imageHost() {
    return core::Settings::string(kImageHostKey, kDefaultImageHost);
}
std::string Constants::bookingHotline() {
    return core::Settings::string(kBookingHotlineKey, kDefaultBookingHotline);
}
std::string Constants::mobileWebHost() {
    return core::Settings::string(kMobileWebHostKey, kDefaultMobileWebHost);
}
std::string Constants::contactTelephone() {
    return core::Settings::string(kContactTelephoneKey, kDefaultContactTelephone);
}

namespace {

// Every signed text here is non-empty (a key is always part of it), so the
// digest is always present.
std::string digestOf(const std::string& text) {
    return encoding::stringFromMD5(text).value_or(std::string());
}

std::string setting(const char* key, const char* fallback) {
    return core::Settings::string(key, fallback);
}

} // namespace

std::string Constants::requestCode(std::initializer_list<std::string_view> fields) {
    std::string text;
    // Fields are joined in the order given, with no separator, and the salt comes last: {"12",
    // "3"} digests "123" followed by the salt. Another order gives another code.
    for (std::string_view field : fields)
        text += field;
    return digestOf(text + setting(kRequestCodeSaltKey, kDefaultRequestCodeSalt));
}

std::string Constants::pictureDigest(std::string_view hotelId) {
    return digestOf(std::string(hotelId) + setting(kPictureDigestSuffixKey, kDefaultPictureDigestSuffix));
}

// The setting stands before the id here and after it in pictureDigest, so the two forms are not
// interchangeable.
std::string Constants::cancelKey(std::string_view orderId) {
    return digestOf(setting(kCancelKeyPrefixKey, kDefaultCancelKeyPrefix) + std::string(orderId));
}

std::string Constants::accountCode(std::string_view field) {
    return digestOf(setting(kAccountCodeWordKey, kDefaultAccountCodeWord) + std::string(field));
}

// The word sits between the two fields. With an empty `first` the result equals that of the
// one-argument form.
std::string Constants::accountCode(std::string_view first, std::string_view second) {
    return digestOf(std::string(first) + setting(kAccountCodeWordKey, kDefaultAccountCodeWord) +
                    std::string(second));
}

std::string Constants::uploadListKey(std::string_view userId) {
    return digestOf(setting(kUploadListKeyPrefixKey, kDefaultUploadListKeyPrefix) + std::string(userId));
}

std::string Constants::feedBackSign(std::string_view agentId) {
    return digestOf(std::string(agentId) + setting(kFeedBackSignSuffixKey, kDefaultFeedBackSignSuffix));
}

} // namespace lirvo
