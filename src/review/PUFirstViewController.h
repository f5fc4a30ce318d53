#pragma once

#include "core/Value.h"
#include "photos/ImagePickerControllerDelegate.h"
#include "review/PhotoRecord.h"
#include "review/PhotoTitleDelegate.h"
#include "ui/AlertView.h"
#include "ui/Control.h"
#include "user/MenuPageViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class Button;
class Label;
class View;
} // namespace ui

namespace lirvo {

class CustomUploadView;

// The stay-photo upload screen: a member gathers up to nine photos of one
// finished stay (the camera, or the library picker), gives each a category
// and uploads them, one post per photo through its tile. " 发布 " sends the
// photos not yet sent; once the last answer of the batch is in, " 确定 "
// leaves the whole flow.
class PUFirstViewController final : public MenuPageViewController,
                                    public PhotoTitleDelegate,
                                    public photos::ImagePickerControllerDelegate,
                                    public ui::AlertViewDelegate {
public:
    static constexpr const char* kClassName = "PUFirstViewController";
    static constexpr const char* kLibraryScreen = "PhotoFirstViewController";
    static constexpr const char* kPublishTitle = " 发布 ";
    static constexpr const char* kDoneTitle = " 确定 ";
    static constexpr int kGridTag = 383838;
    static constexpr int kFailedPhotoAlertTag = 383838;
    static constexpr int kLeaveWhileUploadingAlertTag = 393939;
    static constexpr int kLeaveWithPhotosAlertTag = 373737;
    // Before 重新上传 sends a photo that may be stored already (its upload went
    // out whole and no readable answer came): the question, with the upload
    // tile's words (CustomUploadView::kOutcomes).
    static constexpr int kUploadAgainAlertTag = 363636;
    static constexpr int kMaxPhotos = 9;
    static constexpr double kSheetSeconds = 0.3;

    static std::shared_ptr<PUFirstViewController> create();
    static void registerScreen();

    std::string className() const override { return kClassName; }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // The stay record ("hotelname", "xinghao", "rztm", "picnums", "orderid").
    const core::Value& beforeDic() const { return m_beforeDic; }
    void setBeforeDic(core::Value stay) { m_beforeDic = std::move(stay); }

    // ---- state, for the screen's helpers and tests ----
    int KeShangChuan() const { return m_keShangChuan; }
    // The photos in grid order (the library picker inserts into this list).
    const std::shared_ptr<PhotoList>& allArray() const { return m_allArray; }
    int uploadNow() const { return m_uploadNow; }
    // The right item's text: " 发布 ", " 确定 ", or "" while uploads run.
    std::string rightItemTitle() const {
        return m_rightItem == RightItem::Publish ? kPublishTitle
               : m_rightItem == RightItem::Done  ? kDoneTitle
                                                 : "";
    }
    ui::View& grid() { return *m_grid; }
    // The tile of photo `index`; null when there is none.
    std::shared_ptr<CustomUploadView> tileAt(int index) const;
    // The add cell; null while it is not shown.
    std::shared_ptr<ui::Button> addCell() const { return m_addCell; }
    bool isSheetShown(const std::string& which) const; // "help", "photo", "error"

    // ---- actions ----
    void photoAction(ui::Control& sender);
    void addPhotoActionFromCell();
    void openCermaAction();
    void addPhotoAction();
    void submit();
    void restartUpload();
    void deleteUpload();
    void WenHao();
    void backViewWenHaoAction();
    void backViewPhotoAction();
    void backViewErrAction();
    void back() override;

    // ---- what tells the screen ----
    void sure(const std::string& label, int index) override;
    void delegate(int index) override;
    void subUploadSuccess();
    void subUploadErr();
    void imagePickerControllerDidFinishPickingMediaWithInfo(photos::ImagePickerController& picker,
                                                            const photos::PickedMediaInfo& info) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

private:
    // Sends the failed photo of the sheet again.
    void uploadAgain();
    struct Sheet {
        std::shared_ptr<ui::Button> dimming;
        std::shared_ptr<ui::View> panel;
    };

    void createSubViews0();
    void createCounterLine();
    void createBackMask();
    Sheet makeSheet(double height, bool stretchable);
    void showSheet(Sheet& sheet);
    void hideSheet(Sheet& sheet);
    void createNineMatrix();
    void refreshNineMatrix();
    void setPublishItem();
    void setDoneItem();
    void removeRightItem();
    bool anyUploading() const;
    void startUpload(int index);
    void updateCounters();
    void removePhoto(int index);
    void leave();

    enum class RightItem { Publish, None, Done };

    core::Value m_beforeDic;
    RightItem m_rightItem{RightItem::Publish};
    int m_keShangChuan{0};
    std::shared_ptr<PhotoList> m_allArray{std::make_shared<PhotoList>()};
    int m_errPhoto{0};
    int m_uploadNow{0};
    double m_add{0};
    std::shared_ptr<ui::View> m_blackView;
    std::shared_ptr<ui::View> m_grid;
    std::shared_ptr<ui::Label> m_labelCell07;
    std::shared_ptr<ui::Label> m_labelCell7;
    std::shared_ptr<ui::Button> m_addCell;
    std::vector<std::shared_ptr<CustomUploadView>> m_tiles;
    Sheet m_helpSheet;
    Sheet m_photoSheet;
    Sheet m_errorSheet;
};

} // namespace lirvo
