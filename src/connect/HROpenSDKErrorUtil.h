#pragma once

#include "connect/APIResponse.h"
#include "core/Error.h"
#include "core/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace lirvo {

// The Kite connect layer's error vocabulary: the SDK codes and their texts,
// server "ret" codes and URL-loading errors mapped onto SDK codes, and error
// dictionaries {"ret", "msg", "HROpenSDKErrorExtraInfoKey"} turned into
// APIResponse records.
class HROpenSDKErrorUtil final {
public:
    HROpenSDKErrorUtil() = delete;

    static constexpr const char* kExtraInfoKey = "HROpenSDKErrorExtraInfoKey";
    static constexpr int kUnknownError = 1;
    static constexpr int kUserCancelled = 2;
    static constexpr int kLoginAgain = 3;
    static constexpr int kNoPermission = 4;
    static constexpr int kNetwork = 5;
    static constexpr int kBadURL = 6;
    static constexpr int kParseError = 7;
    static constexpr int kBadParameters = 8;
    static constexpr int kTimedOut = 9;
    static constexpr int kSecurity = 10;
    static constexpr int kFileError = 11;
    static constexpr int kServerError = 12;
    static constexpr int kPageError = 13;
    static constexpr int kPictureTooLarge = 65536;

    // The code's text; none for a code outside the table (-1 included).
    static std::optional<std::string> openSDKErrorMsgForErrorCode(std::int64_t code);
    // {"ret": code, "msg": text, extra info when given}; an unknown code
    // becomes 1 "未知错误".
    static core::Value openSDKErrorWithCode(std::int64_t code, const core::Value& extraInfo = {});
    static core::Value openSDKErrorWithCommonServerCode(std::int64_t serverCode,
                                                        const core::Value& extraInfo = {});
    // A server "ret" as an SDK code.
    static int sdkCodeForServerCode(std::int64_t serverCode);
    // A URL-loading error code as an SDK code.
    static int filterURLErrorCode(std::int64_t code);
    // The URL-loading domain's code through filterURLErrorCode, any other
    // domain 1; the error's user info as extra information.
    static core::Value openSDKErrorFromOSError(const core::Error& error);
    // A record from an error dictionary; none for anything but a dictionary.
    static std::shared_ptr<APIResponse> apiResponse(const core::Value& errorDictionary);
    static std::shared_ptr<APIResponse> apiResponseFromErrorCode(std::int64_t code);
    // Copies a numeric "ret" of the reply into detailRetCode and its text
    // into errorMsg (through the server-code mapping).
    static void apiResponseConvert(APIResponse& response);
};

} // namespace lirvo
