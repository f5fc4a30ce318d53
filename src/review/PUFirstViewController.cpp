/*
 * Runs a screen on which photos are gathered in a grid, given categories and uploaded. The shared
 * list m_allArray is the source for everything: createNineMatrix builds one tile per record, and
 * the tile's position is the index used by taps, edits and uploads. So a change to the list has to
 * be followed by a rebuild of the grid. submit starts the uploads through the tiles, whose
 * callbacks count m_uploadNow down until the bar item changes. m_errPhoto carries the tapped
 * failed photo through the alerts and sheets that follow.
 */
#include "review/PUFirstViewController.h"

#include "core/NotificationCenter.h"
#include "core/ValueText.h"
#include "photos/ImagePickerController.h"
#include "review/CustomUploadView.h"
#include "review/PhotoTitleViewController.h"
#include "service/MyLirvoObject.h"
#include "shell/AppTabBarController.h"
#include "shell/MyNavigationBar.h"
#include "shell/ScreenFactory.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/SystemLook.h"
#include "ui/ViewAnimation.h"

#include <cstdio>

namespace lirvo {

namespace {

// Three columns start at x = 16, 117 and 218, with 101 - 85 = 16 points between cells; the last
// ends at 303 of the 320-point width.
constexpr double kCell = 85;      // points
constexpr double kCellStep = 101; // points
const ui::Color kOrange = ui::Color::colorWithRGB255(245, 106, 12, 0.8);
const ui::Color kGrey = ui::Color::colorWithRGB255(120, 120, 120);

// The orange flag picks both the colour and the starting width, which sizeToFit then replaces with
// the text's own size. Callers keep the returned pointer just for the numbers that change later.
std::shared_ptr<ui::Label> counterLabel(ui::View& parent, double x, double y, const std::string& text,
                                        bool orange) {
    auto label = std::make_shared<ui::Label>(ui::Rect{x, y, orange ? 60.0 : 120.0, 20});
    label->setFont(ui::Font::systemFontOfSize(16));
    label->setTextColor(orange ? kOrange : kGrey);
    label->setBackgroundColor(ui::Color::clearColor());
    label->setText(text);
    label->sizeToFit();
    parent.addSubview(label);
    return label;
}

// The pattern must take exactly one int. snprintf cuts the result at 63 bytes and still terminates
// it; a Chinese character in UTF-8 takes three of those bytes, so keep patterns short.
std::string format(const char* pattern, int a) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, a);
    return text;
}

std::string format(const char* pattern, int a, int b) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

} // namespace

std::shared_ptr<PUFirstViewController> PUFirstViewController::create() {
    return std::make_shared<PUFirstViewController>();
}

// Makes the screen available under its class name, so other screens can open it through the
// factory with a set of values.
void PUFirstViewController::registerScreen() {
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues& values) {
        auto screen = create();
        // viewDidLoad reads the title and the photo allowance from this record, so it has to be in
        // place before the view loads.
        screen->setBeforeDic(values.value("beforeDic"));
        return std::static_pointer_cast<ui::ViewController>(screen);
    });
}

// ===================================================================
// Building

void PUFirstViewController::viewDidLoad() {
    // The offsets in the building methods below are measured from m_add, so it is set before they
    // run.
    m_add = ui::SystemLook::statusBarInset();
    buildPage(core::textOrEmpty(m_beforeDic["hotelname"]), true);
    view()->setBackgroundColor(ui::Color::whiteColor());
    auto pan = std::make_shared<ui::PanGestureRecognizer>();
    pan->addTarget(weak_from_this(), "handelPan2:", [](ui::GestureRecognizer&) {});
    view()->addGestureRecognizer(pan);
    m_errPhoto = 0;
    // The number of photos that may still be uploaded for this stay. createCounterLine picks its
    // wording from it, and createNineMatrix uses it to decide whether there is room for the add
    // cell.
    m_keShangChuan = m_beforeDic["picnums"].intValue();
    setPublishItem();
    createSubViews0();
    createCounterLine();
    createBackMask();
}

