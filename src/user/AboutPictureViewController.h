#pragma once

#include "user/MenuPageViewController.h"

#include <memory>
#include <string>

namespace ui {
class ImageView;
class ScrollView;
} // namespace ui

namespace lirvo {

// What the two picture pages of the about screen share: a titled page whose
// scroll view holds one tall picture (320 wide, 20 points down from system 7).
class AboutPictureViewController : public MenuPageViewController {
public:
    void viewDidLoad() override;

    const std::shared_ptr<ui::ScrollView>& scrollView() const { return m_scrollView; }
    const std::shared_ptr<ui::ImageView>& pictureView() const { return m_pictureView; }

protected:
    AboutPictureViewController(std::string title, std::string picture, double pictureHeight);

private:
    std::string m_title;
    std::string m_picture;
    double m_pictureHeight; // points
    std::shared_ptr<ui::ScrollView> m_scrollView;
    std::shared_ptr<ui::ImageView> m_pictureView;
};

} // namespace lirvo
