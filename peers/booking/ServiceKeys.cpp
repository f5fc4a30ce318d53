#include "booking/ServiceKeys.h"

#include "core/Settings.h"

namespace booking {

ServiceKeys ServiceKeys::fromSettings() {
    // The same settings the client signs with, so one override changes both sides.
    ServiceKeys keys;
    keys.salt = core::Settings::string("RequestCodeSalt", keys.salt);
    keys.cancelKeyPrefix = core::Settings::string("CancelKeyPrefix", keys.cancelKeyPrefix);
    keys.pictureDigestSuffix = core::Settings::string("PictureDigestSuffix", keys.pictureDigestSuffix);
    keys.accountCodeWord = core::Settings::string("AccountCodeWord", keys.accountCodeWord);
    keys.uploadListKeyPrefix = core::Settings::string("UploadListKeyPrefix", keys.uploadListKeyPrefix);
    keys.feedBackSignSuffix = core::Settings::string("FeedBackSignSuffix", keys.feedBackSignSuffix);
    return keys;
}

} // namespace booking