void PUFirstViewController::createSubViews0() {
    const double height = view()->frame().size.height;
    m_blackView = std::make_shared<ui::View>();
    // This container starts below the 44-point navigation bar, so the grid's own y of 60 inside it
    // comes to m_add + 104 on the page.
    m_blackView->setFrame({0, m_add + 44, 320, height - 44});
    m_blackView->setBackgroundColor(ui::Color::clearColor());
    view()->addSubview(m_blackView);
    m_grid = std::make_shared<ui::View>();
    // Nine photos fill three rows, the last ending at 39 + 2 * 101 + 85 = 326, inside the grid's
    // height of 404.
    m_grid->setFrame({0, 60, 320, 4 * kCellStep});
    m_grid->setTag(kGridTag);
    m_grid->setBackgroundColor(ui::Color::colorWithRGB255(244, 244, 244));
    m_blackView->addSubview(m_grid);

    // The labels and the help button go straight onto the page view, so unlike the grid their
    // positions include m_add.
    auto room = std::make_shared<ui::Label>(ui::Rect{17, m_add + 52, 250, 20});
    room->setFont(ui::Font::systemFontOfSize(15));
    room->setTextColor(ui::Color::blackColor());
    room->setText(core::textOrEmpty(m_beforeDic["xinghao"]));
    view()->addSubview(room);
    auto stay = std::make_shared<ui::Label>(ui::Rect{16, m_add + 74, 250, 18});
    stay->setFont(ui::Font::systemFontOfSize(13));
    stay->setTextColor(ui::Color::grayColor());
    stay->setText("入住:" + core::textOrEmpty(m_beforeDic["rztm"]));
    view()->addSubview(stay);
    auto help = ui::Button::buttonWithType(ui::ButtonType::Custom);
    help->setFrame({273, m_add + 47, 45, 45});
    help->setImage(ui::Image::imageNamed("AddPhotoWenHao.png"), ui::controlState::kNormal);
    help->addTarget(weak_from_this(), "WenHao", actionOf(&PUFirstViewController::WenHao),
                    ui::controlEvent::kTouchUpInside);
    view()->addSubview(help);
}

void PUFirstViewController::createCounterLine() {
    // This is 6 points inside the grid's top edge (m_add + 104) and above its first row of cells
    // (m_add + 143). The labels must be added after the grid's container, or its grey background
    // would cover them.
    const double y = m_add + 110;
    ui::View& parent = *view();
    // An allowance of nine means nothing has been uploaded for the stay yet, so the line speaks of
    // the bonus. A smaller one means the difference is already uploaded: with 6 left it shows 3
    // uploaded and "0/6". Above nine neither branch runs and both label pointers stay null, which
    // updateCounters checks for.
    if (m_keShangChuan == kMaxPhotos) {
        counterLabel(parent, 16, y, "上传照片可获", false);
        counterLabel(parent, 114, y, "9元", true);
        counterLabel(parent, 141, y, "奖金", false);
        counterLabel(parent, 176, y, "已上传", false);
        m_labelCell7 = counterLabel(parent, 228, y, format("%d/9", 0), true);
    } else if (m_keShangChuan < kMaxPhotos) {
        counterLabel(parent, 16, y, "您已上传", false);
        m_labelCell07 = counterLabel(parent, 85, y, format("%d", kMaxPhotos - m_keShangChuan), true);
        counterLabel(parent, 97, y, "张照片，还可上传", false);
        m_labelCell7 = counterLabel(parent, 227, y, format("0/%d", m_keShangChuan), true);
    }
}

