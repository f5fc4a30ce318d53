#pragma once

#include "core/Error.h"
#include "service/ReadVerdict.h"
#include "ui/AlertView.h"

#include <memory>
#include <optional>
#include <string>

namespace lirvo {

// How a screen tells that a read of the service failed, so that no failure
// shows as "nothing there": the service's reason for a refusal in its own
// words, with "确定" alone (there is nothing to try again); any other failure
// (a refusal without a reason, a reply that cannot be read, a server error, a
// dropped connection) by the screen's failure text, with its retry where the
// screen has one. What the screen showed before the read stays.
class ReadFailure final {
public:
    ReadFailure() = delete;

    // The failure text of a screen that offers no retry of its own.
    static constexpr const char* kLoadFailedMessage = "数据加载失败，请稍后重试";
    // The failure text of a screen that offers one, with its two buttons.
    static constexpr const char* kReloadMessage = "数据加载失败，是否重新加载";
    static constexpr const char* kCancelButton = "取消";
    static constexpr const char* kReloadButton = "重新加载";
    static constexpr const char* kOkButton = "确定";

    // The service's reason for refusing the read, with "确定" alone.
    static std::shared_ptr<ui::AlertView> tellReason(const std::string& reason,
                                                     std::weak_ptr<ui::AlertViewDelegate> delegate = {});
    // kLoadFailedMessage with "确定".
    static std::shared_ptr<ui::AlertView> tellLoadFailed(std::weak_ptr<ui::AlertViewDelegate> delegate = {});
    // For a screen without a retry of its own: the verdict's reason, else kLoadFailedMessage.
    static std::shared_ptr<ui::AlertView> tell(const ReadVerdict& verdict);
    // kReloadMessage with "取消" and "重新加载" (button 1), under `tag`.
    static std::shared_ptr<ui::AlertView> offerReload(std::weak_ptr<ui::AlertViewDelegate> delegate, int tag);
    // For a screen with a reload: the verdict's reason, else offerReload.
    static std::shared_ptr<ui::AlertView>
    tellOrOfferReload(const ReadVerdict& verdict, std::weak_ptr<ui::AlertViewDelegate> delegate, int tag);

    // For a screen whose service alerts, a failed request without a retry of
    // its own: kLoadFailedMessage, unless the service told it or the user
    // stopped the read.
    static void tellFailure(const std::optional<core::Error>& error);
    // Whether a failure reported to the screen is still the screen's to tell:
    // a service that alerts told a connection that failed and a time-out
    // itself, and a read the user stopped (no error) needs no word.
    static bool screenTells(const std::optional<core::Error>& error, bool serviceAlerts);
};

} // namespace lirvo
