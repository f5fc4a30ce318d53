/*
 * Loads the member's stays at one hotel and lays each out as a table row of photos with review
 * badges. viewDidLoad builds the legend and the table, then reloadView sends the request; the
 * answer comes back through the service callbacks, and serviceFinished swaps m_myPhotoWallArray
 * and reloads the table. The table methods read that array, and both the row height and the cell
 * layout take their size from rowHeightFor. A tap finds its way back through the row stored in the
 * cell and the photo index stored in the button's tag.
 */
#include "review/MyPhotoWallViewController.h"

#include "core/ValueText.h"
#include "review/MyPhotoViewController.h"
#include "review/PhotoWallCell.h"
#include "service/MyLirvoObject.h"
#include "service/MyPhotoService.h"
#include "service/ServiceBase.h"
#include "shell/LoadingAnimation.h"
#include "shell/MyNavigationBar.h"
#include "shell/ReadFailure.h"
#include "shell/ScreenFactory.h"
#include "shell/UrlImageButton.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/SystemLook.h"
#include "ui/TableView.h"

#include <cstdio>

namespace lirvo {

namespace {

// cellForRowAtIndexPath spaces its photo lines with a literal 80; the two must stay equal, or
// photos and row heights drift apart.
constexpr double kLineHeight = 80; // points per line of three photos

void addLegend(ui::View& bar, const char* image, double x, const char* title, double labelX) {
    auto badge = std::make_shared<ui::ImageView>(ui::Rect{x, 13.5, 12, 12});
    badge->setImage(ui::Image::imageNamed(image));
    bar.addSubview(badge);
    auto label = std::make_shared<ui::Label>(ui::Rect{labelX, 16, 60, 10});
    label->setFont(ui::Font::systemFontOfSize(10));
    label->setText(title);
    // Clear, so the legend's background picture shows behind the text.
    label->setBackgroundColor(ui::Color::clearColor());
    bar.addSubview(label);
}

} // namespace

std::shared_ptr<MyPhotoWallViewController> MyPhotoWallViewController::create() {
    return std::make_shared<MyPhotoWallViewController>();
}

void MyPhotoWallViewController::registerScreen() {
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues& values) {
        auto screen = create();
        // A null value leaves the member an empty string, so the screen still opens, with an empty
        // hotel id in its request.
        if (!values.value("hotelId").isNull())
            screen->setHotelId(values.value("hotelId").description());
        if (!values.value("hotelName").isNull())
            screen->setHotelName(values.value("hotelName").description());
        return std::static_pointer_cast<ui::ViewController>(screen);
    });
}

MyPhotoWallViewController::~MyPhotoWallViewController() {
    // The table and the service may be held elsewhere and outlive this screen, so both lose their
    // pointers to it. Either is null if the view never loaded.
    if (m_photoWallTableView) {
        m_photoWallTableView->setDelegate({});
        m_photoWallTableView->setDataSource({});
    }
    if (m_myPhotoService)
        m_myPhotoService->setDelegate({});
}

// The numbers in the file names do not follow the states: 1 and above gives type_1, 0 gives type_2
// and anything negative gives type_3. The legend in viewDidLoad pairs the same images with their
// words.
std::string MyPhotoWallViewController::badgeImageName(int shenhe) {
    if (shenhe >= 1)
        return "photo_wall_check_type_1.png";
    if (shenhe < 0)
        return "photo_wall_check_type_3.png";
    return "photo_wall_check_type_2.png";
}

double MyPhotoWallViewController::rowHeightFor(std::size_t photos, bool last) {
    // Adding 2 before the whole-number division rounds up to full lines. 4 photos make 2 lines and
    // 200 points, or 220 in the last row; a stay without photos keeps the 40.
    return static_cast<double>((photos + 2) / 3) * kLineHeight + 40 + (last ? 20 : 0);
}

void MyPhotoWallViewController::viewDidLoad() {
    // The title is taken from m_hotelName here, so the name has to be set before the view loads.
    buildPage(m_hotelName, true);
    view()->setBackgroundColor(ui::Color::colorWithWhite(244.0 / 255, 1));
    const double s = ui::SystemLook::statusBarInset();
    const ui::Size size = view()->frame().size;

    auto legend = std::make_shared<ui::ImageView>(ui::Rect{0, s + 45, size.width, 43});
    legend->setImage(ui::Image::imageNamed("photo_wall_top_bg.png"));
    addLegend(*legend, "photo_wall_check_type_1.png", 11, "已通过", 29.5);
    addLegend(*legend, "photo_wall_check_type_3.png", 76, "未通过", 94);
    addLegend(*legend, "photo_wall_check_type_2.png", 139, "待审核", 158);
    view()->addSubview(legend);

    auto me = std::static_pointer_cast<MyPhotoWallViewController>(shared_from_this());
    // The table starts 4.5 points above the legend's lower edge (83.5 against 45 + 43) and, being
    // added later, lies over it.
    m_photoWallTableView =
        std::make_shared<ui::TableView>(ui::Rect{0, s + 83.5, size.width, size.height - 83.5 - s});
    m_photoWallTableView->setBackgroundColor(ui::Color::clearColor());
    m_photoWallTableView->setBackgroundView(nullptr);
    m_photoWallTableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    m_photoWallTableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    m_photoWallTableView->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    view()->addSubview(m_photoWallTableView);
    view()->bringSubviewToFront(navigationBar().get());

    // Set before reloadView, which reads the user id and key from it and sends empty strings while
    // it is null.
    m_SO = MyLirvoObject::sharedMyLirvoObject();
    reloadView();
}

