/*
 * Shows a hotel's reviews under a band of scores and fetches them page by page. viewDidLoad builds
 * the views and calls reloadView, which asks for the page in m_page; serviceFinished appends the
 * rows, refreshes the scores and may ask for another page at once. Scrolling near the end asks for
 * more as well. m_getMoreBool works as a lock: while it is true, neither of these two paths asks
 * for a page. It is raised with each step of m_page and stays raised after the last page; when a
 * later page fails, pageFailed steps back and opens the lock.
 */
#include "review/CommentListViewController.h"

#include "core/ValueText.h"
#include "hotel/CommentImgView.h"
#include "hotel/MyPercentView.h"
#include "review/CommentRowView.h"
#include "review/MyRatingView.h"
#include "service/HotelDetailService.h"
#include "service/ServiceBase.h"
#include "shell/ControlActions.h"
#include "shell/HexColor.h"
#include "shell/LoadingAnimation.h"
#include "shell/MeasuredText.h"
#include "shell/MyNavigationBar.h"
#include "shell/ReadFailure.h"
#include "shell/ScoreText.h"
#include "shell/ScreenFactory.h"
#include "shell/StackMoves.h"
#include "shell/StretchedImage.h"
#include "shell/UrlImageButton.h"
#include "ui/SystemLook.h"

#include <algorithm>

namespace lirvo {

namespace {

// Has to match the font size CommentRowView gives its comment label, because textHeight measures
// with this one.
constexpr double kTextFontSize = 12; // points

// A value the reply left out (null) shows as nothing, never as "(null)".
std::string shownText(const core::Value& value) {
    return core::textOrEmpty(value);
}
constexpr double kTextMaxHeight = 2000; // points

} // namespace

std::shared_ptr<CommentListViewController> CommentListViewController::create() {
    return std::make_shared<CommentListViewController>();
}

// Both values are optional and leave an empty string when absent. They are set before the screen
// is handed out, since viewDidLoad already sends the hotel id with its first request.
void CommentListViewController::registerScreen() {
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues& values) {
        auto screen = create();
        if (!values.value("hotelId").isNull())
            screen->setHotelId(values.value("hotelId").stringValue());
        if (!values.value("zongfen").isNull())
            screen->setZongfen(values.value("zongfen").stringValue());
        return std::static_pointer_cast<ui::ViewController>(screen);
    });
}

// Each member is tested first because a screen destroyed before viewDidLoad has no table, service
// or gauge yet.
CommentListViewController::~CommentListViewController() {
    if (m_commentTableView) {
        m_commentTableView->setDelegate({});
        m_commentTableView->setDataSource({});
    }
    if (m_hotelDetailService)
        m_hotelDetailService->setDelegate({});
    if (m_percentView)
        m_percentView->stopCounting();
}

void CommentListViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // Needs a shared owner, which create provides; on a screen held in any other way
    // shared_from_this would throw.
    auto me = std::static_pointer_cast<CommentListViewController>(shared_from_this());
    std::weak_ptr<CommentListViewController> weak = me;
    view()->setBackgroundColor(ui::Color::whiteColor());
    // Page, lock and rows are reset together, so that the first answer is appended to an empty
    // list as page 1.
    m_page = 1;
    m_getMoreBool = false;
    m_hotelDetailService = std::make_shared<HotelDetailService>();
    m_hotelDetailService->setDelegate(std::static_pointer_cast<ServiceDelegate>(me));
    m_hotelCommentArray.clear();

    m_navigationBar = MyNavigationBar::initWithBgImage();
    m_navigationBar->setTitle(kTitle);
    m_navigationBar->addLeftItemWithStyle(
        MyNavigationBar::kLeftBack, weak,
        "navLeftItemClicked:", controlActions::boundTo(weak)(&CommentListViewController::navLeftItemClicked));
    view()->addSubview(m_navigationBar);

    const double top = ui::SystemLook::statusBarInset();
    const ui::Rect bounds = view()->bounds();
    m_headerView = std::make_shared<ui::View>(ui::Rect{0, ui::SystemLook::contentTop(), bounds.width(), 77});
    m_headerView->setBackgroundColor(hexColor::colorWithHexString("E9E9E9"));
    view()->addSubview(m_headerView);

    m_percentView = std::make_shared<MyPercentView>(ui::Rect{8, 12, 52, 52}, 26);
    m_percentView->percentLabel().setFont(ui::Font::systemFontOfSize(16));
    m_headerView->addSubview(m_percentView);
    auto bar = [this](double x, double y, const char* title) {
        auto rating = std::make_shared<MyRatingView>(ui::Rect{x, y, 123, 15});
        rating->titleLabel().setText(title);
        m_headerView->addSubview(rating);
        return rating;
    };
    // The captions do not follow the member names: the environment bar reads 性价比 and the service
    // bar 交通. reloadTableView fills them from huanjing and fuwu, and cellForRowAtIndexPath pairs
    // the same fields with the same captions, so a change to one pairing has to be made in both
    // places.
    m_environmentView = bar(75, 19, "性价比");
    m_facilityView = bar(199, 19, "设   施");
    m_serviceView = bar(75, 42, "交   通");
    m_sanitationView = bar(199, 42, "卫   生");

    // The inset added to the top is taken off the height again, so the bottom edge stays in the
    // same place whatever the inset is.
    m_commentTableView =
        std::make_shared<ui::TableView>(ui::Rect{0, 121 + top, bounds.width(), bounds.height() - 111 - top});
    m_commentTableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    m_commentTableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    m_commentTableView->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    view()->addSubview(m_commentTableView);

    // Comes last because the answer's handler uses the gauge, the bars and the table created
    // above.
    reloadView();
}

