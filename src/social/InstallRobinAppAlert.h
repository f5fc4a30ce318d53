#pragma once

#include "ui/AlertView.h"

#include <memory>

namespace lirvo {

class RBDataTransferObject;

// The offer to install the Robin app, made when an object is to go to Robin
// and Robin is missing. "现在下载" opens the download page and removes the
// object's pasteboard; "以后再说" answers a request with status -4 through
// this app's own URL entry. Main thread only.
class InstallRobinAppAlert final : public ui::AlertViewDelegate,
                                   public std::enable_shared_from_this<InstallRobinAppAlert> {
public:
    static constexpr const char* kMessage = "未安装知更客户端，\n是否现在去下载？";
    static constexpr const char* kCancelButton = "以后再说";
    static constexpr const char* kDownloadButton = "现在下载";

    // Keeps the object and shows the offer with itself as delegate.
    void alertWithTransferObject(std::shared_ptr<RBDataTransferObject> object);
    const std::shared_ptr<RBDataTransferObject>& transferObject() const { return m_transferObject; }

    void alertViewWillDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) override;

private:
    std::shared_ptr<RBDataTransferObject> m_transferObject;
};

} // namespace lirvo