void MyPhotoWallViewController::navLeftItemClicked() {
    back();
}

void MyPhotoWallViewController::reloadView() {
    if (!m_myPhotoService)
        m_myPhotoService = std::make_shared<MyPhotoService>();
    // The delegate is in place before the request goes out, so no callback of that request can be
    // missed.
    m_myPhotoService->setDelegate(std::static_pointer_cast<ServiceDelegate>(
        std::static_pointer_cast<MyPhotoWallViewController>(shared_from_this())));
    m_myPhotoService->getMyPhotoWallList(core::Value::dictionary({
        {"userid", core::Value(m_SO ? m_SO->userid() : std::string())},
        {"hotelid", core::Value(m_hotelId)},
        {"page", core::Value(std::to_string(m_page))},
        {"pagesize", core::Value("20")},
        {"key", core::Value(m_SO ? m_SO->key() : std::string())},
    }));
}

void MyPhotoWallViewController::serviceStarted(int) {
    // Both serviceFinished and serviceFailed stop this animation as their first step, before any
    // early return.
    loadingAnimation::startLoadingAnimation(*view());
}

void MyPhotoWallViewController::serviceFailed(int, const std::optional<core::Error>& error) {
    loadingAnimation::stopLoadingAnimation(*view());
    // The service tells a connection that failed and a time-out itself.
    ReadFailure::tellFailure(error);
}

void MyPhotoWallViewController::serviceFinished(int handle) {
    loadingAnimation::stopLoadingAnimation(*view());
    // The callback carries only a handle, so the service's state is checked too: only an answer to
    // the photo wall request may touch the wall.
    if (handle != ServiceBase::kMyPhotoServiceHandle || !m_myPhotoService ||
        m_myPhotoService->myPhotoServiceState() != MyPhotoService::kPhotoWallState)
        return;
    // Stays that did not arrive are told; the wall keeps what it shows.
    if (const ReadVerdict& verdict = m_myPhotoService->readVerdict(); !verdict.isAnswered()) {
        ReadFailure::tell(verdict);
        return;
    }
    std::vector<std::shared_ptr<MyPhotoWallItem>> stays;
    for (const auto& entry : *m_myPhotoService->myPhotoHotelArray()) {
        // Entries of another kind and null pointers are dropped here, which is why the table
        // methods can dereference a stay without a check.
        if (const auto* stay = std::get_if<std::shared_ptr<MyPhotoWallItem>>(&entry); stay && *stay)
            stays.push_back(*stay);
    }
    // An answer without stays leaves the earlier ones in place; otherwise the new list replaces
    // the old one as a whole.
    if (!stays.empty())
        m_myPhotoWallArray = std::move(stays);
    m_photoWallTableView->reloadData();
}

std::size_t MyPhotoWallViewController::photoCount(std::size_t row) const {
    // The row must already be checked against the array. A stay whose photo list is null counts as
    // 0 photos, so the loop in cellForRowAtIndexPath never dereferences that list.
    const auto& photos = m_myPhotoWallArray[row]->photos;
    return photos ? photos->size() : 0;
}

int MyPhotoWallViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(m_myPhotoWallArray.size());
}

std::optional<double> MyPhotoWallViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                         const ui::IndexPath& indexPath) {
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= m_myPhotoWallArray.size())
        return std::nullopt;
    const auto row = static_cast<std::size_t>(indexPath.row);
    // The last row gets 20 points more, so a row's height depends on its place as well as on its
    // photos.
    return rowHeightFor(photoCount(row), row + 1 == m_myPhotoWallArray.size());
}

