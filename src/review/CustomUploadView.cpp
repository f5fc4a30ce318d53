/*
 * Scales one stay photo, posts it and paints how the post goes. reloadStart builds the multipart
 * post from the request record and starts it; requestStarted and setProgress then move the tile
 * along. requestFinished and requestFailed both reduce the request to a ChangeOutcome and hand it
 * to ended, which writes the shared photo record, repaints through refreshUI and tells the screen.
 * The two records have separate jobs: m_requestDic supplies what is sent, so setRequestDic must
 * come before reloadStart, while m_dic holds the picture, caption and status shown.
 */
#include "review/CustomUploadView.h"

#include "core/DateFormat.h"
#include "foundation/encoding/UrlEncoding.h"
#include "foundation/http/FormDataRequest.h"
#include "imaging/BitmapScaler.h"
#include "service/Constants.h"
#include "service/MyLirvoObject.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/ImageRepresentation.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <cmath>
#include <cstdio>

namespace lirvo {

namespace {

constexpr double kBarThickness = 5; // points

// The service's refusal texts, in the order of their statuses from 4.
constexpr const char* kRefusals[] = {
    "图片大小超过服务器限制!", "图片太大!",       "对不起，这里您只能上传图片文件！",
    "压缩原图片失败!",         "该图片已经存在!", "发送到图片服务器过程中出现问题，请联系客服人员!",
};

// Drops space characters only, so "iPhone 6" becomes "iPhone6"; tabs and other white space stay.
std::string withoutBlanks(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c != ' ')
            out += c;
    }
    return out;
}

} // namespace

// Index 3 gives the tile tag 1003 and its button tag 2003, so the two never share a tag within one
// tile. The constructor painted the marks before the record was set here, so a record that already
// has a status shows its mark at the next refreshUI.
std::shared_ptr<CustomUploadView> CustomUploadView::initWithFrame(const ui::Rect& frame,
                                                                  std::shared_ptr<PhotoRecord> dic,
                                                                  std::weak_ptr<const void> target,
                                                                  std::string actionName,
                                                                  ui::Control::Action action, int index) {
    auto tile = std::make_shared<CustomUploadView>(frame);
    tile->m_dic = std::move(dic);
    tile->setTag(kTagBase + index);
    tile->m_photoButton->setTag(kButtonTagBase + index);
    if (tile->m_dic) {
        tile->m_photoButton->setImage(tile->m_dic->image, ui::controlState::kNormal);
        tile->m_photoButton->setImage(tile->m_dic->image, ui::controlState::kHighlighted);
        tile->m_caption->setText(tile->m_dic->title);
    }
    tile->m_photoButton->addTarget(std::move(target), std::move(actionName), std::move(action),
                                   ui::controlEvent::kTouchUpInside);
    return tile;
}

