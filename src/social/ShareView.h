#pragma once

#include "social/FNApiDelegate.h"
#include "social/RobinSDKDelegate.h"
#include "ui/Image.h"
#include "ui/View.h"

#include <memory>
#include <string>
#include <vector>

namespace lirvo {

class ShareViewDelegate;

// The share panel: one instance, made by the application delegate at launch
// just below the bottom edge of the screen and kept for the whole run; it is
// also the receiver of the Robin and Finch answers.
//
// Until the sharing screens are built this is an empty panel that records
// the answers it receives, one line each ("didReceiveRobinResponse: ..."),
// and keeps the four values a screen hands it to share.
class ShareView final : public ui::View, public RobinSDKDelegate, public FNApiDelegate {
public:
    static constexpr double kPanelHeight = 246; // points

    explicit ShareView(const ui::Rect& frame);

    void didReceiveRobinRequest(const std::shared_ptr<RBBaseRequest>& request) override;
    void didReceiveRobinResponse(const std::shared_ptr<RBBaseResponse>& response) override;
    void onReq(const std::shared_ptr<BaseReq>& request) override;
    void onResp(const std::shared_ptr<BaseResp>& response) override;

    const std::vector<std::string>& receivedAnswers() const { return m_received; }

    // ---- what a screen shares (the delegate and the screen are weak) ----
    std::shared_ptr<ShareViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ShareViewDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<void> rootViewController() const { return m_rootViewController.lock(); }
    void setRootViewController(std::weak_ptr<void> screen) { m_rootViewController = std::move(screen); }
    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    const std::string& content() const { return m_content; }
    void setContent(std::string content) { m_content = std::move(content); }
    const std::string& link() const { return m_link; }
    void setLink(std::string link) { m_link = std::move(link); }
    const ui::ImagePtr& image() const { return m_image; }
    void setImage(ui::ImagePtr image) { m_image = std::move(image); }
    // The cancel button: the delegate hears closePicker.
    void cancelButtonClicked();

    // The title and the text to share, while set.
    std::vector<std::string> shownTexts() const override;

private:
    std::vector<std::string> m_received;
    std::weak_ptr<ShareViewDelegate> m_delegate;
    std::weak_ptr<void> m_rootViewController;
    std::string m_title;
    std::string m_content;
    std::string m_link;
    ui::ImagePtr m_image;
};

} // namespace lirvo