// Asks for whatever page m_page holds, so callers set m_page, and the lock where it applies,
// before they call this. The page number travels as text, not as an integer.
void CommentListViewController::reloadView() {
    if (!m_hotelDetailService)
        m_hotelDetailService = std::make_shared<HotelDetailService>();
    m_hotelDetailService->setDelegate(std::static_pointer_cast<ServiceDelegate>(
        std::static_pointer_cast<CommentListViewController>(shared_from_this())));
    m_hotelDetailService->getHotelComment(core::Value::dictionary(
        {{"hotelId", core::Value(m_hotelId)}, {"page", core::Value(std::to_string(m_page))}}));
}

void CommentListViewController::navLeftItemClicked() {
    stackMoves::popTop(*this);
}

// ===================================================================
// Service

void CommentListViewController::serviceStarted(int) {
    loadingAnimation::startLoadingAnimation(*view());
}

void CommentListViewController::serviceFinished(int handle) {
    // Stopped before any of the early returns below, so an answer that is ignored or refused still
    // ends the animation begun in serviceStarted.
    loadingAnimation::stopLoadingAnimation(*view());
    if (handle != ServiceBase::kHotelDetailServiceHandle || !m_hotelDetailService ||
        m_hotelDetailService->detailServiceState() != HotelDetailService::kCommentState)
        return;
    const ReadVerdict& verdict = m_hotelDetailService->readVerdict();
    if (!verdict.isAnswered()) {
        pageFailed(verdict, false);
        return;
    }
    const auto& reviews = *m_hotelDetailService->hotelCommentArray();
    // An empty page changes neither rows nor lock. After a request for a further page the lock is
    // still raised, so paging ends there.
    if (reviews.empty())
        return;
    m_hotelCommentArray.insert(m_hotelCommentArray.end(), reviews.begin(), reviews.end());
    // Opens the lock again unless this was the last page: page 1 of 3 gives false, page 3 of 3
    // gives true.
    m_getMoreBool = m_page >= m_hotelDetailService->totalPage().intValue();
    // The reload comes before the check below, which compares the height of the table's content,
    // new rows included, with the visible height.
    reloadTableView();
    askNextPageIfRowsDoNotFill();
}

void CommentListViewController::serviceFailed(int, const std::optional<core::Error>& error) {
    loadingAnimation::stopLoadingAnimation(*view());
    // The service tells a connection that failed and a time-out itself.
    pageFailed(ReadVerdict::unreadable(), !ReadFailure::screenTells(error, true));
}

void CommentListViewController::pageFailed(const ReadVerdict& verdict, bool told) {
    // Without rows there is nothing to page from: only the reload asks, for page 1.
    const bool rows = !m_hotelCommentArray.empty();
    // With rows shown, m_page goes back to the last page that arrived: if page 3 fails it becomes
    // 2, and the next step asks for 3 again.
    if (rows && m_page > 1)
        --m_page;
    // With rows the lock opens, so scrolling can retry. Without rows it closes, so scrolling
    // cannot skip ahead to page 2.
    m_getMoreBool = !rows;
    if (!told)
        ReadFailure::tellOrOfferReload(
            verdict,
            std::static_pointer_cast<ui::AlertViewDelegate>(
                std::static_pointer_cast<CommentListViewController>(shared_from_this())),
            kReloadAlertTag);
}

void CommentListViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
    if (alert.tag() != kReloadAlertTag || buttonIndex == alert.cancelButtonIndex())
        return;
    // The page that failed: the first, or the one after the rows shown.
    if (!m_hotelCommentArray.empty()) {
        // Repeats the step that pageFailed took back, for example from 2 to 3 again, and raises
        // the lock so that a scroll does not ask for a further page meanwhile.
        ++m_page;
        m_getMoreBool = true;
    }
    reloadView();
}

// Each answer that brings rows ends here, so short pages follow one another without a touch until
// the content is taller than the table or the last page is in. A content height equal to the
// table's still counts as not filled.
void CommentListViewController::askNextPageIfRowsDoNotFill() {
    if (m_getMoreBool || m_commentTableView->contentSize().height > m_commentTableView->bounds().height())
        return;
    m_getMoreBool = true;
    ++m_page;
    reloadView();
}

void CommentListViewController::reloadTableView() {
    // A hotel score below 1, or none the reply can give, leaves the opener's; with none there
    // either, the ring shows no score.
    std::optional<double> score = scoreText::valueOf(m_hotelDetailService->zongfen());
    // A reply score of 0.6 gives way to the opener's, say 4.3. The opener's score is not held to
    // the lower limit of 1.
    if (!score || *score < 1)
        score = scoreText::valueOf(core::Value(m_zongfen));
    if (score)
        m_percentView->setPercent(static_cast<float>(*score), false);
    else
        m_percentView->setNoScore();
    m_environmentView->setValue(scoreText::text(m_hotelDetailService->huanjing()));
    m_facilityView->setValue(scoreText::text(m_hotelDetailService->sheshi()));
    m_serviceView->setValue(scoreText::text(m_hotelDetailService->fuwu()));
    m_sanitationView->setValue(scoreText::text(m_hotelDetailService->weisheng()));
    m_commentTableView->reloadData();
}

// ===================================================================
// Table

double CommentListViewController::textHeight(const CommentItem& item) {
    // Both the row height and the cell layout use this result, so they agree. The width is the
    // comment label's own; measuring with another would cut the text off or leave a gap.
    return measuredText::heightOfText(shownText(item.content), ui::Font::systemFontOfSize(kTextFontSize),
                                      CommentRowView::kTextWidth, kTextMaxHeight);
}

// A missing list and an empty one both count as no photos. cellForRowAtIndexPath relies on this
// before it takes the first photo.
bool CommentListViewController::hasPhotos(const CommentItem& item) {
    return item.pic && !item.pic->empty();
}

int CommentListViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(m_hotelCommentArray.size());
}

std::optional<double> CommentListViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                         const ui::IndexPath& indexPath) {
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= m_hotelCommentArray.size())
        return std::nullopt;
    const CommentItem& item = *m_hotelCommentArray[static_cast<std::size_t>(indexPath.row)];
    const double h = textHeight(item);
    const double photos = hasPhotos(item) ? kPhotoHeight : 0;
    // The two branches meet at the limit: 39 + 65 is 104. A text 60 points high with photos gives
    // 60 + 65 + 70 = 195; one of 15 without photos gives 104.
    return h >= kOneLineLimit ? h + 65 + photos : 104 + photos;
}