// The 81-point photo at offset 2 leaves a 2-point white border in the 85-point tile. Subviews
// added later lie on top, so the marks must follow the photo and caption.
CustomUploadView::CustomUploadView(const ui::Rect& frame) {
    setFrame(frame);
    setBackgroundColor(ui::Color::whiteColor());
    m_photoButton = ui::Button::buttonWithType(ui::ButtonType::Custom);
    m_photoButton->setFrame({2, 2, kPhotoSide, kPhotoSide});
    addSubview(m_photoButton);
    // The caption covers the bottom strip of the photo: 63 + 20 = 83, the same lower edge as 2 +
    // 81.
    m_caption = std::make_shared<ui::Label>(ui::Rect{2, 63, kPhotoSide, 20});
    m_caption->setBackgroundColor(ui::Color::blackColor());
    m_caption->setTextAlignment(ui::TextAlignment::Center);
    m_caption->setTextColor(ui::Color::whiteColor());
    m_caption->setFont(ui::Font::systemFontOfSize(12));
    m_caption->setAlpha(0.8);
    m_caption->setUserInteractionEnabled(false);
    addSubview(m_caption);
    m_progressTrack = std::make_shared<ui::View>();
    m_progressTrack->setFrame({2, 2, kPhotoSide, kBarThickness});
    m_progressTrack->setBackgroundColor(ui::Color::colorWithRGB255(95, 95, 95));
    addSubview(m_progressTrack);
    m_progressBar = std::make_shared<ui::View>();
    m_progressBar->setFrame({2, 2, 0, kBarThickness});
    m_progressBar->setBackgroundColor(ui::Color::greenColor());
    addSubview(m_progressBar);
    m_errorOverlay = std::make_shared<ui::ImageView>(ui::Image::imageNamed("uploadErr.png"));
    m_errorOverlay->setFrame({2, 2, kPhotoSide, kPhotoSide});
    addSubview(m_errorOverlay);
    m_doneBadge = std::make_shared<ui::ImageView>(ui::Image::imageNamed("uploadSucceed.png"));
    // The badge reaches 16 points above the tile and, at 71 + 32 = 103, 18 points past its right
    // edge; clipping the tile to its bounds would cut it.
    m_doneBadge->setFrame({71, -16, 32, 32});
    addSubview(m_doneBadge);
    // Taps go through the marks to the photo.
    for (ui::View* mark :
         {static_cast<ui::View*>(m_progressTrack.get()), static_cast<ui::View*>(m_progressBar.get()),
          static_cast<ui::View*>(m_errorOverlay.get()), static_cast<ui::View*>(m_doneBadge.get())})
        mark->setUserInteractionEnabled(false);
    refreshUI();
}

void CustomUploadView::detachRequest() {
    if (!m_request)
        return;
    // Both delegates must be cleared before the pointer is dropped. The tile is still alive, so
    // its weak delegates would still work and an old request could overwrite the status of a newer
    // one.
    m_request->setDelegate({});
    m_request->setUploadProgressDelegate({});
    m_request.reset();
}

// Hides all four marks first and then shows those of the current status, so nothing stays over
// from the previous one. No record counts as not sent and leaves the photo bare.
void CustomUploadView::refreshUI() {
    m_progressTrack->setHidden(true);
    m_progressBar->setHidden(true);
    m_errorOverlay->setHidden(true);
    m_doneBadge->setHidden(true);
    const int status = m_dic ? m_dic->status : PhotoRecord::kNotSent;
    if (status == PhotoRecord::kUploading) {
        m_progressTrack->setHidden(false);
        m_progressBar->setHidden(false);
    } else if (status == PhotoRecord::kUploaded) {
        // The order of the tests matters: any status that is not named here, such as a refusal,
        // kFailed or kMayBeStored, falls through to the error overlay.
        m_doneBadge->setHidden(false);
    } else if (status != PhotoRecord::kNotSent) {
        m_errorOverlay->setHidden(false);
    }
}

// Only shrinks, and keeps the proportions: 1500 x 1000 becomes 750 x 500, and 1200 x 1600 becomes
// 750 x 1000. A picture within its limit, such as 700 x 600, comes back unchanged.
ui::Size CustomUploadView::targetSize(ui::Size size) {
    const double w = size.width;
    const double h = size.height;
    if (w > h && w > 750)
        return {750, h * 750 / w};
    if (h > w && h > 1000)
        return {w * 1000 / h, 1000};
    if (w == h && w > 1000)
        return {1000, 1000};
    return size;
}

ui::ImagePtr CustomUploadView::imageWithImageSimple1(const ui::ImagePtr& image, ui::Size size) {
    if (!image)
        return nullptr;
    // A scaled side can be fractional, and a bitmap needs whole pixels: 1000 x 333 is aimed at 750
    // x 249.75 and drawn at 750 x 250.
    const int width = static_cast<int>(std::lround(size.width));
    const int height = static_cast<int>(std::lround(size.height));
    std::optional<imaging::Bitmap> pixels = ui::ImageRepresentation::bitmapOfImage(image);
    if (!pixels)
        return nullptr;
    std::optional<imaging::Bitmap> scaled = imaging::BitmapScaler::scale(*pixels, width, height);
    if (!scaled)
        return nullptr;
    return ui::Image::imageWithBitmap(std::make_shared<const imaging::Bitmap>(std::move(*scaled)));
}

