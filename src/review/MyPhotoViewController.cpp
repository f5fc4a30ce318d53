/*
 * Shows the photos of one stay in a sideways paged scroll view, with texts that follow the page in
 * view. The factory lambda hands over the photo list and the start page before viewDidLoad, which
 * lays out one slot per photo and scrolls to the start page. After that scrollViewDidScroll drives
 * the screen: it turns the offset into a page, has loadScrollViewWithPage make that page and its
 * neighbours, and has showTexts fill the labels. m_imageArray and m_viewControllersarray share one
 * index, so the list has to be set before the view loads.
 */
#include "review/MyPhotoViewController.h"

#include "core/ValueText.h"
#include "shell/ControlActions.h"
#include "shell/ReadableAmount.h"
#include "shell/ScreenFactory.h"
#include "shell/StackMoves.h"
#include "shell/UrlImageView.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"
#include "ui/SystemLook.h"
#include "ui/TextView.h"

#include <cmath>

namespace lirvo {

std::shared_ptr<MyPhotoViewController> MyPhotoViewController::create() {
    return std::make_shared<MyPhotoViewController>();
}

void MyPhotoViewController::registerScreen() {
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues& values) {
        auto screen = create();
        screen->setCurrentPage(values.value("currentPage").intValue());
        if (const auto* photos = values.find("imageArray")) {
            // The pointer form of any_cast gives null unless the object is exactly this vector
            // type, so another container opens the screen without photos instead of throwing.
            if (auto list = std::any_cast<std::vector<std::shared_ptr<MyPhotoItem>>>(&photos->object))
                screen->setImageArray(*list);
        }
        return std::static_pointer_cast<ui::ViewController>(screen);
    });
}

MyPhotoViewController::~MyPhotoViewController() {
    // Null when the view was never loaded. Otherwise the delegate is dropped so that a scroll view
    // held elsewhere cannot call a destroyed screen.
    if (m_scrollView)
        m_scrollView->setDelegate({});
}

std::string MyPhotoViewController::reviewText(const MyPhotoItem& photo) {
    // Split like MyPhotoWallViewController::badgeImageName: 1 and above has passed, 0 is waiting,
    // below 0 is refused with yuanyin as the reason. Change both together, or a badge and its text
    // will disagree.
    const int state = photo.shenhe.intValue();
    if (state >= 1) {
        // A bonus that reads as no amount (missing, negative, a word) is not named.
        const std::string bonus = readableAmount::of(photo.jiangjin);
        if (bonus.empty())
            return "该照片已通过审核。您可在个人中心查看余额变动。";
        return "该照片已通过审核，您成功获得￥" + bonus + "。您可在个人中心查看余额变动。";
    }
    if (state == 0)
        return "照片处于待审核阶段。我们将在您离店后2-3日完成审核，请耐心等候！";
    return "照片审核未通过。原因：" + core::textOrEmpty(photo.yuanyin);
}

void MyPhotoViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto me = std::static_pointer_cast<MyPhotoViewController>(shared_from_this());
    std::weak_ptr<MyPhotoViewController> weak = me;
    view()->setBackgroundColor(ui::Color::colorWithWhite(0.2, 1));
    const ui::Size size = view()->frame().size;
    const bool tall = size.height > 480;
    // On views up to 480 points high the title, the photos and the page count all move up by the
    // same 35 points. At 480 the photos then span 62 to 382 and the count 390 to 410, clear of the
    // info band that starts at 418.
    const double d = tall ? 0 : 35;

    m_scrollView = std::make_shared<ui::ScrollView>(ui::Rect{0, tall ? 97.0 : 62.0, kPageSide, kPageSide});
    m_scrollView->setPagingEnabled(true);
    m_scrollView->setShowsHorizontalScrollIndicator(false);
    m_scrollView->setShowsVerticalScrollIndicator(false);
    m_scrollView->setScrollsToTop(true);
    m_scrollView->setBounces(false);
    m_scrollView->setBackgroundColor(ui::Color::clearColor());
    m_scrollView->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(me));
    view()->addSubview(m_scrollView);

    auto close = ui::Button::buttonWithType(ui::ButtonType::Custom);
    close->setFrame({271, ui::SystemLook::statusBarInset(), 49, 49});
    close->setImage(ui::Image::imageNamed("image_close_btn.png"), ui::controlState::kNormal);
    // The button belongs to this screen's own view, so its target is held weakly; a strong one
    // would be a cycle that keeps the screen alive.
    close->addTarget(weak, "closeButtonClicked:",
                     controlActions::boundTo(weak)(&MyPhotoViewController::closeButtonClicked),
                     ui::controlEvent::kTouchUpInside);
    view()->addSubview(close);

    m_titleLable = std::make_shared<ui::Label>(ui::Rect{0, 69 - d, size.width, 20});
    m_titleLable->setFont(ui::Font::fontWithName("Helvetica", 16));
    m_titleLable->setTextAlignment(ui::TextAlignment::Center);
    m_titleLable->setTextColor(ui::Color::whiteColor());
    m_titleLable->setBackgroundColor(ui::Color::clearColor());
    view()->addSubview(m_titleLable);
    m_pageLable = std::make_shared<ui::Label>(ui::Rect{0, 425 - d, size.width, 20});
    m_pageLable->setFont(ui::Font::systemFontOfSize(14));
    m_pageLable->setTextAlignment(ui::TextAlignment::Center);
    m_pageLable->setTextColor(ui::Color::whiteColor());
    m_pageLable->setBackgroundColor(ui::Color::clearColor());
    view()->addSubview(m_pageLable);

    auto info = std::make_shared<ui::View>(ui::Rect{0, size.height - 62, 320, 62});
    info->setBackgroundColor(ui::Color::colorWithWhite(112.0 / 255, 1));
    auto icon = std::make_shared<ui::ImageView>(ui::Rect{10, 6.5, 12, 12});
    icon->setImage(ui::Image::imageNamed("photo_info_icon.png"));
    info->addSubview(icon);
    auto hint = std::make_shared<ui::Label>(ui::Rect{27, 7, 72, 11.5});
    hint->setFont(ui::Font::systemFontOfSize(12));
    hint->setText("温馨提示");
    hint->setBackgroundColor(ui::Color::clearColor());
    info->addSubview(hint);
    m_infoTextView = std::make_shared<ui::TextView>(ui::Rect{5, 17, 300, 35});
    m_infoTextView->setFont(ui::Font::systemFontOfSize(11));
    m_infoTextView->setUserInteractionEnabled(false);
    info->addSubview(m_infoTextView);
    view()->addSubview(info);

    // The pages: placeholders, the first two made, the first photo's texts.
    const auto count = static_cast<int>(m_imageArray.size());
    // One page width per photo: 3 photos give 960 points.
    m_scrollView->setContentSize(
        {m_scrollView->frame().size.width * count, m_scrollView->frame().size.height});
    // The slots must exist before the first loadScrollViewWithPage call, which checks its page
    // against their number and would otherwise make nothing.
    m_viewControllersarray.assign(m_imageArray.size(), nullptr);
    loadScrollViewWithPage(0);
    loadScrollViewWithPage(1);
    if (count > 0)
        showTexts(0);

    // Start page 2 puts the offset at 640. showTexts(0) above leaves m_currentPage alone, so the
    // page asked for is still known here.
    m_scrollView->setContentOffset({m_currentPage * m_scrollView->frame().size.width, 0});
    // Called directly so that the start page gets its image and texts whether or not setting the
    // offset notifies the delegate. If the offset falls on no photo, the first photo's texts stay.
    scrollViewDidScroll(*m_scrollView);
}

void MyPhotoViewController::closeButtonClicked() {
    // Popping may release the last outside owner of this screen; the local pointer keeps it alive
    // until the call has returned.
    auto keep = shared_from_this();
    stackMoves::popTop(*this);
}

void MyPhotoViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    const double width = scrollView.frame().size.width;
    // The width is the divisor below, so a scroll view that has no width yet is left alone.
    if (width <= 0)
        return;
    // Rounds to the page that fills at least half of the width. With a width of 320, an offset of
    // 159 gives page 0, 160 gives page 1 and 480 gives page 2.
    const int page = static_cast<int>(std::floor((scrollView.contentOffset().x - width / 2) / width)) + 1;
    loadScrollViewWithPage(page - 1);
    loadScrollViewWithPage(page);
    loadScrollViewWithPage(page + 1);
    // The page can lie outside the list, as with an empty one; m_currentPage and the texts then
    // keep their last values.
    if (!m_imageArray.empty() && page >= 0 && page < static_cast<int>(m_imageArray.size())) {
        m_currentPage = page;
        showTexts(page);
    }
}

void MyPhotoViewController::showTexts(int page) {
    // The page is not checked here: callers pass an index inside m_imageArray, whose entry must
    // not be null.
    const MyPhotoItem& photo = *m_imageArray[static_cast<std::size_t>(page)];
    m_titleLable->setText(core::textOrEmpty(photo.type));
    m_pageLable->setText(std::to_string(page + 1) + "/" + std::to_string(m_imageArray.size()));
    m_infoTextView->setText(reviewText(photo));
}

void MyPhotoViewController::loadScrollViewWithPage(int page) {
    // Callers ask for neighbours without checking, so page -1 and the page after the last one end
    // here.
    if (page < 0 || page >= static_cast<int>(m_viewControllersarray.size()))
        return;
    auto& slot = m_viewControllersarray[static_cast<std::size_t>(page)];
    // A page is made once; scrolling back neither adds a second view nor starts another load.
    if (slot)
        return;
    // Each page sits at its own multiple of the scroll view's width, page 2 at 640, which is what
    // the rounding in scrollViewDidScroll relies on.
    auto image = std::make_shared<UrlImageView>(
        ui::Rect{m_scrollView->frame().size.width * page, 0, kPageSide, kPageSide});
    image->setContentMode(ui::ContentMode::ScaleAspectFit);
    image->setIconIndex(page);
    const auto& big = m_imageArray[static_cast<std::size_t>(page)]->bigpic;
    image->setImageFromUrl(false, core::textOrEmpty(big));
    slot = image;
    m_scrollView->addSubview(image);
}

int MyPhotoViewController::madePages() const {
    int made = 0;
    for (const auto& page : m_viewControllersarray)
        made += page ? 1 : 0;
    return made;
}

} // namespace lirvo
