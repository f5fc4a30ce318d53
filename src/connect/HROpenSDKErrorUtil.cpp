/*
 * Reduces server "ret" values and URL-loading errors to a small set of SDK codes and pairs each
 * with a Chinese text. The mapped code goes through openSDKErrorWithCode, which builds the {"ret",
 * "msg"} dictionary, and apiResponse turns such a dictionary into a record. The functions share
 * only the constant text table and keep no state between calls.
 */
#include "connect/HROpenSDKErrorUtil.h"

#include "connect/URLLoadingError.h"

#include <utility>

namespace lirvo {

namespace {

// The row for 1 must stay: openSDKErrorWithCode and apiResponse dereference its text without a
// check. A new SDK code needs a row here too, or openSDKErrorWithCode turns it into 1.
constexpr std::pair<std::int64_t, const char*> kTexts[] = {
    {-2, "不支持的接口"},      {0, "操作成功"},
    {1, "未知错误"},           {2, "用户取消"},
    {3, "请重新登录"},         {4, "应用没有操作权限"},
    {5, "网络异常或没有网络"}, {6, "URL格式或协议错误"},
    {7, "解析数据出错"},       {8, "传入参数有误"},
    {9, "连接超时"},           {10, "安全问题"},
    {11, "文件读写错误"},      {12, "服务器端错误"},
    {13, "页面错误"},          {65536, "设置头像图片过大, 需要小于(3264 * 2448)"},
};

bool between(std::int64_t code, std::int64_t low, std::int64_t high) {
    return code >= low && code <= high;
}

} // namespace

std::optional<std::string> HROpenSDKErrorUtil::openSDKErrorMsgForErrorCode(std::int64_t code) {
    for (const auto& [known, text] : kTexts) {
        if (known == code)
            return std::string(text);
    }
    return std::nullopt;
}

core::Value HROpenSDKErrorUtil::openSDKErrorWithCode(std::int64_t code, const core::Value& extraInfo) {
    std::optional<std::string> text = openSDKErrorMsgForErrorCode(code);
    // The number is replaced along with the text so that the two match: -1 has no row and comes
    // out as ret 1.
    if (!text) {
        code = kUnknownError;
        text = openSDKErrorMsgForErrorCode(code);
    }
    core::Value error = core::Value::dictionary({{"ret", static_cast<long long>(code)}, {"msg", *text}});
    if (!extraInfo.isNull())
        error.set(kExtraInfoKey, extraInfo);
    return error;
}

int HROpenSDKErrorUtil::sdkCodeForServerCode(std::int64_t serverCode) {
    switch (serverCode) {
    case 0:
        return 0;
    case 100014:
    case 100015:
    case 100023:
    case 100024:
    case 100025:
    case 100026:
    case 100027:
    case 100030:
        return kLoginAgain;
    case 100031:
        return kNoPermission;
    // Takes every value not listed, negative ones included: 100016 gives 8, while 100030 above
    // gives 3.
    default:
        return kBadParameters;
    }
}

core::Value HROpenSDKErrorUtil::openSDKErrorWithCommonServerCode(std::int64_t serverCode,
                                                                 const core::Value& extraInfo) {
    return openSDKErrorWithCode(sdkCodeForServerCode(serverCode), extraInfo);
}

int HROpenSDKErrorUtil::filterURLErrorCode(std::int64_t code) {
    switch (code) {
    case -1003:
    case -1004:
    case -1005:
    case -1006:
    case -1009:
    case -1018:
    case -1019:
    case -1020:
        return kNetwork;
    case -1000:
    case -1002:
        return kBadURL;
    case -1015:
    case -1016:
    case -1017:
        return kParseError;
    case -1001:
        return kTimedOut;
    case -1012:
    case -1013:
    case -2000:
        return kSecurity;
    case -1008:
    case -1021:
        return kFileError;
    case -1007:
    case -1010:
    case -1011:
    case -1014:
        return kServerError;
    default:
        break;
    }
    // The ranges include both ends and are tried after the single codes: -1200 gives 10, -1103
    // gives 11, and -999 matches nothing and ends as 1.
    if (between(code, -1206, -1200))
        return kSecurity;
    if (between(code, -1103, -1100) || between(code, -3007, -3000))
        return kFileError;
    return kUnknownError;
}

core::Value HROpenSDKErrorUtil::openSDKErrorFromOSError(const core::Error& error) {
    // The numbers are read only within the URL-loading domain: -1001 from another domain becomes
    // 1, not 9.
    const int code =
        error.domain == url_loading_error::kDomain ? filterURLErrorCode(error.code) : kUnknownError;
    return openSDKErrorWithCode(code, error.userInfo);
}

std::shared_ptr<APIResponse> HROpenSDKErrorUtil::apiResponse(const core::Value& errorDictionary) {
    if (!errorDictionary.isDictionary())
        return nullptr;
    auto response = APIResponse::create();
    const core::Value& ret = errorDictionary["ret"];
    // A numeric ret is kept even when the table has no row for it; anything else becomes 1 with
    // its text.
    if (ret.isNumber()) {
        response->setDetailRetCode(static_cast<std::int32_t>(ret.asInteger()));
        const core::Value& msg = errorDictionary["msg"];
        response->setErrorMsg(msg.isString() ? std::optional<std::string>(msg.asString()) : std::nullopt);
    } else {
        response->setDetailRetCode(kUnknownError);
        response->setErrorMsg(*openSDKErrorMsgForErrorCode(kUnknownError));
    }
    return response;
}

std::shared_ptr<APIResponse> HROpenSDKErrorUtil::apiResponseFromErrorCode(std::int64_t code) {
    return apiResponse(openSDKErrorWithCode(code));
}

void HROpenSDKErrorUtil::apiResponseConvert(APIResponse& response) {
    const core::Value& json = response.jsonResponse();
    if (!json.isDictionary() || !json["ret"].isNumber())
        return;
    // The server's own number does not reach detailRetCode: a ret of 100031 is stored as 4 with
    // the text for 4, and 0 stays 0.
    const core::Value error = openSDKErrorWithCommonServerCode(json["ret"].asInteger());
    response.setDetailRetCode(static_cast<std::int32_t>(error["ret"].asInteger()));
    response.setErrorMsg(error["msg"].asString());
}

} // namespace lirvo