// Builds a sheet in its closed state: the dimming layer is hidden and the panel is parked below
// the bottom edge, where showSheet later picks it up. The caller adds the buttons and connects the
// dimming layer.
PUFirstViewController::Sheet PUFirstViewController::makeSheet(double height, bool stretchable) {
    const double viewHeight = view()->frame().size.height;
    Sheet sheet;
    sheet.dimming = ui::Button::buttonWithType(ui::ButtonType::Custom);
    sheet.dimming->setFrame({0, 0, 320, viewHeight});
    sheet.dimming->setBackgroundColor(ui::Color::grayColor());
    sheet.dimming->setAlpha(0.5);
    sheet.dimming->setHidden(true);
    view()->addSubview(sheet.dimming);
    sheet.panel = std::make_shared<ui::View>();
    sheet.panel->setFrame({0, viewHeight + m_add, 320, height});
    ui::ImagePtr background = ui::Image::imageNamed("openPhotoBackground.png");
    // The caps keep the left 10 and top 100 points of the image undistorted when it is drawn at
    // the taller help sheet's height.
    if (stretchable && background)
        background = background->stretchableImageWithLeftCapWidth(10, 100);
    auto backgroundView = std::make_shared<ui::ImageView>(background);
    backgroundView->setFrame({0, 0, 320, height});
    sheet.panel->addSubview(backgroundView);
    view()->addSubview(sheet.panel);
    return sheet;
}

// Builds the three sheets once, while the page loads; afterwards they are just shown and hidden.
// Each has its own close method, so a tap closes the sheet it belongs to.
void PUFirstViewController::createBackMask() {
    auto addButton = [this](ui::View& panel, ui::Rect frame, const char* image, const char* name,
                            void (PUFirstViewController::*method)()) {
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setFrame(frame);
        button->setImage(ui::Image::imageNamed(image), ui::controlState::kNormal);
        button->addTarget(weak_from_this(), name, actionOf(method), ui::controlEvent::kTouchUpInside);
        panel.addSubview(button);
    };
    // Connects the dimmed area and the close button in the panel's corner to the same action, so
    // tapping outside the panel closes it too.
    auto wire = [&](Sheet& sheet, const char* name, void (PUFirstViewController::*close)()) {
        sheet.dimming->addTarget(weak_from_this(), name, actionOf(close), ui::controlEvent::kTouchUpInside);
        addButton(*sheet.panel, {281, 0, 39, 38}, "openPhotoClose.png", name, close);
    };

    m_helpSheet = makeSheet(243, true);
    wire(m_helpSheet, "backViewWenHaoAction", &PUFirstViewController::backViewWenHaoAction);
    auto title = std::make_shared<ui::Label>(ui::Rect{10, 7, 200, 18});
    title->setFont(ui::Font::systemFontOfSize(14));
    title->setTextColor(ui::Color::grayColor());
    title->setText("如何获得照片奖金？");
    m_helpSheet.panel->addSubview(title);
    auto picture = std::make_shared<ui::ImageView>(ui::Image::imageNamed("wenHaoImage.png"));
    picture->setFrame({0, 30, 320, 213});
    picture->setUserInteractionEnabled(false);
    m_helpSheet.panel->addSubview(picture);

    m_photoSheet = makeSheet(195, false);
    wire(m_photoSheet, "backViewPhotoAction", &PUFirstViewController::backViewPhotoAction);
    addButton(*m_photoSheet.panel, {10, 60, 300, 44}, "openCermaImage.png", "openCermaAction",
              &PUFirstViewController::openCermaAction);
    addButton(*m_photoSheet.panel, {10, 124, 300, 44}, "addPhotoImage.png", "addPhotoAction",
              &PUFirstViewController::addPhotoAction);

    m_errorSheet = makeSheet(195, false);
    wire(m_errorSheet, "backViewErrAction", &PUFirstViewController::backViewErrAction);
    addButton(*m_errorSheet.panel, {10, 60, 300, 44}, "restartUpload.png", "restartUpload",
              &PUFirstViewController::restartUpload);
    addButton(*m_errorSheet.panel, {10, 124, 300, 44}, "deletePhoto.png", "deleteUpload",
              &PUFirstViewController::deleteUpload);
}

