/*
 * Shows a set of photos as pages of a horizontally paged scroll view, with a title and a position
 * label that follow the page in view. The photos come from the list handed in or, once its reply
 * arrives, from the hotel service; `photos` hides that difference from the rest. Either way
 * `updatePageController` sizes the slots and makes the first two pages, and scrolling fills
 * further slots through `loadScrollViewWithPage`. After `detach` no further page is made.
 */
#include "hotel/ImageViewController.h"

#include "core/ValueText.h"
#include "service/HotelDetailService.h"
#include "service/ServiceBase.h"
#include "shell/ControlActions.h"
#include "shell/LoadingAnimation.h"
#include "shell/ReadFailure.h"
#include "shell/ScreenFactory.h"
#include "shell/StackMoves.h"
#include "shell/UrlImageView.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"
#include "ui/SystemLook.h"

#include <any>
#include <cmath>

namespace lirvo {

std::shared_ptr<ImageViewController> ImageViewController::create() {
    return std::make_shared<ImageViewController>();
}

std::shared_ptr<ImageViewController> ImageViewController::create(const ScreenValues& values) {
    auto screen = create();
    for (const ScreenValues::Entry& entry : values.entries()) {
        if (entry.name == "hotelId") {
            screen->setHotelId(entry.value.stringValue());
        } else if (entry.name == "type") {
            screen->setType(entry.value.intValue());
        } else if (entry.name == "imageArray") {
            // The pointer form of `any_cast` gives null on a type mismatch instead of throwing, so
            // an object of another type leaves the photo list unset.
            if (const auto* photos = std::any_cast<SharedItemList<HotelImageItem>>(&entry.object))
                screen->setImageArray(*photos);
        }
    }
    return screen;
}

void ImageViewController::registerScreen() {
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues& values) {
        return std::static_pointer_cast<ui::ViewController>(create(values));
    });
}

// The scroll view's delegate is cleared as well, so no scroll callback is aimed at a screen being
// destroyed. `detach` may have run before, in `viewDidDisappear`; a second run only repeats it.
ImageViewController::~ImageViewController() {
    if (m_scrollView)
        m_scrollView->setDelegate({});
    detach();
}

void ImageViewController::detach() {
    // Set first and not cleared again: `loadScrollViewWithPage` checks it, so a scroll still under
    // way cannot start new picture loads after the old ones are cancelled.
    m_detached = true;
    if (m_hotelDetailService)
        m_hotelDetailService->setDelegate({});
    for (const auto& page : m_viewControllersarray) {
        if (page)
            page->cancelCurrentImageLoad();
    }
}

void ImageViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // `shared_from_this` needs the screen to be owned by a shared_ptr, which `create` sees to. The
    // button gets only the weak pointer and does not keep the screen alive.
    auto me = std::static_pointer_cast<ImageViewController>(shared_from_this());
    std::weak_ptr<ImageViewController> weak = me;
    view()->setBackgroundColor(ui::Color::colorWithRGBA(0.2, 0.2, 0.2, 1));
    const double width = view()->frame().width();

    m_scrollView = std::make_shared<ui::ScrollView>(ui::Rect{0, kScrollTop, kScrollSide, kScrollSide});
    m_scrollView->setPagingEnabled(true);
    // The page count starts at 0, so there is no width to scroll yet; `updatePageController` sets
    // the real one once the count is known.
    m_scrollView->setContentSize(
        {m_scrollView->frame().width() * m_kNumberOfPages, m_scrollView->frame().height()});
    m_scrollView->setShowsHorizontalScrollIndicator(false);
    m_scrollView->setShowsVerticalScrollIndicator(false);
    m_scrollView->setScrollsToTop(false);
    m_scrollView->setBackgroundColor(ui::Color::clearColor());
    m_scrollView->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(me));
    view()->addSubview(m_scrollView);
    m_viewControllersarray.clear();

    const double s = ui::SystemLook::statusBarInset();
    m_closeButton = ui::Button::buttonWithType(ui::ButtonType::Custom);
    m_closeButton->setFrame({271, s, 49, 49});
    m_closeButton->setImage(ui::Image::imageNamed("image_close_btn.png"), ui::controlState::kNormal);
    m_closeButton->addTarget(
        weak, "closeButtonClicked:", controlActions::boundTo(weak)(&ImageViewController::closeButtonClicked),
        ui::controlEvent::kTouchUpInside);
    view()->addSubview(m_closeButton);

    m_titleLable = std::make_shared<ui::Label>(ui::Rect{0, 69, width, 20});
    m_titleLable->setFont(ui::Font::fontWithName("Helvetica", 16));
    m_titleLable->setTextColor(ui::Color::whiteColor());
    m_titleLable->setTextAlignment(ui::TextAlignment::Center);
    m_titleLable->setBackgroundColor(ui::Color::clearColor());
    view()->addSubview(m_titleLable);

    m_pageLable = std::make_shared<ui::Label>(ui::Rect{0, 430, width, 20});
    m_pageLable->setFont(ui::Font::systemFontOfSize(14));
    m_pageLable->setTextColor(ui::Color::whiteColor());
    m_pageLable->setTextAlignment(ui::TextAlignment::Center);
    m_pageLable->setBackgroundColor(ui::Color::clearColor());
    view()->addSubview(m_pageLable);

    // Photos handed in are laid out at once and no service is made, which is why the other methods
    // test `m_hotelDetailService` for null.
    if (m_type == kListType) {
        updatePageController();
        return;
    }
    m_hotelDetailService = std::make_shared<HotelDetailService>();
    m_hotelDetailService->setDelegate(std::static_pointer_cast<ServiceDelegate>(me));
    m_hotelDetailService->getHotelImage(core::Value::dictionary({{"hotelId", core::Value(m_hotelId)}}));
}