std::shared_ptr<ui::TableViewCell>
CommentListViewController::cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<CommentRowView>(
        tableView.dequeueReusableCellWithIdentifier(CommentRowView::kReuseIdentifier));
    if (!cell)
        cell = std::make_shared<CommentRowView>(ui::TableViewCellStyle::Default,
                                                CommentRowView::kReuseIdentifier);
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= m_hotelCommentArray.size())
        return cell;
    const CommentItem& item = *m_hotelCommentArray[static_cast<std::size_t>(indexPath.row)];
    const double h = textHeight(item);
    const bool photos = hasPhotos(item);
    const double p = photos ? kPhotoHeight : 0;
    // Raises short texts to 39, the same limit heightForRowAtIndexPath uses, so bubble and row
    // grow together.
    const double big = h > kOneLineLimit ? h : kOneLineLimit;

    ui::ImageView& container = cell->containerView();
    container.setImage(stretchedImage("hotel_comment_bg.png", 0, 30));
    ui::Rect frame = container.frame();
    // The bubble starts 25 points down the row. For a text of 60 with photos it is 60 + 35 + 70 =
    // 165 high and ends at 190, 5 points above the end of the 195 point row.
    frame.size.height = big + 35 + p;
    container.setFrame(frame);
    ui::Rect text = cell->commentView().frame();
    text.size.height = h;
    cell->commentView().setFrame(text);
    ui::Rect strip = cell->bottomView().frame();
    // Counted from the top of the bubble, not of the row: 60 + 13 + 70 = 143, so the 21 point
    // strip ends at 164, just inside the bubble.
    strip.origin.y = big + 13 + p;
    cell->bottomView().setFrame(strip);
    ui::Rect tile = cell->imageContainer().frame();
    // Counted from the top of the row, since the tile is a child of the cell: 60 + 40 = 100. Being
    // 65 high it ends at 165, above the strip, which starts at 25 + 143 = 168.
    tile.origin.y = big + 40;
    cell->imageContainer().setFrame(tile);
    // Set for every row, because a reused cell may still show the tile of an earlier review.
    cell->imageContainer().setHidden(!photos);

    cell->commentView().setText(shownText(item.content));
    cell->phoneLabel().setText(shownText(item.user));
    cell->dateLabel().setText(shownText(item.time));
    cell->iconButton().setTitle(scoreText::text(item.zongfen), ui::controlState::kNormal);
    cell->environmentLabel().setText(scoreText::text("性价比:", item.huanjing));
    cell->facilityLabel().setText(scoreText::text("设施:", item.sheshi));
    cell->serviceLabel().setText(scoreText::text("交通:", item.fuwu));
    cell->sanitationLabel().setText(scoreText::text("卫生:", item.weisheng));

    if (photos) {
        CommentImgView& tileView = cell->imageContainer();
        UrlImageButton& button = tileView.imageButton();
        const core::Value& small = item.pic->front()->image_pic160;
        const std::string address = core::textOrEmpty(small);
        // A reused cell that already has this picture's address is not told to load it again.
        if (address != cell->thumbnailAddress()) {
            button.setImageFromUrl(false, address);
            cell->setThumbnailAddress(address);
        }
        // The tag carries the row to the tap handler. It is read at the time of the tap, so a
        // reused button reports the row it was last filled for.
        button.setTag(indexPath.row);
        std::weak_ptr<CommentListViewController> weak =
            std::static_pointer_cast<CommentListViewController>(shared_from_this());
        // A reused cell still has the action from its earlier row. Without this step the actions
        // could pile up and one tap could open several viewers.
        button.removeTarget(nullptr, "imageButtonClicked:", ui::controlEvent::kTouchUpInside);
        button.addTarget(
            weak, "imageButtonClicked:",
            [weak](ui::Control& sender, const ui::Event*) {
                if (auto alive = weak.lock())
                    alive->imageButtonClicked(sender.tag());
            },
            ui::controlEvent::kTouchUpInside);
        tileView.titleLabel().setText(std::to_string(item.pic->size()) + "张客人实拍");
        cell->setUserInteractionEnabled(true);
        tileView.setUserInteractionEnabled(true);
        tileView.imageBgView().setUserInteractionEnabled(true);
    }
    return cell;
}

void CommentListViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    const double remaining =
        scrollView.contentSize().height - scrollView.contentOffset().y - scrollView.frame().height();
    // With 1000 points of content, an offset of 520 and a frame 430 high, 50 points remain and the
    // next page is asked for. The lock is raised before the request because this method runs again
    // and again during one scroll.
    if (remaining < kPagingDistance && !m_getMoreBool) {
        m_getMoreBool = true;
        ++m_page;
        reloadView();
    }
}

void CommentListViewController::imageButtonClicked(int tag) {
    // The tag is checked against the current rows before it is used as an index.
    if (tag < 0 || static_cast<std::size_t>(tag) >= m_hotelCommentArray.size())
        return;
    const CommentItem& item = *m_hotelCommentArray[static_cast<std::size_t>(tag)];
    // The viewer gets the review's own photo list, with a short text such as "<3 photos>" beside
    // it; a missing list is written as 0.
    stackMoves::push(*this,
                     ScreenFactory::shared().create(
                         "ImageViewController",
                         ScreenValues()
                             .set("type", core::Value(1))
                             .setObject("imageArray", item.pic,
                                        "<" + std::to_string(item.pic ? item.pic->size() : 0) + " photos>")));
}

} // namespace lirvo
