#pragma once

#include "social/FNApiDelegate.h"
#include "social/RobinSDKDelegate.h"
#include "social/ShareViewDelegate.h"
#include "ui/View.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class ViewController;
}

namespace lirvo {

// The share panel: one instance, made by the application delegate at launch
// just below the bottom edge of the screen and kept for the whole run; it is
// also the receiver of the Robin and Finch answers.
//
// Until the sharing screens are built this is an empty panel that records
// the answers it receives, one line each ("didReceiveRobinResponse: ...").
class ShareView final : public ui::View, public RobinSDKDelegate, public FNApiDelegate {
public:
    static constexpr double kPanelHeight = 246; // points

    explicit ShareView(const ui::Rect& frame);

    void didReceiveRobinRequest(const core::Value& request) override;
    void didReceiveRobinResponse(const core::Value& response) override;
    void onReq(const std::shared_ptr<BaseReq>& request) override;
    void onResp(const std::shared_ptr<BaseResp>& response) override;

    const std::vector<std::string>& receivedAnswers() const { return m_received; }

    // ---- what a screen hands the panel before sliding it in ----
    // Both held weakly.
    void setDelegate(std::weak_ptr<ShareViewDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<ShareViewDelegate> delegate() const { return m_delegate.lock(); }
    void setRootViewController(std::weak_ptr<ui::ViewController> root) {
        m_rootViewController = std::move(root);
    }
    std::shared_ptr<ui::ViewController> rootViewController() const { return m_rootViewController.lock(); }
    void setTitle(std::string title) { m_title = std::move(title); }
    const std::string& title() const { return m_title; }
    void setContent(std::string content) { m_content = std::move(content); }
    const std::string& content() const { return m_content; }
    void setLink(std::string link) { m_link = std::move(link); }
    const std::string& link() const { return m_link; }
    // The name of the picture shared with the text.
    void setImage(std::string imageName) { m_image = std::move(imageName); }
    const std::string& image() const { return m_image; }

    // The cancel button: the delegate hears closePicker.
    void cancel();

    // The title and the text to share, while set.
    std::vector<std::string> shownTexts() const override;

private:
    std::weak_ptr<ShareViewDelegate> m_delegate;
    std::weak_ptr<ui::ViewController> m_rootViewController;
    std::string m_title;
    std::string m_content;
    std::string m_link;
    std::string m_image;
    std::vector<std::string> m_received;
};

} // namespace lirvo