// Slides the panel up until its bottom meets the view's bottom: in a view 480 points high, a
// 195-point panel stops at y = 285.
void PUFirstViewController::showSheet(Sheet& sheet) {
    const double viewHeight = view()->frame().size.height;
    sheet.dimming->setHidden(false);
    // The dimming layer comes forward first and the panel second. The other way round, the dimming
    // layer would cover the panel and take its taps.
    view()->bringSubviewToFront(sheet.dimming.get());
    view()->bringSubviewToFront(sheet.panel.get());
    // The animation block holds its own shared pointer to the panel, so it does not depend on the
    // Sheet reference staying valid.
    auto panel = sheet.panel;
    ui::ViewAnimation::animate(kSheetSeconds, [panel, viewHeight] {
        ui::Rect frame = panel->frame();
        frame.origin.y = viewHeight - frame.size.height;
        panel->setFrame(frame);
    });
}

// The dimming layer disappears at once while the panel is still sliding down, so isSheetShown
// already answers false during the animation.
void PUFirstViewController::hideSheet(Sheet& sheet) {
    const double viewHeight = view()->frame().size.height;
    sheet.dimming->setHidden(true);
    auto panel = sheet.panel;
    ui::ViewAnimation::animate(kSheetSeconds, [panel, viewHeight] {
        ui::Rect frame = panel->frame();
        frame.origin.y = viewHeight;
        panel->setFrame(frame);
    });
}

// Names other than "help" and "photo" select the error sheet. Before the sheets are built the
// dimming pointer is null, and the answer is false.
bool PUFirstViewController::isSheetShown(const std::string& which) const {
    const Sheet& sheet = which == "help" ? m_helpSheet : which == "photo" ? m_photoSheet : m_errorSheet;
    return sheet.dimming && !sheet.dimming->isHidden();
}

// The library screens work on the same photo list, so the grid is rebuilt each time this screen
// comes back. Resetting the bar item matters after a finished batch: with the Done item still up,
// submit would close the flow instead of sending newly added photos.
void PUFirstViewController::viewWillAppear(bool animated) {
    MenuPageViewController::viewWillAppear(animated);
    setPublishItem();
    createNineMatrix();
    refreshNineMatrix();
}

// The Publish and Done items both call submit, which tells them apart by m_rightItem; the state
// and the visible item must therefore change together. The old item is removed first so that two
// never stand side by side.
void PUFirstViewController::setPublishItem() {
    navigationBar()->removeRightItem();
    m_rightItem = RightItem::Publish;
    navigationBar()->addRightItemWithTitle(kPublishTitle, weak_from_this(), "submit",
                                           actionOf(&PUFirstViewController::submit));
}

// Used while uploads run: with no item in the bar, the user cannot start a second batch.
void PUFirstViewController::removeRightItem() {
    navigationBar()->removeRightItem();
    m_rightItem = RightItem::None;
}

void PUFirstViewController::setDoneItem() {
    navigationBar()->removeRightItem();
    m_rightItem = RightItem::Done;
    navigationBar()->addRightItemWithTitle(kDoneTitle, weak_from_this(), "submit",
                                           actionOf(&PUFirstViewController::submit));
}

// ===================================================================
// The grid

