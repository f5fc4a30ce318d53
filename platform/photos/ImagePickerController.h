#pragma once

#include "core/Value.h"
#include "photos/ImagePickerControllerDelegate.h"
#include "ui/Image.h"
#include "ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace photos {

// The camera's picker, headless: a screen the app presents modally, which
// records its presentations and dismissals and hands its delegate the
// picture that a test (or the launcher) "takes" with pick().
//
// Which sources a phone has is a setting of the stand-in (none at first, as
// on a phone without a camera), set per test.
class ImagePickerController final : public ui::ViewController {
public:
    enum class SourceType { PhotoLibrary, Camera, SavedPhotosAlbum };

    static std::shared_ptr<ImagePickerController> create();

    // ---- the phone's sources ----
    static bool isSourceTypeAvailable(SourceType source);
    static void setSourceTypeAvailable(SourceType source, bool available);

    // ---- what happened to pickers (presented, dismissed, picked), in order ----
    static std::vector<std::string> events();
    // Forgets the events and makes every source unavailable again.
    static void resetForTesting();
    // The picker that is on screen now (presented and not dismissed), if any.
    static std::shared_ptr<ImagePickerController> current();

    std::string className() const override { return "UIImagePickerController"; }
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    SourceType sourceType() const { return m_sourceType; }
    void setSourceType(SourceType source) { m_sourceType = source; }
    bool allowsEditing() const { return m_allowsEditing; }
    void setAllowsEditing(bool allows) { m_allowsEditing = allows; }
    // Held weakly.
    void setDelegate(std::weak_ptr<ImagePickerControllerDelegate> delegate) {
        m_delegate = std::move(delegate);
    }

    // The user takes a picture: the delegate hears of it with the original
    // image and its metadata (a dictionary, null for none).
    void pick(ui::ImagePtr original, core::Value metadata);
    // The user cancels.
    void cancel();

private:
    SourceType m_sourceType{SourceType::PhotoLibrary};
    bool m_allowsEditing{false};
    std::weak_ptr<ImagePickerControllerDelegate> m_delegate;
};

} // namespace photos
