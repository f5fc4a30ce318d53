#pragma once

#include "review/PhotoTitleDelegate.h"
#include "ui/Control.h"
#include "ui/Image.h"
#include "user/MenuPageViewController.h"

#include <array>
#include <memory>
#include <string>

namespace ui {
class Button;
class ImageView;
} // namespace ui

namespace lirvo {

// "照片类别": one photo of the upload screen shown large, with the nine
// categories to choose one from; the choice or the photo's deletion goes
// back through `PhotoTitleDelegate`.
class PhotoTitleViewController final : public MenuPageViewController {
public:
    static constexpr const char* kClassName = "PhotoTitleViewController";
    static constexpr int kButtonTagBase = 1000;
    static constexpr int kSureTag = 383838;
    static constexpr double kPanelHeight = 240; // points
    // The categories in display order, three to a row.
    static const std::array<const char*, 9>& labels();
    // The code the service knows a category by; "0" for any other title.
    static std::string codeOf(const std::string& label);

    static std::shared_ptr<PhotoTitleViewController> create();
    static void registerScreen();

    std::string className() const override { return kClassName; }
    void viewDidLoad() override;

    // Held weakly.
    void setDelegate(std::weak_ptr<PhotoTitleDelegate> delegate) { m_delegate = std::move(delegate); }
    int index_() const { return m_index; }
    void setIndex_(int index) { m_index = index; }
    const std::string& title_() const { return m_title; }
    void setTitle_(std::string title) { m_title = std::move(title); }
    const ui::ImagePtr& image_() const { return m_image; }
    void setImage_(ui::ImagePtr image) { m_image = std::move(image); }

    // A category button: it alone is selected.
    void btnAction(ui::Control& sender);
    // Confirms the selected category, or asks for one.
    void SureAction();
    // The bin: deletes the photo and leaves.
    void deletePhoto();
    void back() override;

private:
    std::weak_ptr<PhotoTitleDelegate> m_delegate;
    int m_index{0};
    std::string m_title;
    ui::ImagePtr m_image;
};

} // namespace lirvo