void PUFirstViewController::createNineMatrix() {
    // Walks a copy of the subview list, because removing a view changes the grid's own list during
    // the loop.
    for (auto subview : std::vector<std::shared_ptr<ui::View>>(m_grid->subviews()))
        subview->removeFromSuperview();
    m_tiles.clear();
    m_addCell.reset();
    const int photos = static_cast<int>(m_allArray->size());
    // Runs one step past the last photo; that extra position is where the add cell goes.
    for (int i = 0; i <= photos; ++i) {
        // Positions fill row by row: i = 4 is column 1, row 1, so x = 16 + 101 = 117 and y = 39 +
        // 101 = 140.
        const ui::Rect frame{16 + kCellStep * (i % 3), 39 + kCellStep * (i / 3), kCell, kCell};
        if (i < photos) {
            auto tile = CustomUploadView::initWithFrame(
                frame, (*m_allArray)[static_cast<std::size_t>(i)], weak_from_this(),
                "photoAction:", senderActionOf(&PUFirstViewController::photoAction), i);
            // The screen owns its tiles, so the callbacks hold it weakly. A strong pointer would
            // form a cycle, and neither would be released. A callback that comes after the screen
            // is gone does nothing.
            std::weak_ptr<ui::Responder> weak = weak_from_this();
            tile->setId3(weak);
            tile->setSel3([weak] {
                if (auto alive = std::dynamic_pointer_cast<PUFirstViewController>(weak.lock()))
                    alive->subUploadSuccess();
            });
            tile->setId4(weak);
            tile->setSel4([weak] {
                if (auto alive = std::dynamic_pointer_cast<PUFirstViewController>(weak.lock()))
                    alive->subUploadErr();
            });
            m_grid->addSubview(tile);
            m_tiles.push_back(tile);
        } else if (photos < std::min(m_keShangChuan, kMaxPhotos)) {
            m_addCell = ui::Button::buttonWithType(ui::ButtonType::Custom);
            m_addCell->setFrame(frame);
            m_addCell->setImage(ui::Image::imageNamed("addPhoto1.png"), ui::controlState::kNormal);
            m_addCell->setImage(ui::Image::imageNamed("addPhoto1.png"), ui::controlState::kHighlighted);
            m_addCell->setBackgroundColor(ui::Color::clearColor());
            m_addCell->addTarget(weak_from_this(),
                                 "addPhotoAction:", actionOf(&PUFirstViewController::addPhotoActionFromCell),
                                 ui::controlEvent::kTouchUpInside);
            m_grid->addSubview(m_addCell);
        }
    }
}

// Hands each tile its current record and has it redraw. The loop stops at the shorter of the two
// lists, since the shared photo list can grow elsewhere before the tiles are rebuilt.
void PUFirstViewController::refreshNineMatrix() {
    for (std::size_t i = 0; i < m_tiles.size() && i < m_allArray->size(); ++i) {
        m_tiles[i]->setDic((*m_allArray)[i]);
        m_tiles[i]->refreshUI();
    }
}

std::shared_ptr<CustomUploadView> PUFirstViewController::tileAt(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= m_tiles.size())
        return nullptr;
    return m_tiles[static_cast<std::size_t>(index)];
}

// Judges by the status in the records and not by m_uploadNow. Adding, opening and submitting
// photos are all blocked while this is true.
bool PUFirstViewController::anyUploading() const {
    for (const auto& photo : *m_allArray) {
        if (photo->status == PhotoRecord::kUploading)
            return true;
    }
    return false;
}

// An index outside the list is ignored. Erasing moves later photos down by one, so callers rebuild
// the grid at once; otherwise the old tiles' tags would point at the wrong photos.
void PUFirstViewController::removePhoto(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= m_allArray->size())
        return;
    m_allArray->erase(m_allArray->begin() + index);
}

// ===================================================================
// Photos

void PUFirstViewController::photoAction(ui::Control& sender) {
    // The tile's button carries its grid index added to a fixed base, so subtracting the base
    // gives the position in m_allArray.
    const int index = sender.tag() - CustomUploadView::kButtonTagBase;
    if (anyUploading() || index < 0 || static_cast<std::size_t>(index) >= m_allArray->size())
        return;
    const auto& photo = (*m_allArray)[static_cast<std::size_t>(index)];
    // An unsent photo opens the category screen, which answers through sure or delegate with the
    // index given here. An uploaded photo ignores the tap, and the remaining states lead to the
    // failure alert.
    if (photo->status == PhotoRecord::kNotSent) {
        auto category = PhotoTitleViewController::create();
        category->setDelegate(std::dynamic_pointer_cast<PhotoTitleDelegate>(shared_from_this()));
        category->setIndex_(index);
        category->setTitle_(photo->title);
        category->setImage_(photo->image);
        push(category);
        return;
    }
    if (photo->status == PhotoRecord::kUploaded)
        return;
    // The alert and the error sheet answer later without naming a photo, so the index is
    // remembered here for them.
    m_errPhoto = index;
    auto alert = ui::AlertView::create(
        std::string("提示"), photo->ErrString.empty() ? "上传失败" : photo->ErrString,
        std::dynamic_pointer_cast<ui::AlertViewDelegate>(shared_from_this()), std::string("删除"), {"确定"});
    alert->setTag(kFailedPhotoAlertTag);
    alert->show();
}

