#pragma once

#include "foundation/http/HTTPRequestDelegate.h"
#include "foundation/http/ProgressDelegate.h"
#include "review/PhotoRecord.h"
#include "review/UploadRequestRecord.h"
#include "service/Constants.h"
#include "shell/ChangeOutcomeTable.h"
#include "ui/Control.h"
#include "ui/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

namespace lirvo {

class FormDataRequest;

// One 85 x 85 cell of the stay-photo grid: the photo with its category
// caption; it posts the photo ("/v20/postUserImage.php", one multipart post),
// shows the progress and the outcome, writes the outcome into the photo
// record it shares with the screen and tells the screen through two
// target/action pairs: one when the request was answered, one when it failed
// (or its outcome is unknown).
//
// Make it with std::make_shared (the request holds it weakly). A tile that
// goes away, or whose request was detached, hears nothing more; the request
// itself goes on (uploads continue in the background).
class CustomUploadView final : public ui::View, public HTTPRequestDelegate, public ProgressDelegate {
public:
    static constexpr double kSide = 85;         // points
    static constexpr double kPhotoSide = 81;    // points
    static constexpr int kTagBase = 1000;       // the tile's tag: index + 1000
    static constexpr int kButtonTagBase = 2000; // the photo button's: index + 2000
    static constexpr double kTimeOutSeconds = 60;
    static constexpr const char* kPath = Constants::kPostUserImagePath;
    static constexpr const char* kFileField = "photos";
    // How an upload's outcome is told on the tile (and the record the screen
    // reads). Done: the done badge (`kUploaded`). Refused: the error overlay,
    // the status of the service's words (`kFirstRefusal` on, else `kFailed`) and its words kept
    // for the screen ("上传失败" when it gave none). Not sent: the error
    // overlay (`kFailed`); the next 发布 sends it again. Unknown: the error
    // overlay, `kMayBeStored` with this text; only 重新上传 sends
    // it again, after asking.
    static constexpr ChangeOutcomeTable kOutcomes{{
        .path = kPath,
        .done = {.then = OutcomeStep::kMarksPhoto},
        .refused = {.text = "上传失败", .replyFirst = true, .then = OutcomeStep::kMarksPhoto},
        .notSent = {.text = "上传失败", .then = OutcomeStep::kMarksPhoto},
        .unknown = {.text = "照片可能已上传，请稍后在我的相册中查看", .then = OutcomeStep::kAsksFirst},
        .askAgain = "照片可能已上传，是否再次上传？",
        .againButton = "再次上传",
    }};

    // The tile for a photo record; the photo button sends `action` (named
    // `actionName`, while `target` lives).
    static std::shared_ptr<CustomUploadView>
    initWithFrame(const ui::Rect& frame, std::shared_ptr<PhotoRecord> dic, std::weak_ptr<const void> target,
                  std::string actionName, ui::Control::Action action, int index);
    explicit CustomUploadView(const ui::Rect& frame);

    std::string className() const override { return "CustomUploadView"; }

    // ---- the photo and its request ----
    const std::shared_ptr<PhotoRecord>& dic() const { return m_dic; }
    void setDic(std::shared_ptr<PhotoRecord> dic) { m_dic = std::move(dic); }
    const std::optional<UploadRequestRecord>& requestDic() const { return m_requestDic; }
    void setRequestDic(UploadRequestRecord record) { m_requestDic = std::move(record); }
    const std::shared_ptr<FormDataRequest>& request() const { return m_request; }
    // Detaches the request in flight: nothing of it reaches this tile any
    // more; it is not cancelled.
    void detachRequest();

    // The answer target (`id3`/`sel3`) and the failure target (`id4`/`sel4`):
    // an action runs only while its target lives.
    void setId3(std::weak_ptr<const void> target) { m_id3 = std::move(target); }
    void setSel3(std::function<void()> action) { m_sel3 = std::move(action); }
    void setId4(std::weak_ptr<const void> target) { m_id4 = std::move(target); }
    void setSel4(std::function<void()> action) { m_sel4 = std::move(action); }

    // ---- its parts ----
    ui::Button& photoButton() { return *m_photoButton; }
    ui::Label& caption() { return *m_caption; }
    ui::View& progressTrack() { return *m_progressTrack; }
    ui::View& progressBar() { return *m_progressBar; }
    ui::ImageView& errorOverlay() { return *m_errorOverlay; }
    ui::ImageView& doneBadge() { return *m_doneBadge; }

    // Shows the look of the record's status.
    void refreshUI();
    // Sends the photo of the request record (nothing without a signed-in user).
    void reloadStart();

    // The size a picture is sent at (and a camera photo kept at): landscape
    // at most 750 wide, portrait at most 1000 high, square 1000 at most.
    static ui::Size targetSize(ui::Size size);
    // The image drawn into a new bitmap of `size` (its pixels scaled).
    static ui::ImagePtr imageWithImageSimple1(const ui::ImagePtr& image, ui::Size size);
    // The status of a refusal message: from `PhotoRecord::kFirstRefusal` on for the service's known
    // texts, else `PhotoRecord::kFailed`.
    static int statusForMessage(const std::string& message);
    // The photo time of the file name: the seconds of "yyyy:MM:dd HH:mm:ss"
    // in the phone's time zone; 0 for no time or one that does not parse.
    static double photoTime(const std::string& dateTime);

    void setProgress(float progress) override;
    void requestStarted(HTTPRequest& request) override;
    void requestFinished(HTTPRequest& request) override;
    void requestFailed(HTTPRequest& request) override;

private:
    // Writes the outcome into the record and shows it; then tells the screen.
    void ended(const ChangeOutcome& outcome);
    void answered();
    void failed();

    std::shared_ptr<PhotoRecord> m_dic;
    std::optional<UploadRequestRecord> m_requestDic;
    std::shared_ptr<FormDataRequest> m_request; // the post in flight; owned, shared with the network queue
    std::weak_ptr<const void> m_id3;
    std::function<void()> m_sel3;
    std::weak_ptr<const void> m_id4;
    std::function<void()> m_sel4;
    std::shared_ptr<ui::Button> m_photoButton;
    std::shared_ptr<ui::Label> m_caption;
    std::shared_ptr<ui::View> m_progressTrack;
    std::shared_ptr<ui::View> m_progressBar;
    std::shared_ptr<ui::ImageView> m_errorOverlay;
    std::shared_ptr<ui::ImageView> m_doneBadge;
};

} // namespace lirvo
