#pragma once

#include "service/ItemList.h"
#include "service/MyPhotoItem.h"
#include "ui/ScrollViewDelegate.h"
#include "ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class Label;
class ScrollView;
class TextView;
class View;
} // namespace ui

namespace lirvo {

// The photos of one stay full screen, a page each, with the photo's
// category, "n/count" and its review result in words. Pages are made for
// the shown photo and its neighbours, and kept.
class MyPhotoViewController final : public ui::ViewController, public ui::ScrollViewDelegate {
public:
    static constexpr const char* kClassName = "MyPhotoViewController";
    static constexpr double kPageSide = 320; // points

    static std::shared_ptr<MyPhotoViewController> create();
    static void registerScreen();
    ~MyPhotoViewController() override;

    std::string className() const override { return kClassName; }
    void viewDidLoad() override;

    void setCurrentPage(int page) { m_currentPage = page; }
    int currentPage() const { return m_currentPage; }
    void setImageArray(std::vector<std::shared_ptr<MyPhotoItem>> photos) { m_imageArray = std::move(photos); }

    void closeButtonClicked();
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    // ---- what the user sees ----
    ui::ScrollView& scrollView() { return *m_scrollView; }
    ui::Label& titleLable() { return *m_titleLable; }
    ui::Label& pageLable() { return *m_pageLable; }
    ui::TextView& infoTextView() { return *m_infoTextView; }
    // How many pages have their image view made.
    int madePages() const;
    // The review result of a photo in words.
    static std::string reviewText(const MyPhotoItem& photo);

private:
    void loadScrollViewWithPage(int page);
    void showTexts(int page);

    std::vector<std::shared_ptr<MyPhotoItem>> m_imageArray;
    int m_currentPage{0};
    std::shared_ptr<ui::ScrollView> m_scrollView;
    std::vector<std::shared_ptr<ui::View>> m_viewControllersarray; // null: not made yet
    std::shared_ptr<ui::Label> m_titleLable;
    std::shared_ptr<ui::Label> m_pageLable;
    std::shared_ptr<ui::TextView> m_infoTextView;
};

} // namespace lirvo