void PUFirstViewController::addPhotoActionFromCell() {
    if (anyUploading())
        return;
    showSheet(m_photoSheet);
}

void PUFirstViewController::openCermaAction() {
    using photos::ImagePickerController;
    // On a device without a camera the method ends here and the sheet stays open, leaving the
    // library button within reach.
    if (!ImagePickerController::isSourceTypeAvailable(ImagePickerController::SourceType::Camera))
        return;
    auto picker = ImagePickerController::create();
    picker->setSourceType(ImagePickerController::SourceType::Camera);
    picker->setAllowsEditing(true);
    picker->setDelegate(std::dynamic_pointer_cast<photos::ImagePickerControllerDelegate>(shared_from_this()));
    presentViewController(picker, true);
    hideSheet(m_photoSheet);
}

void PUFirstViewController::addPhotoAction() {
    // Passes the list itself, not a copy, so photos picked there land in m_allArray and appear
    // when this screen returns. "Ke_" is the total allowed, not what is left: with 6 allowed and 2
    // chosen it is still 6.
    auto library = ScreenFactory::shared().create(
        kLibraryScreen, ScreenValues()
                            .setObject("PUArr", m_allArray, std::to_string(m_allArray->size()) + " photos")
                            .set("Ke_", core::Value(std::min(m_keShangChuan, kMaxPhotos))));
    push(library);
    hideSheet(m_photoSheet);
}

void PUFirstViewController::imagePickerControllerDidFinishPickingMediaWithInfo(
    photos::ImagePickerController& picker, const photos::PickedMediaInfo& info) {
    // Keeps the screen alive until the method ends, whatever the dismissal releases.
    auto keep = shared_from_this();
    picker.dismissViewControllerAnimated(true);
    if (!info.originalImage)
        return;
    // The picture is resized before it is stored, and startUpload later sends this stored image,
    // not the camera's original.
    ui::ImagePtr image = CustomUploadView::imageWithImageSimple1(
        info.originalImage, CustomUploadView::targetSize(info.originalImage->size()));
    if (!image)
        return;
    m_allArray->push_back(PhotoRecord::initDic(image, info.mediaMetadata));
    createNineMatrix();
    refreshNineMatrix();
}

// Receives the category chosen for a photo. The label is stored as the title, which startUpload
// later turns into the code that is sent.
void PUFirstViewController::sure(const std::string& label, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= m_allArray->size())
        return;
    (*m_allArray)[static_cast<std::size_t>(index)]->title = label;
    createNineMatrix();
    refreshNineMatrix();
}

// The category screen's request to drop the photo at this index.
void PUFirstViewController::delegate(int index) {
    removePhoto(index);
    createNineMatrix();
    refreshNineMatrix();
}

// ===================================================================
// Uploads

void PUFirstViewController::startUpload(int index) {
    // The index must already be valid for m_allArray; callers make sure of that, as just the tile
    // lookup is checked here.
    auto tile = tileAt(index);
    const auto& photo = (*m_allArray)[static_cast<std::size_t>(index)];
    if (!tile)
        return;
    // Joins the member's id, the stay's order id and the photo's own data into one request, so the
    // tile needs nothing more from this screen to send it.
    UploadRequestRecord record;
    record.userid = MyLirvoObject::sharedMyLirvoObject()->userid();
    record.sid = PhotoTitleViewController::codeOf(photo->title);
    record.orderid = core::textOrEmpty(m_beforeDic["orderid"]);
    record.image = photo->image;
    record.Latitude = photo->Latitude;
    record.Longitude = photo->Longitude;
    record.DateTime = photo->DateTime;
    record.Model = photo->Model;
    // The request has to be in the tile before reloadStart sets the upload going.
    tile->setRequestDic(std::move(record));
    tile->reloadStart();
}