// The position in kRefusals is the status offset: the third text gives kFirstRefusal + 2. The
// whole text must match, punctuation included, and inserting a text in the middle would shift the
// statuses after it.
int CustomUploadView::statusForMessage(const std::string& message) {
    int status = PhotoRecord::kFirstRefusal;
    for (const char* refusal : kRefusals) {
        if (message == refusal)
            return status;
        ++status;
    }
    return PhotoRecord::kFailed;
}

double CustomUploadView::photoTime(const std::string& dateTime) {
    if (dateTime.empty())
        return 0;
    // The date part is separated by colons, as EXIF writes it, for example "2015:06:01 08:30:00".
    std::optional<core::Date> date = core::dates::parse(dateTime, "yyyy:MM:dd HH:mm:ss");
    return date ? date->timeIntervalSince1970() : 0;
}

// An early return here starts nothing and runs neither the answer nor the failure action, so the
// caller hears nothing from it.
void CustomUploadView::reloadStart() {
    auto user = MyLirvoObject::sharedMyLirvoObject();
    if (!m_requestDic || user->userid().empty())
        return;
    const UploadRequestRecord& record = *m_requestDic;
    // The values are percent-encoded: a camera's metadata cannot add parameters.
    const std::string x = record.Longitude.empty() ? "0" : record.Longitude;
    // x carries the longitude and y the latitude; an empty one is sent as "0", so both parameters
    // always have a value.
    const std::string y = record.Latitude.empty() ? "0" : record.Latitude;
    const std::string url = Constants::apiHost() + kPath + "?x=" + encoding::URLEncodedString(x) +
                            "&y=" + encoding::URLEncodedString(y) +
                            "&devicename=" + encoding::URLEncodedString(withoutBlanks(record.Model));
    // Lets go of an earlier post first, so that only the new one reports to this tile.
    detachRequest();
    m_request = FormDataRequest::requestWithURL(std::string_view(url));
    if (!m_request)
        return;
    // Replaced by the multipart type when the body is built.
    m_request->addRequestHeader("Content-Type", "application/json;charset=utf-8");
    m_request->setShowAccurateProgress(true);
    m_request->setShouldContinueWhenAppEntersBackground(true);
    // A stored photo is never sent twice: a lost reply is the upload's failure.
    m_request->setAllowsResend(false);
    // shared_from_this needs a tile owned by a shared_ptr. The cast goes to the tile's own type
    // first, because the two delegate interfaces are separate bases of it.
    auto self = std::static_pointer_cast<CustomUploadView>(shared_from_this());
    m_request->setUploadProgressDelegate(std::static_pointer_cast<ProgressDelegate>(self));

    core::Bytes png;
    if (record.image) {
        // Only a scaled copy is encoded and sent; the picture in the request record keeps its size
        // for a later reloadStart.
        ui::ImagePtr sized = imageWithImageSimple1(record.image, targetSize(record.image->size()));
        if (std::optional<core::Bytes> encoded = ui::ImageRepresentation::PNGRepresentation(sized))
            png = std::move(*encoded);
    }
    char time[64];
    // "%f" writes six decimals, so a photo without a usable time ends its file name in
    // "__0.000000".
    std::snprintf(time, sizeof time, "%f", photoTime(record.DateTime));
    const std::string fileName = record.userid + "__" + record.sid + "__" + record.orderid + "__" + time;
    m_request->addData(std::move(png), fileName, std::string("image/png"), kFileField);
    m_request->setPostValue(core::Value(user->userid()), std::string("userid"));
    m_request->setPostValue(core::Value(record.sid), std::string("sid"));
    m_request->setPostValue(core::Value(record.orderid), std::string("orderid"));
    m_request->setPostValue(core::Value(user->key()), std::string("key"));
    m_request->setPostValue(core::Value(Constants::kDefaultOs), std::string("os"));
    // The code is computed from the same user id that goes out as "userid", so the two must change
    // together.
    m_request->setPostValue(core::Value(Constants::requestCode({user->userid()})), std::string("code"));
    m_request->setPostValue(core::Value("iphone"), std::string("comefrom"));
    m_request->setTimeOutSeconds(kTimeOutSeconds);
    // The delegate is set before the start, so requestStarted and the outcome both find the tile.
    m_request->setDelegate(std::static_pointer_cast<HTTPRequestDelegate>(self));
    m_request->setRequestMethod("POST");
    m_request->startAsynchronous();
}

