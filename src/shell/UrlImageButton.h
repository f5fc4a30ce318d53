#pragma once

#include "core/Url.h"
#include "foundation/image/WebImageManagerDelegate.h"
#include "shell/CircularProgressView.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace lirvo {

// A picture from the image host as a button's image or background image (the
// home banner, the hotel detail header, comment thumbnails, the photo wall):
// the placeholder of the button's size at once, a progress ring while bytes
// arrive, then the picture, flipping in over 0.5 s when asked to. A status
// text and a caption strip wait hidden for the screens that use them.
//
// One load at a time, withdrawn when a new address comes or the button goes.
// Made with std::make_shared (it hands itself to the loader). Main thread only.
class UrlImageButton final : public ui::Button, public WebImageManagerDelegate {
public:
    static constexpr double kFlipSeconds = 0.5;
    static constexpr double kRingSide = 20; // points

    explicit UrlImageButton(const ui::Rect& frame);
    ~UrlImageButton() override;
    UrlImageButton(const UrlImageButton&) = delete;
    UrlImageButton& operator=(const UrlImageButton&) = delete;

    std::int32_t iconIndex() const { return m_iconIndex; }
    void setIconIndex(std::int32_t index) { m_iconIndex = index; }
    std::int32_t imageType() const { return m_imageType; }
    void setImageType(std::int32_t type) { m_imageType = type; }
    // Kept from the button's first design; nothing reads them.
    ui::Size scaleSize() const { return m_scaleSize; }
    bool isScale() const { return m_isScale; }
    const std::shared_ptr<ui::Label>& imageStatus() const { return m_imageStatus; }
    const std::shared_ptr<ui::Label>& imageTitle() const { return m_imageTitle; }
    const std::shared_ptr<CircularProgressView>& progressView() const { return m_progressView; }
    // A free slot for the screens.
    const std::shared_ptr<ui::ImageView>& backImage_() const { return m_backImage; }
    void setBackImage_(std::shared_ptr<ui::ImageView> view) { m_backImage = std::move(view); }

    // The picture becomes the image of the normal state.
    void setImageFromUrl(bool animated, const std::string& url);
    // The picture becomes the background image of the normal state.
    void setBackgroundImageFromUrl(bool animated, const std::string& url);
    // Both: the placeholder of the button's size goes where the picture will
    // go, then the completed address (see RemoteImageAddress) loads.
    using ui::Button::setImage;
    void setImage(bool animated, const std::string& url, bool background);
    // Withdraws the pending load and loads the address when there is one. The
    // placeholder is not shown: callers of this entry set their own first.
    void setImageWithURL(const std::optional<core::Url>& url, const ui::ImagePtr& placeholder);
    void setImageWithURL(const std::optional<core::Url>& url);
    void cancelCurrentImageLoad();
    ui::ImagePtr getDefaultImage() const;

    // Whether the picture goes to the background image.
    bool isBackgroundImage() const { return m_isBackgroundImage; }
    // The address of the loaded picture while it shows where it was put;
    // empty while a placeholder (or anything else) shows there.
    std::string loadedAddress() const;

    // ---- the loader's messages ----
    void webImageManagerReceiveResponse(WebImageManager& manager) override;
    void webImageManagerDidProgressWithImage(WebImageManager& manager, const std::string& progress) override;
    void webImageManagerDidFinishWithImage(WebImageManager& manager, const ui::ImagePtr& image) override;
    void webImageManagerDidFailWithError(WebImageManager& manager,
                                         const std::optional<core::Error>& error) override;

    // A loaded picture dumps as its address.
    std::vector<std::string> dumpFields() const override;

private:
    ui::ImagePtr pictureSlot() const;

    std::int32_t m_iconIndex{-1};
    ui::Size m_scaleSize;
    bool m_isScale{false};
    bool m_animated{false};
    bool m_isBackgroundImage{false};
    std::shared_ptr<ui::Label> m_imageStatus;
    std::shared_ptr<ui::Label> m_imageTitle;
    std::shared_ptr<CircularProgressView> m_progressView;
    std::int32_t m_imageType{-1};
    std::shared_ptr<ui::ImageView> m_backImage;
    std::string m_pendingAddress; // what the load under way asks for
    std::string m_loadedAddress;  // where m_loadedImage came from
    ui::ImagePtr m_loadedImage;
};

} // namespace lirvo