void PUFirstViewController::submit() {
    // With the Done item showing, the same button asks for the tab bar again and closes the whole
    // flow instead of uploading.
    if (m_rightItem == RightItem::Done) {
        core::NotificationCenter::defaultCenter().post(AppTabBarController::kShowTabBarNotification);
        dismissViewControllerAnimated(true);
        return;
    }
    if (m_allArray->empty() || anyUploading())
        return;
    // A batch needs at least one unsent photo; failed ones alone do not start it, as they go
    // through the error sheet. Once it starts, failed photos are sent along: two unsent, one
    // failed and one uploaded make three uploads. Photos with status kMayBeStored are left out,
    // because resending them needs the user's consent.
    bool anyNew = false;
    int untitled = 0;
    for (const auto& photo : *m_allArray) {
        anyNew = anyNew || photo->status == PhotoRecord::kNotSent;
        if ((photo->status == PhotoRecord::kNotSent || photo->status == PhotoRecord::kFailed) &&
            photo->title == PhotoRecord::kNoCategoryTitle)
            ++untitled;
    }
    if (!anyNew)
        return;
    // One photo without a category holds back the whole batch. The alert has no delegate, so its
    // button just closes it.
    if (untitled > 0) {
        auto alert = ui::AlertView::create(std::string("提示"), format("您有%d张图片未选类型！", untitled),
                                           {}, std::string("确定"));
        alert->setTag(0);
        alert->show();
        return;
    }
    // Goes before the first upload starts, so that a second tap cannot send the same photos again.
    removeRightItem();
    for (std::size_t i = 0; i < m_allArray->size(); ++i) {
        const int status = (*m_allArray)[i]->status;
        if (status == PhotoRecord::kNotSent || status == PhotoRecord::kFailed) {
            startUpload(static_cast<int>(i));
            ++m_uploadNow;
        }
    }
}

// Counts one answer of the batch: three uploads go 3, 2, 1, 0, and the last brings up the Done
// item. The count is held at zero and never stays negative.
void PUFirstViewController::subUploadSuccess() {
    if (--m_uploadNow <= 0) {
        m_uploadNow = 0;
        setDoneItem();
    }
    updateCounters();
}

// A failure is an answer too, so it also counts towards the end of the batch. The counter line is
// left alone because it shows uploaded photos only.
void PUFirstViewController::subUploadErr() {
    if (--m_uploadNow <= 0) {
        m_uploadNow = 0;
        setDoneItem();
    }
}

// Recounts from the records instead of adding one per call. With an allowance of 6 and 2 uploaded
// here, the labels show 2 + 9 - 6 = 5 and "2/6".
void PUFirstViewController::updateCounters() {
    int done = 0;
    for (const auto& photo : *m_allArray)
        done += photo->status == PhotoRecord::kUploaded ? 1 : 0;
    if (m_keShangChuan == kMaxPhotos && m_labelCell7) {
        m_labelCell7->setText(format("%d/9", done));
    } else if (m_keShangChuan < kMaxPhotos && m_labelCell7 && m_labelCell07) {
        m_labelCell07->setText(format("%d", done + kMaxPhotos - m_keShangChuan));
        m_labelCell7->setText(format("%d/%d", done, m_keShangChuan));
    }
}

