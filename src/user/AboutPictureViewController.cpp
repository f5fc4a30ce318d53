/*
 * Shows one picture in a scroll view on a titled page. The constructor only stores the title,
 * image name and height; viewDidLoad builds the page and then creates both views, so scrollView()
 * and pictureView() return null until the view has loaded.
 */
#include "user/AboutPictureViewController.h"

#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/ScrollView.h"
#include "ui/SystemLook.h"

namespace lirvo {

AboutPictureViewController::AboutPictureViewController(std::string title, std::string picture,
                                                       double pictureHeight)
    : m_title(std::move(title))
    , m_picture(std::move(picture))
    , m_pictureHeight(pictureHeight) {}

void AboutPictureViewController::viewDidLoad() {
    buildPage(m_title, true);
    m_scrollView = std::make_shared<ui::ScrollView>(contentFrame());
    m_pictureView = std::make_shared<ui::ImageView>(ui::Image::imageNamed(m_picture));
    m_pictureView->setFrame({0, ui::SystemLook::statusBarInset(), 320, m_pictureHeight});
    m_scrollView->addSubview(m_pictureView);
    m_scrollView->setContentSize({320, m_pictureHeight});
    view()->addSubview(m_scrollView);
}

} // namespace lirvo