// Only the width changes: a progress of 0.5 gives 40.5 points, and 1 fills the 81 points of the
// track.
void CustomUploadView::setProgress(float progress) {
    ui::Rect frame = m_progressBar->frame();
    frame.size.width = static_cast<double>(progress) * kPhotoSide;
    m_progressBar->setFrame(frame);
}

void CustomUploadView::requestStarted(HTTPRequest& /*request*/) {
    if (m_dic)
        m_dic->status = PhotoRecord::kUploading;
    refreshUI();
}

void CustomUploadView::requestFinished(HTTPRequest& request) {
    // The actions run by ended may make the screen drop this tile; the extra reference keeps it
    // alive until the method returns.
    auto keep = shared_from_this();
    const ChangeOutcome outcome = ChangeOutcome::ofAnsweredRequest(request);
    // The outcome is read before this, since the tile's pointer may be what keeps the request
    // alive. With the pointer cleared before ended, an action may call reloadStart at once without
    // its new request being wiped afterwards.
    m_request.reset();
    ended(outcome);
}

void CustomUploadView::requestFailed(HTTPRequest& request) {
    auto keep = shared_from_this();
    // The upload's request is its own, not a service's: the service layer decides its outcome
    // from it all the same.
    const ChangeOutcome outcome = ChangeOutcome::ofFailedRequest(request);
    m_request.reset();
    ended(outcome);
}

// The record is written and the tile repainted before the screen is told, so its action reads the
// final status. Without a record the actions still run.
void CustomUploadView::ended(const ChangeOutcome& outcome) {
    if (m_dic) {
        switch (outcome.kind) {
        case ChangeOutcome::Kind::kDone:
            m_dic->status = PhotoRecord::kUploaded;
            break;
        case ChangeOutcome::Kind::kRefused:
        case ChangeOutcome::Kind::kNotSent:
            // The service's known words have their own status, kept for the
            // screen; a refusal in other words, without words or of another
            // "isok" is a failure, and so is a request that was not sent.
            m_dic->status = PhotoRecord::kFailed;
            // With "isok" 0 and the text "图片太大!" the status becomes kFirstRefusal + 1. Unknown
            // words keep kFailed, but the message is stored for the screen either way.
            if (outcome.refused() && outcome.isok() == 0 && !outcome.message.empty()) {
                m_dic->status = statusForMessage(outcome.message);
                m_dic->ErrString = outcome.message;
            }
            break;
        case ChangeOutcome::Kind::kUnknown:
            // The service may have stored it: never sent again unasked.
            m_dic->status = PhotoRecord::kMayBeStored;
            m_dic->ErrString = kOutcomes.textFor(outcome);
            break;
        }
    }
    refreshUI();
    // A refusal is an answer too, so the screen must read the record's status to tell it from a
    // success. Not sent and unknown go to the failure action.
    if (outcome.done() || outcome.refused())
        answered();
    else
        failed();
}

void CustomUploadView::answered() {
    // The action is tested as well as its target, because calling an empty std::function throws.
    if (m_id3.lock() && m_sel3)
        m_sel3();
}

void CustomUploadView::failed() {
    if (m_id4.lock() && m_sel4)
        m_sel4();
}

} // namespace lirvo