void PUFirstViewController::restartUpload() {
    hideSheet(m_errorSheet);
    if (m_errPhoto < 0 || static_cast<std::size_t>(m_errPhoto) >= m_allArray->size())
        return;
    // A photo the service may have stored already goes again only when the user says so.
    if ((*m_allArray)[static_cast<std::size_t>(m_errPhoto)]->status == PhotoRecord::kMayBeStored) {
        // The sending then waits for alertViewClickedButtonAtIndex, which calls uploadAgain when
        // the second button is chosen.
        const ChangeOutcomeTable& table = CustomUploadView::kOutcomes;
        auto question =
            ui::AlertView::create(std::string("提示"), table.askAgain,
                                  std::dynamic_pointer_cast<ui::AlertViewDelegate>(shared_from_this()),
                                  std::string("取消"), {table.againButton});
        question->setTag(kUploadAgainAlertTag);
        question->show();
        return;
    }
    uploadAgain();
}

void PUFirstViewController::uploadAgain() {
    // Checked again because this can run from an alert's answer, some time after restartUpload
    // looked at the list.
    if (m_errPhoto < 0 || static_cast<std::size_t>(m_errPhoto) >= m_allArray->size())
        return;
    startUpload(m_errPhoto);
    removeRightItem();
    // A retry is a batch of one, so its single answer, good or bad, brings the Done item up.
    m_uploadNow = 1;
}

// Removes the photo remembered in m_errPhoto from the list; nothing is sent to the service here.
void PUFirstViewController::deleteUpload() {
    hideSheet(m_errorSheet);
    removePhoto(m_errPhoto);
    createNineMatrix();
    refreshNineMatrix();
}

// ===================================================================
// Sheets, alerts and leaving

void PUFirstViewController::WenHao() {
    showSheet(m_helpSheet);
}

void PUFirstViewController::backViewWenHaoAction() {
    hideSheet(m_helpSheet);
}

void PUFirstViewController::backViewPhotoAction() {
    hideSheet(m_photoSheet);
}

void PUFirstViewController::backViewErrAction() {
    hideSheet(m_errorSheet);
}

// Leaves at once only when the list is empty. Running uploads are checked first, so their question
// takes precedence over the general one about photos. Both alerts report back here as delegate,
// under different tags.
void PUFirstViewController::back() {
    auto self = std::dynamic_pointer_cast<ui::AlertViewDelegate>(shared_from_this());
    if (anyUploading()) {
        auto alert = ui::AlertView::create(std::string("提示"), "正在上传确定退出？", self,
                                           std::string("取消"), {"离开"});
        alert->setTag(kLeaveWhileUploadingAlertTag);
        alert->show();
        return;
    }
    if (m_allArray->empty()) {
        popSelf();
        return;
    }
    auto alert = ui::AlertView::create(std::string("提示"), "您的照片未上传，是否确定离开当前页面？", self,
                                       std::string("取消"), {"离开"});
    alert->setTag(kLeaveWithPhotosAlertTag);
    alert->show();
}

void PUFirstViewController::leave() {
    // The uploads go on; nothing of them reaches this screen or its tiles.
    for (const auto& tile : m_tiles)
        tile->detachRequest();
    popSelf();
}

// One handler serves the alerts that name this screen as delegate, told apart by tag. Index 0 is
// the cancel title and index 1 the first of the other buttons.
void PUFirstViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
    switch (alert.tag()) {
    case kFailedPhotoAlertTag:
        // In this alert the cancel position holds 删除, so index 0 removes the photo, while index 1
        // opens the sheet with retry and delete.
        if (buttonIndex == 0) {
            removePhoto(m_errPhoto);
            createNineMatrix();
            refreshNineMatrix();
        } else if (buttonIndex == 1) {
            showSheet(m_errorSheet);
        }
        break;
    case kUploadAgainAlertTag:
        if (buttonIndex == 1)
            uploadAgain();
        break;
    case kLeaveWhileUploadingAlertTag:
    case kLeaveWithPhotosAlertTag:
        if (buttonIndex == 1)
            leave();
        break;
    default:
        break;
    }
}

} // namespace lirvo