// A gallery that has left its stack wants nothing more: the service is not
// cancelled (its reply is simply not heard) and the pages' loads are withdrawn.
void ImageViewController::viewDidDisappear(bool animated) {
    ui::ViewController::viewDidDisappear(animated);
    if (navigationController() == nullptr)
        detach();
}

// Null when the caller handed in no list or the service is not made yet. `showPage` does not test
// for that, so its callers have to.
const ItemList<HotelImageItem>* ImageViewController::photos() const {
    if (m_type == kListType)
        return m_imageArray.get();
    return m_hotelDetailService ? m_hotelDetailService->hotelImagesArray().get() : nullptr;
}

void ImageViewController::closeButtonClicked() {
    stackMoves::popTop(*this);
}

void ImageViewController::updatePageController() {
    const ItemList<HotelImageItem>* list = photos();
    const int count = list ? static_cast<int>(list->size()) : 0;
    for (const auto& page : m_viewControllersarray) {
        if (page) {
            page->cancelCurrentImageLoad();
            page->removeFromSuperview();
        }
    }
    // Each slot has to go back to null before the loads below, because `loadScrollViewWithPage`
    // takes a filled slot as a page already made and checks the page number against this vector's
    // size.
    m_viewControllersarray.assign(static_cast<std::size_t>(count), nullptr);
    m_kNumberOfPages = count;
    m_scrollView->setContentSize({m_scrollView->frame().width() * count, m_scrollView->frame().height()});
    loadScrollViewWithPage(0);
    loadScrollViewWithPage(1);
    if (count > 0)
        showPage(0);
}

// Needs a non-null list and a page inside it; both callers make sure of that first. Page 0 of 5
// reads "1/5".
void ImageViewController::showPage(int page) {
    const ItemList<HotelImageItem>& list = *photos();
    // A picture whose title the reply left out (null) shows none, never "(null)".
    const core::Value& title = list[static_cast<std::size_t>(page)]->image_title;
    m_titleLable->setText(core::textOrEmpty(title));
    m_pageLable->setText(std::to_string(page + 1) + "/" + std::to_string(list.size()));
}

// Makes each page at most once per list: a number out of range, a filled slot or a detached screen
// ends the call, so callers can ask for neighbours without checking. Page 2 at width 320 is placed
// at x 640.
void ImageViewController::loadScrollViewWithPage(int page) {
    if (m_detached || page < 0 || page >= static_cast<int>(m_viewControllersarray.size()) ||
        m_viewControllersarray[static_cast<std::size_t>(page)])
        return;
    const ui::Size size = m_scrollView->frame().size;
    auto imageView = std::make_shared<UrlImageView>(ui::Rect{page * size.width, 0, size.width, size.height});
    imageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    imageView->setIconIndex(page);
    const ItemList<HotelImageItem>* list = photos();
    if (list && page < static_cast<int>(list->size())) {
        const auto& photo = (*list)[static_cast<std::size_t>(page)];
        imageView->setImageFromUrl(true, core::textOrEmpty(photo->image_pic500));
    }
    m_viewControllersarray[static_cast<std::size_t>(page)] = imageView;
    m_scrollView->addSubview(imageView);
}

void ImageViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    const double width = scrollView.frame().width();
    if (width <= 0)
        return;
    // Rounds the offset to the nearest page. At width 320, offset 150 gives floor(-10/320) + 1 = 0
    // and offset 170 gives floor(10/320) + 1 = 1. A plain cast would cut -10/320 to 0 and report
    // page 1 too early, hence `floor`.
    const int page = static_cast<int>(std::floor((scrollView.contentOffset().x - width / 2) / width)) + 1;
    loadScrollViewWithPage(page - 1);
    loadScrollViewWithPage(page);
    loadScrollViewWithPage(page + 1);
    const ItemList<HotelImageItem>* list = photos();
    // Pulling past either end can give a page of -1 or one equal to the count; the labels then
    // stay as they are.
    if (list && !list->empty() && page >= 0 && page < static_cast<int>(list->size()))
        showPage(page);
}

void ImageViewController::serviceStarted(int) {
    loadingAnimation::startLoadingAnimation(*view());
}

void ImageViewController::serviceFinished(int handle) {
    loadingAnimation::stopLoadingAnimation(*view());
    if (handle != ServiceBase::kHotelDetailServiceHandle || !m_hotelDetailService ||
        m_hotelDetailService->detailServiceState() != HotelDetailService::kHotelImagesState)
        return;
    // Photos that did not arrive are told, never an empty gallery.
    if (const ReadVerdict& verdict = m_hotelDetailService->readVerdict(); !verdict.isAnswered()) {
        ReadFailure::tell(verdict);
        return;
    }
    // An answered reply without photos leaves the screen as `viewDidLoad` built it, with no pages.
    if (!m_hotelDetailService->hotelImagesArray()->empty())
        updatePageController();
}

void ImageViewController::serviceFailed(int, const std::optional<core::Error>& error) {
    loadingAnimation::stopLoadingAnimation(*view());
    // The service tells a connection that failed and a time-out itself.
    ReadFailure::tellFailure(error);
}

} // namespace lirvo