std::shared_ptr<ui::TableViewCell>
MyPhotoWallViewController::cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<PhotoWallCell>(
        tableView.dequeueReusableCellWithIdentifier(PhotoWallCell::kReuseIdentifier));
    if (!cell)
        cell =
            std::make_shared<PhotoWallCell>(ui::TableViewCellStyle::Default, PhotoWallCell::kReuseIdentifier);
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= m_myPhotoWallArray.size())
        return cell;
    const auto row = static_cast<std::size_t>(indexPath.row);
    const MyPhotoWallItem& stay = *m_myPhotoWallArray[row];
    // imageButtonClicked finds the stay through this number, so it has to be renewed each time a
    // cell is reused.
    cell->setRow(indexPath.row);
    cell->titleLabel().setText(core::textOrEmpty(stay.xinghao));
    int year = 0, month = 0, day = 0;
    // All three numbers must be read; text after the day is ignored. %d reads decimal, so "03" and
    // "08" become 3 and 8 and lose their leading zero.
    if (stay.rztm.isString() &&
        std::sscanf(stay.rztm.stringValue().c_str(), "%d-%d-%d", &year, &month, &day) == 3) {
        cell->monthLabel().setText(std::to_string(month) + "月");
        cell->dayLabel().setText(std::to_string(day) + "日");
    } else {
        // Written out because a reused cell would otherwise keep the date of the stay it showed
        // before.
        cell->monthLabel().setText("0月");
        cell->dayLabel().setText("0日");
    }

    // A reused cell still holds the photos and badges of its former stay, and they would pile up
    // beneath the new ones.
    const auto previous = cell->containerView().subviews(); // a copy: removal changes the list
    for (const auto& old : previous)
        old->removeFromSuperview();
    // The buttons are held by the table, which this screen holds, so they point back weakly and a
    // tap after the screen is gone does nothing.
    std::weak_ptr<ui::Responder> weak = weak_from_this();
    const std::size_t count = photoCount(row);
    for (std::size_t j = 0; j < count; ++j) {
        const MyPhotoItem& photo = *(*stay.photos)[j];
        const double column = static_cast<double>(j % 3);
        const double line = static_cast<double>(j / 3);
        auto frame = std::make_shared<ui::ImageView>(ui::Rect{48 + 90 * column, 50 + 80 * line, 71.5, 72.5});
        frame->setImage(ui::Image::imageNamed("photo_wall_photo_bg.png"));
        // The button lies inside this image view, so the image view has to let touches through.
        frame->setUserInteractionEnabled(true);
        auto button = std::make_shared<UrlImageButton>(ui::Rect{2, 0, 67.5, 67.5});
        // Set before the url is handed over, so the default cannot overwrite a picture that call
        // puts in.
        button->setImage(ui::Image::imageNamed("photo_default_image.png"), ui::controlState::kNormal);
        button->setImageFromUrl(false, core::textOrEmpty(photo.pic));
        // The index within the stay, which imageButtonClicked passes on as the viewer's start
        // page.
        button->setTag(static_cast<int>(j));
        button->addTarget(
            weak, "imageButtonClicked:",
            [weak](ui::Control& sender, const ui::Event*) {
                if (auto alive = std::dynamic_pointer_cast<MyPhotoWallViewController>(weak.lock()))
                    alive->imageButtonClicked(sender);
            },
            ui::controlEvent::kTouchUpInside);
        frame->addSubview(button);
        cell->containerView().addSubview(frame);
        // Added to the container after the frame, not inside it, so it can stick out over the
        // frame's upper left corner: 45.5, 46 for the first photo.
        auto badge = std::make_shared<ui::ImageView>(
            ui::Rect{frame->frame().origin.x - 2.5, frame->frame().origin.y - 4, 12, 12});
        badge->setImage(ui::Image::imageNamed(badgeImageName(photo.shenhe.intValue())));
        badge->setTag(kBadgeTagBase + static_cast<int>(j));
        cell->containerView().addSubview(badge);
    }
    const double height = rowHeightFor(count, false);
    // The same sum as in heightForRowAtIndexPath, so the container fills its row. The line uses
    // the height without the last row's extra 20 and ends that much earlier.
    const double rowHeight = rowHeightFor(count, row + 1 == m_myPhotoWallArray.size());
    ui::Rect container = cell->containerView().frame();
    container.size.height = rowHeight;
    container.size.width = tableView.bounds().size.width;
    cell->containerView().setFrame(container);
    // The first row's line starts 15 points down and is 15 shorter, so it ends at the same height;
    // later rows start at 0 and join the line above.
    cell->colLineView().setFrame(row == 0 ? ui::Rect{22, 15, 1, height - 15} : ui::Rect{22, 0, 1, height});
    return cell;
}

// The stay is the one of the nearest cell holding the button, however deep
// the cell keeps its content.
void MyPhotoWallViewController::imageButtonClicked(ui::Control& sender) {
    ui::View* view = sender.superview();
    while (view != nullptr && dynamic_cast<PhotoWallCell*>(view) == nullptr)
        view = view->superview();
    auto* cell = dynamic_cast<PhotoWallCell*>(view);
    // No cell was found above the button, or the cell's row no longer fits the array, which a
    // reload may have replaced since.
    if (cell == nullptr || cell->row() < 0 ||
        static_cast<std::size_t>(cell->row()) >= m_myPhotoWallArray.size())
        return;
    const auto& stay = *m_myPhotoWallArray[static_cast<std::size_t>(cell->row())];
    // The viewer gets its own copy of the list but shares the items. The type must stay exactly
    // this one, since the viewer's any_cast accepts no other.
    std::vector<std::shared_ptr<MyPhotoItem>> photos;
    if (stay.photos)
        photos = *stay.photos;
    push(ScreenFactory::shared().create(
        kViewerScreen, ScreenValues()
                           .set("currentPage", core::Value(sender.tag()))
                           .setObject("imageArray", photos, std::to_string(photos.size()) + " photos")));
}

} // namespace lirvo
