#pragma once

#include "service/HotelImageItem.h"
#include "service/ItemList.h"
#include "service/ServiceDelegate.h"
#include "ui/ScrollViewDelegate.h"
#include "ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class Button;
class Label;
class ScrollView;
} // namespace ui

namespace lirvo {

class HotelDetailService;
class ScreenValues;
class UrlImageView;

// The full-screen photo viewer: one photo per page, the photo's title above
// and "n/count" below. Pages are made as they come near (the page shown and
// its neighbours) and stay. Type 1 shows the photos the caller hands over
// (a review's photos); any other type loads the hotel's photos by its id.
//
// Made with `create`; the caller sets "hotelId", or "type" 1 and
// "imageArray" (a SharedItemList<HotelImageItem>), then pushes it. The
// service and the pages' picture loads reach it weakly; once the screen
// leaves its stack it lets go of both, so a late reply or picture reaches
// nothing.
class ImageViewController final : public ui::ViewController,
                                  public ServiceFailedWithErrorDelegate,
                                  public ui::ScrollViewDelegate {
public:
    static constexpr const char* kClassName = "ImageViewController";
    static constexpr double kScrollTop = 97;   // points
    static constexpr double kScrollSide = 320; // points
    static constexpr int kListType = 1;

    static std::shared_ptr<ImageViewController> create();
    static std::shared_ptr<ImageViewController> create(const ScreenValues& values);
    static void registerScreen();

    ImageViewController() = default;
    ~ImageViewController() override;

    std::string className() const override { return kClassName; }

    const std::string& hotelId() const { return m_hotelId; }
    void setHotelId(std::string hotelId) { m_hotelId = std::move(hotelId); }
    int type() const { return m_type; }
    void setType(int type) { m_type = type; }
    const SharedItemList<HotelImageItem>& imageArray() const { return m_imageArray; }
    void setImageArray(SharedItemList<HotelImageItem> photos) { m_imageArray = std::move(photos); }

    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;

    void closeButtonClicked();
    void updatePageController();
    void loadScrollViewWithPage(int page);

    void serviceStarted(int handle) override;
    void serviceFinished(int handle) override;
    void serviceFailed(int handle, const std::optional<core::Error>& error) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    // ---- state, for tests and the launcher ----
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return m_scrollView; }
    const std::shared_ptr<ui::Label>& titleLable() const { return m_titleLable; }
    const std::shared_ptr<ui::Label>& pageLable() const { return m_pageLable; }
    const std::shared_ptr<HotelDetailService>& hotelDetailService() const { return m_hotelDetailService; }
    // One slot per photo: nullptr until the page is made.
    const std::vector<std::shared_ptr<UrlImageView>>& viewControllersarray() const {
        return m_viewControllersarray;
    }
    int kNumberOfPages() const { return m_kNumberOfPages; }

private:
    // The photos on show: the service's (hotel) or the caller's (type 1).
    const ItemList<HotelImageItem>* photos() const;
    void showPage(int page);
    // Lets go of the service and the pages' loads: nothing reaches the screen after.
    void detach();

    std::string m_hotelId;
    int m_type{0};
    SharedItemList<HotelImageItem> m_imageArray;
    std::shared_ptr<HotelDetailService> m_hotelDetailService;
    std::shared_ptr<ui::ScrollView> m_scrollView;
    std::vector<std::shared_ptr<UrlImageView>> m_viewControllersarray;
    int m_kNumberOfPages{0};
    std::shared_ptr<ui::Button> m_closeButton;
    std::shared_ptr<ui::Label> m_titleLable;
    std::shared_ptr<ui::Label> m_pageLable;
    bool m_detached{false};
};

} // namespace lirvo
