#pragma once

#include "core/Url.h"
#include "foundation/image/WebImageManagerDelegate.h"
#include "shell/CircularProgressView.h"
#include "ui/ImageView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace lirvo {

// A picture from the image host in an image view (list cells, photo pagers):
// the placeholder of the view's size at once, a progress ring while bytes
// arrive, then the picture, flipping in over 1 s when asked to.
//
// One load at a time: every new address first withdraws the pending one, so a
// reused cell never shows the picture of its earlier row. A view that goes
// away withdraws too; the loader never calls one that is gone.
//
// Made with std::make_shared (it hands itself to the loader). Main thread only.
class UrlImageView final : public ui::ImageView, public WebImageManagerDelegate {
public:
    static constexpr double kFlipSeconds = 1.0;
    static constexpr double kRingSide = 20; // points

    explicit UrlImageView(const ui::Rect& frame);
    ~UrlImageView() override;
    UrlImageView(const UrlImageView&) = delete;
    UrlImageView& operator=(const UrlImageView&) = delete;

    // A free index for the caller (photo pagers keep the page); -1 at first.
    std::int32_t iconIndex() const { return m_iconIndex; }
    void setIconIndex(std::int32_t index) { m_iconIndex = index; }
    // Kept from the view's first design; nothing reads them.
    ui::Size scaleSize() const { return m_scaleSize; }
    bool isScale() const { return m_isScale; }
    const std::shared_ptr<CircularProgressView>& progressView() const { return m_progressView; }
    void setProgressView(std::shared_ptr<CircularProgressView> view) { m_progressView = std::move(view); }

    // The usual entry: the picture text completed (see RemoteImageAddress),
    // the placeholder of the view's size, and the load.
    void setImageFromUrl(bool animated, const std::string& url);
    // Withdraws the pending load, shows the placeholder (none clears the
    // image) and loads the address when there is one.
    void setImageWithURL(const std::optional<core::Url>& url, ui::ImagePtr placeholder);
    void setImageWithURL(const std::optional<core::Url>& url);
    void cancelCurrentImageLoad();
    // The placeholder for the view's present size.
    ui::ImagePtr getDefaultImage() const;

    // The address of the loaded picture while it is the image on show; empty
    // while a placeholder (or anything else) shows.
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
    std::int32_t m_iconIndex{-1};
    ui::Size m_scaleSize;
    bool m_isScale{false};
    bool m_animated{false};
    std::shared_ptr<CircularProgressView> m_progressView;
    std::string m_pendingAddress; // what the load under way asks for
    std::string m_loadedAddress;  // where m_loadedImage came from
    ui::ImagePtr m_loadedImage;
};

} // namespace lirvo
