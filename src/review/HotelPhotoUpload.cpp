/*
 * Builds the hotel-photo post and interprets its end, without keeping any state. The caller sets
 * the delegates on the request from makeRequest and starts it, then passes it to outcomeOf once
 * answered, or to alertForFailure.
 */
#include "review/HotelPhotoUpload.h"

#include "foundation/encoding/UrlEncoding.h"
#include "foundation/http/FormDataRequest.h"
#include "foundation/json/Json.h"
#include "service/Constants.h"
#include "ui/AlertView.h"

namespace lirvo {

std::shared_ptr<FormDataRequest> HotelPhotoUpload::makeRequest(const std::string& uid,
                                                               const std::string& userKey,
                                                               core::Bytes imageData,
                                                               const std::string& imageName) {
    const std::string url = Constants::apiHost() + kPath + "?uid=" + encoding::URLEncodedString(uid) +
                            "&key=" + encoding::URLEncodedString(userKey);
    std::shared_ptr<FormDataRequest> request = FormDataRequest::requestWithURL(std::string_view(url));
    if (!request)
        return nullptr;
    // Replaced by the multipart type when the body is built.
    request->addRequestHeader("Content-Type", "application/json;charset=utf-8");
    request->setShowAccurateProgress(true);
    request->setShouldContinueWhenAppEntersBackground(true);
    // A stored photo is never sent twice: a lost reply is the upload's failure.
    request->setAllowsResend(false);
    // The bytes are moved into the request, so a caller that wants to send again must keep its own
    // copy.
    request->addData(std::move(imageData), encoding::URLEncodedString(imageName), std::string("image/png"),
                     kFileField);
    request->setRequestMethod("POST");
    return request;
}

HotelPhotoUpload::Outcome HotelPhotoUpload::outcomeOf(const HTTPRequest& request) {
    std::optional<std::string> body = request.responseString();
    // A reply without a body becomes an empty value and takes the same path as one without "isok".
    // So 2 is a success, -1 is ignored and 0 is a failure.
    const core::Value reply = body ? json::JSONValue(*body) : core::Value();
    const long long isok = reply["isok"].intValue();
    if (isok >= 1)
        return Outcome::Success;
    if (isok < 0)
        return Outcome::Ignored;
    return Outcome::Failure;
}

void HotelPhotoUpload::alertForFailure(const HTTPRequest& request) {
    std::optional<core::Error> error = request.error();
    // No error means no alert, so this may also be called for a request that was answered but
    // turned down.
    if (!error)
        return;
    const char* message = error->code == 1 ? "网络连接失败" : error->code == 2 ? "网络连接超时" : nullptr;
    if (message != nullptr)
        ui::AlertView::create(std::nullopt, message, {}, std::string("确定"))->show();
}

} // namespace lirvo
