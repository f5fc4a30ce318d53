/*
 * Shows one hotel with its photo, score and address above a table of room plans, and leads on to
 * booking, favourites, sharing, the map and the calendar. Loading the view builds everything and
 * sends the first room request; the reply is flattened into m_roomplansArray, whose entries point
 * back into m_roomArray, and the table is reloaded from both. An order tap in a row or in the room
 * overlay ends in the same booking method. The dates live both in m_startTime/m_endTime and in the
 * date button, with m_days derived from them, so they have to change together.
 */
#include "hotel/HotelDetailViewController.h"

#include "shell/ReadableAmount.h"
#include "shell/ScoreText.h"

#include "core/ValueText.h"

#include "hotel/DetailBottomView.h"
#include "hotel/DetailViewCell.h"
#include "hotel/MyPercentView.h"
#include "hotel/PlanPrice.h"
#include "hotel/RoomDetailViewController.h"
#include "service/Constants.h"
#include "service/HotelDetailService.h"
#include "service/MyLirvoObject.h"
#include "service/ReplyFields.h"
#include "service/ServiceBase.h"
#include "shell/AppDelegate.h"
#include "shell/AppNavigationController.h"
#include "shell/ControlActions.h"
#include "shell/HexColor.h"
#include "shell/HotlineSheet.h"
#include "shell/LoadingAnimation.h"
#include "shell/MyBackView.h"
#include "shell/MyCalendar.h"
#include "shell/MyHomeButton.h"
#include "shell/MyNavigationBar.h"
#include "shell/MyPriceView.h"
#include "shell/MyStatusView.h"
#include "shell/PercentEscapes.h"
#include "shell/ReadFailure.h"
#include "shell/ScreenFactory.h"
#include "shell/StackMoves.h"
#include "shell/UrlImageButton.h"
#include "shell/UtilMethod.h"
#include "social/ShareView.h"
#include "storage/DataFactory.h"
#include "storage/HotelDetailModel.h"
#include "ui/Application.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Screen.h"
#include "ui/SystemLook.h"
#include "ui/ViewAnimation.h"
#include "ui/Window.h"

#include <any>
#include <cmath>
#include <cstdio>

namespace lirvo {

using hexColor::colorWithHexString;

namespace {

// One reuse pool per kind of row. Plan rows and the rows shown when there are no plans use the
// same cell class but stay in separate pools.
constexpr const char* kTopCellIdentifier = "HotelDetailTopCell";
constexpr const char* kListCellIdentifier = "HotelDetailListCell";
constexpr const char* kMessageCellIdentifier = "HotelDetailMessageCell";

// Month and day are padded to two digits, so month 3 prints as 03. The year is widened to long
// long to match %lld, and snprintf keeps the text within the buffer.
std::string dayText(const core::dates::Components& day) {
    char out[32];
    std::snprintf(out, sizeof out, "%lld-%02d-%02d", static_cast<long long>(day.year),
                  static_cast<int>(day.month), static_cast<int>(day.day));
    return out;
}

// For two nights this gives "住2晚", the title of the date button.
std::string nightsTitle(std::int32_t days) {
    return "住" + std::to_string(days) + "晚";
}

// The readable text that goes along with the room object when it is handed to another screen. A
// null room gives "(null)" instead of being dereferenced.
std::string roomDescription(const std::shared_ptr<RoomItem>& room) {
    return room ? "<RoomItem " + core::textOrEmpty(room->roomId) + " " + core::textOrEmpty(room->roomName) +
                      ">"
                : std::string("(null)");
}

// The screen's own grey for pressed header buttons.
std::shared_ptr<ui::Button> headerButton(const ui::Rect& frame) {
    // The colours are set as images because a background image can differ by control state: white
    // at rest, light grey while pressed.
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame(frame);
    button->setBackgroundImage(ui::Image::imageWithColor(ui::Color::whiteColor()), ui::controlState::kNormal);
    button->setBackgroundImage(ui::Image::imageWithColor(ui::Color::colorWithWhite(0.933, 1)),
                               ui::controlState::kHighlighted);
    return button;
}

std::shared_ptr<ui::Label> headerLabel(const ui::Rect& frame, const ui::Font& font, const char* colour) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(font);
    label->setTextColor(colorWithHexString(colour));
    label->setBackgroundColor(ui::Color::clearColor());
    return label;
}

} // namespace

// The screen has to be owned by a shared pointer, because self() calls shared_from_this; an
// instance held any other way would throw there.
std::shared_ptr<HotelDetailViewController> HotelDetailViewController::create() {
    return std::make_shared<HotelDetailViewController>();
}

// Lets the factory build this screen by name from a bag of values. Each value is optional: the
// pointer form of any_cast yields null for an object of another type, so a wrong hotelItem is
// passed over without an exception, and a null date leaves the member untouched.
void HotelDetailViewController::registerScreen() {
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues& values) {
        auto screen = create();
        if (const ScreenValues::Entry* entry = values.find("hotelItem")) {
            if (const auto* item = std::any_cast<std::shared_ptr<HotelItem>>(&entry->object))
                screen->setHotelItem(*item);
        }
        if (!values.value("startTime").isNull())
            screen->setStartTime(values.value("startTime").stringValue());
        if (!values.value("endTime").isNull())
            screen->setEndTime(values.value("endTime").stringValue());
        return std::static_pointer_cast<ui::ViewController>(screen);
    });
}

HotelDetailViewController::HotelDetailViewController() = default;

// Nothing that outlives the screen may call back into it: the table, the
// service and the ring's count-up let go of it here.
HotelDetailViewController::~HotelDetailViewController() {
    if (m_tableView) {
        m_tableView->setDelegate({});
        m_tableView->setDataSource({});
    }
    if (m_hotelDetailService)
        m_hotelDetailService->setDelegate({});
    if (m_percentView)
        m_percentView->stopCounting();
    // The share panel is borrowed from the application in shareButtonClicked, so it can live on
    // after this screen and must not keep it as delegate.
    if (m_shareView)
        m_shareView->setDelegate({});
}

// Usable only while a shared pointer owns the screen, so neither the constructor nor the
// destructor may call it.
std::shared_ptr<HotelDetailViewController> HotelDetailViewController::self() {
    return std::static_pointer_cast<HotelDetailViewController>(shared_from_this());
}

std::string HotelDetailViewController::hotlineAddress() {
    return percentEscapes::escapeAscii("tel:" + Constants::bookingHotline());
}

// For hotel id 123 the path is "/hotel-123.html?agent=" followed by kAgentId. The id is inserted
// as it is, without escaping.
std::string HotelDetailViewController::shareLink(const std::string& hotelId) {
    return Constants::mobileWebHost() + "/hotel-" + hotelId + ".html?agent=" + kAgentId;
}

// Takes a pointer to member so that one method serves every text field of the hotel. A screen
// without a hotel gives an empty string, which lets callers skip the null check.
std::string HotelDetailViewController::hotelText(const core::Value HotelItem::*field) const {
    return m_hotelItem ? core::textOrEmpty((*m_hotelItem).*field) : std::string();
}

// ===================================================================
// Building the screen

void HotelDetailViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // An empty hotel stands in when none was set. buildHeader, areaButtonClicked and the favourite
    // handler dereference m_hotelItem directly and rely on this.
    if (!m_hotelItem)
        m_hotelItem = std::make_shared<HotelItem>();
    view()->setBackgroundColor(ui::Color::whiteColor());
    m_roomplansArray.clear();
    const double s = ui::SystemLook::statusBarInset();
    const double w = view()->frame().width();
    const double h = view()->frame().height();

    // The screen owns the controls made below, so they are handed a weak pointer; a shared one
    // would close an ownership cycle and keep the screen alive.
    std::shared_ptr<HotelDetailViewController> me = self();
    std::weak_ptr<HotelDetailViewController> weak = me;
    auto action = controlActions::boundTo(weak);

    // The photo lies behind the table, not in it. It shows through because the table, the top cell
    // and the cover button over it have clear backgrounds; the cover takes the taps meant for it.
    m_photoButton = std::make_shared<UrlImageButton>(ui::Rect{0, 44 + s, w, 105});
    m_photoButton->setBackgroundImageFromUrl(false, hotelText(&HotelItem::hotelPicture));
    view()->addSubview(m_photoButton);

    m_navigationBar = MyNavigationBar::initWithBgImage();
    m_navigationBar->setTitle(kTitle);
    m_navigationBar->addLeftItemWithStyle(
        2, weak, "navLeftItemClicked:", action(&HotelDetailViewController::navLeftItemClicked));
    m_navigationBar->addRightItemWithStyle(
        6, weak, "navRightItemClicked:", action(&HotelDetailViewController::navRightItemClicked));

    // The 89 is the 44 points of the top bar plus 45 left free at the foot. With a height of 480
    // and an inset of 20 the table starts at 64, is 371 high and ends at 435.
    m_tableView = std::make_shared<ui::TableView>(ui::Rect{0, 44 + s, w, h - 89 - s});
    m_tableView->setBackgroundColor(ui::Color::clearColor());
    m_tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    m_tableView->setShowsVerticalScrollIndicator(false);
    m_tableView->setShowsHorizontalScrollIndicator(false);
    m_tableView->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    m_tableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    view()->addSubview(m_tableView);
    // Added after the table, so the bar is drawn in front of it.
    view()->addSubview(m_navigationBar);

    m_bottomView = std::make_shared<DetailBottomView>(ui::Rect{0, h - kBottomBarHeight, w, kBottomBarHeight});
    m_bottomView->shareButton().addTarget(
        weak, "shareButtonClicked:", action(&HotelDetailViewController::shareButtonClicked),
        ui::controlEvent::kTouchUpInside);
    m_bottomView->collectButton().addTarget(
        weak, "collectButtonClicked:", action(&HotelDetailViewController::collectButtonClicked),
        ui::controlEvent::kTouchUpInside);
    view()->addSubview(m_bottomView);

    // The date bar is not added to the view here. viewForHeaderInSection hands it to the table as
    // the header of the plan section.
    m_dateBar = std::make_shared<ui::ImageView>(ui::Rect{0, 0, w, kDateBarHeight});
    m_dateBar->setImage(ui::Image::imageNamed("hotel_detail_date_select.png"));
    // The date button sits inside this image view, so the image view has to let touches through.
    m_dateBar->setUserInteractionEnabled(true);
    m_dateButton = std::make_shared<MyHomeButton>(ui::Rect{0, 5, w, 42}, MyHomeButton::kDateStyle);
    m_dateButton->setBackgroundColor(ui::Color::whiteColor());
    m_dateButton->setCheckinDate(m_startTime);
    m_dateButton->setCheckoutDate(m_endTime);
    // Both dates joined by one blank. This is the form the calendar screen receives as its default
    // value, and controller() writes it the same way.
    m_dateButton->setValue(m_startTime + " " + m_endTime);
    m_dateButton->setIcon("home_date_icon");
    m_dateButton->addTarget(weak, "loadDateViewControllerHandler:",
                            action(&HotelDetailViewController::loadDateViewControllerHandler),
                            ui::controlEvent::kTouchUpInside);
    m_dateBar->addSubview(m_dateButton);

    buildHeader(w);

    // The request goes out last: the reply handlers use the table and the view's size, so
    // everything they touch has to exist before an answer can come.
    m_hotelDetailService = std::make_shared<HotelDetailService>();
    m_hotelDetailService->setDelegate(std::static_pointer_cast<ServiceDelegate>(me));
    requestRooms(core::Value::dictionary({{"hotelId", core::Value(hotelText(&HotelItem::hotelId))},
                                          {"startTime", core::Value(m_startTime)},
                                          {"endTime", core::Value(m_endTime)}}));
}

// Makes two separate views, the clear cover over the photo (0 to 105) and the header below it (105
// to 207); the top table cell takes both in. It reads m_hotelItem without a check, so it has to
// run after viewDidLoad has made sure of one.
void HotelDetailViewController::buildHeader(double width) {
    std::weak_ptr<HotelDetailViewController> weak = self();
    auto action = controlActions::boundTo(weak);

    m_photoCover = ui::Button::buttonWithType(ui::ButtonType::Custom);
    m_photoCover->setFrame({0, 0, width, 105});
    m_photoCover->setBackgroundColor(ui::Color::clearColor());
    m_photoCover->addTarget(
        weak, "detailImageButtonClicked:", action(&HotelDetailViewController::detailImageButtonClicked),
        ui::controlEvent::kTouchUpInside);

    m_headerView = std::make_shared<ui::ImageView>(ui::Rect{0, 105, width, 102});
    m_headerView->setImage(ui::Image::imageNamed("hotel_detail_bg_0x337.png"));
    m_headerView->setUserInteractionEnabled(true);

    // The three buttons leave one-point gaps, at x 80 to 81 and at y 57 to 58, through which the
    // header's background picture shows as dividing lines.
    auto comment = headerButton({0, 0, 80, 102});
    comment->addTarget(weak,
                       "commentButtonClicked:", action(&HotelDetailViewController::commentButtonClicked),
                       ui::controlEvent::kTouchUpInside);
    m_percentView = std::make_shared<MyPercentView>(ui::Rect{10, 13, 61, 61});
    comment->addSubview(m_percentView);
    // A score that cannot be read as a number puts the ring in its no-score state, so it is not
    // confused with a score of zero.
    if (const std::optional<double> score = scoreText::valueOf(m_hotelItem->hotelScores))
        m_percentView->setPercent(static_cast<float>(*score)); // as the float it was always read as
    else
        m_percentView->setNoScore();
    m_commentLabel = headerLabel({0, 83, 85, 10}, ui::Font::systemFontOfSize(10), "666666");
    m_commentLabel->setTextAlignment(ui::TextAlignment::Center);
    // The suffix is added only to a readable count: 25 gives "25个点评", while an unreadable one
    // leaves the label empty and not a bare suffix.
    const std::string total = readableAmount::of(m_hotelItem->hotelcommentTotle);
    m_commentLabel->setText(total.empty() ? std::string() : total + "个点评");
    comment->addSubview(m_commentLabel);
    m_headerView->addSubview(comment);

    auto detail = headerButton({81, 0, 239, 57});
    detail->addTarget(weak, "detailButtonClicked:", action(&HotelDetailViewController::detailButtonClicked),
                      ui::controlEvent::kTouchUpInside);
    m_nameLabel =
        headerLabel({10, 8, view()->frame().width() - 100, 14}, ui::Font::boldSystemFontOfSize(14), "333333");
    m_nameLabel->setText(hotelText(&HotelItem::hotelName));
    detail->addSubview(m_nameLabel);
    const std::string zx = hotelText(&HotelItem::hotelZx);
    m_zxLabel = headerLabel({10, 36, 138, 12}, ui::Font::systemFontOfSize(12), "999999");
    m_zxLabel->setText(zx);
    detail->addSubview(m_zxLabel);
    // With no text in m_zxLabel, the star label and the status icons both move 74 points left,
    // from 84 to 10 and from 125 to 51, to close the gap.
    m_starLabel =
        headerLabel({zx.empty() ? 10.0 : 84.0, 36, 60, 12}, ui::Font::systemFontOfSize(12), "999999");
    m_starLabel->setText(hotelText(&HotelItem::hotelXingji));
    detail->addSubview(m_starLabel);
    m_statusView = std::make_shared<MyStatusView>(ui::Rect{zx.empty() ? 51.0 : 125.0, 37, 60, 10});
    const bool wifi = m_hotelItem->hotelWifi.intValue() == 1;
    const bool park = m_hotelItem->hotelCarpark.intValue() == 1;
    // 3 stands for both wifi and parking, 1 for wifi alone, 2 for parking alone and 0 for neither.
    m_statusView->setStyle(wifi && park ? 3 : wifi ? 1 : park ? 2 : 0);
    detail->addSubview(m_statusView);
    auto arrow = std::make_shared<ui::ImageView>(ui::Rect{223, 27, 6, 9});
    arrow->setImage(ui::Image::imageNamed("home_indicator_icon"));
    detail->addSubview(arrow);
    m_headerView->addSubview(detail);

    auto area = headerButton({81, 58, 239, 44});
    area->addTarget(weak, "areaButtonClicked:", action(&HotelDetailViewController::areaButtonClicked),
                    ui::controlEvent::kTouchUpInside);
    m_addressLabel = headerLabel({10, 16, 180, 14}, ui::Font::systemFontOfSize(14), "333333");
    m_addressLabel->setText(hotelText(&HotelItem::hotelAddress));
    area->addSubview(m_addressLabel);
    auto pin = std::make_shared<ui::ImageView>(ui::Rect{204.5, 17, 9, 12});
    pin->setImage(ui::Image::imageNamed("hotel_detail_location_571x485.png"));
    area->addSubview(pin);
    auto areaArrow = std::make_shared<ui::ImageView>(ui::Rect{223, 18, 6, 9});
    areaArrow->setImage(ui::Image::imageNamed("home_indicator_icon"));
    area->addSubview(areaArrow);
    m_headerView->addSubview(area);
}

// Runs each time the screen comes up, also on return from a pushed screen, so it renews what may
// have changed meanwhile: the favourite mark and the number of nights.
void HotelDetailViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    m_roomNumber = 0;
    std::weak_ptr<HotelDetailViewController> weak = self();
    // A stored favourite with this hotel's id selects the collect button; an empty result leaves
    // the button as it is. The screen is held weakly because the answer may arrive after it is
    // gone.
    DataFactory::shardDataFactory()->searchWhere(
        core::Value::dictionary({{"hotelId", core::Value(hotelText(&HotelItem::hotelId))}}), {}, 0, 100,
        DataFactory::kHotelDetail, [weak](const DAOBase::ModelList& models) {
            auto alive = weak.lock();
            if (alive && !models.empty())
                alive->m_bottomView->collectButton().setSelected(true);
        });
    // m_days is more than the button's title: the rows use it for the nightly price, and the
    // overlay and the booking receive it too.
    m_days = MyCalendar::calculateDays(m_startTime, m_endTime);
    m_dateButton->setTitle(nightsTitle(m_days));
}

// Every room request goes through here: the first load, a reload after a failure and a change of
// dates. The service and its delegate are set only when absent, so repeated calls keep working
// with the same service.
void HotelDetailViewController::requestRooms(const core::Value& dic) {
    if (!m_hotelDetailService)
        m_hotelDetailService = std::make_shared<HotelDetailService>();
    if (!m_hotelDetailService->delegate())
        m_hotelDetailService->setDelegate(std::static_pointer_cast<ServiceDelegate>(self()));
    m_roomDic = dic;
    m_hotelDetailService->getHotelRoomDetail(dic);
}

// Repeats the request for the hotel with the dates held by the date button. These equal
// m_startTime and m_endTime, since viewDidLoad and controller() set both together.
void HotelDetailViewController::reloadViewRoom() {
    requestRooms(core::Value::dictionary({{"hotelId", core::Value(hotelText(&HotelItem::hotelId))},
                                          {"startTime", core::Value(m_dateButton->checkinDate())},
                                          {"endTime", core::Value(m_dateButton->checkoutDate())}}));
}

void HotelDetailViewController::push(const std::shared_ptr<ui::ViewController>& screen) {
    stackMoves::push(*this, screen);
}

// Screens are named by string and built by the factory, so this code does not depend on their
// classes; the values are the only link between the two.
void HotelDetailViewController::pushScreen(const std::string& className, const ScreenValues& values) {
    push(ScreenFactory::shared().create(className, values));
}

// ===================================================================
// Service

void HotelDetailViewController::serviceStarted(int /*handle*/) {
    // The animation started here is stopped at the top of both serviceFinished and serviceFailed,
    // before any early return, so no outcome leaves it running.
    loadingAnimation::startLoadingAnimation(*view());
}

// Turns a room reply into table rows. A reply with another handle, or one that arrives while the
// service is not in its room state, stops the animation and changes nothing else.
void HotelDetailViewController::serviceFinished(int handle) {
    loadingAnimation::stopLoadingAnimation(*view());
    if (handle != ServiceBase::kHotelDetailServiceHandle || !m_hotelDetailService ||
        m_hotelDetailService->detailServiceState() != HotelDetailService::kRoomState)
        return;
    // A read that failed says nothing about the rooms: never "no rooms".
    const ReadVerdict& verdict = m_hotelDetailService->readVerdict();
    if (!verdict.isAnswered()) {
        // The alert reports to this screen under kReloadAlertTag, which is how
        // alertViewClickedButtonAtIndex recognises it. Returning here leaves the rooms and plans
        // already shown untouched.
        ReadFailure::tellOrOfferReload(verdict, std::static_pointer_cast<ui::AlertViewDelegate>(self()),
                                       kReloadAlertTag);
        return;
    }
    const auto& rooms = *m_hotelDetailService->roomsArray();
    // Both lists are emptied together even when the reply holds no rooms. Each plan's plantag is
    // an index into m_roomArray, so a plan kept from an older reply would point at the wrong room.
    m_roomArray.clear();
    m_roomplansArray.clear();
    if (!rooms.empty()) {
        m_roomArray.assign(rooms.begin(), rooms.end());
        // Flattens rooms and their plans into one list, one entry per row. Two rooms with 2 and 3
        // valid plans give 5 rows, and row 3 is then the second plan of the second room (i = 1, j
        // = 1).
        for (std::size_t i = 0; i < m_roomArray.size(); ++i) {
            const core::Value& plans = m_roomArray[i]->roomPlans;
            for (std::size_t j = 0; j < plans.size(); ++j)
                // Anything but a dictionary is no plan, nor is one that names no plan id (its
                // booking would name none); the others keep their index for the form.
                if (ReplyFields::isEntry(plans.at(j), "planid"))
                    m_roomplansArray.push_back(RoomPlanItem::fromPlan(
                        plans.at(j), static_cast<std::int32_t>(i), static_cast<std::int32_t>(j)));
        }
    }
    // n is the number of whole plan rows that fit the screen less 48 points, and the table never
    // gets fewer rows than that. If n is 6, 2 plans give 6 rows, 4 of them blank, and 8 plans give
    // 8. With no plans the n rows remain, and the first carries the message.
    const int n = static_cast<int>(std::floor((view()->frame().height() - 48) / kPlanRowHeight));
    const int plans = static_cast<int>(m_roomplansArray.size());
    m_roomNumber = (plans != 0 && plans >= n) ? plans : n;
    m_tableView->reloadData();
}

// Error code 1 gets a message with the hotline number and no offer to reload. Any other failure,
// including one that comes without an error object, offers the reload.
void HotelDetailViewController::serviceFailed(int /*handle*/, const std::optional<core::Error>& error) {
    loadingAnimation::stopLoadingAnimation(*view());
    if (error && error->code == 1) {
        ui::AlertView::create(std::nullopt,
                              std::string(ServiceBase::kConnectionFailedMessageStart) +
                                  Constants::bookingHotline() + ServiceBase::kConnectionFailedMessageEnd,
                              {}, std::string("确定"))
            ->show();
        return;
    }
    offerReload();
}

void HotelDetailViewController::offerReload() {
    ReadFailure::offerReload(std::static_pointer_cast<ui::AlertViewDelegate>(self()), kReloadAlertTag);
}

// Only button 1 of the alert tagged kReloadAlertTag asks again; any other button or alert is
// ignored here.
void HotelDetailViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
    if (alert.tag() == kReloadAlertTag && buttonIndex == 1)
        reloadViewRoom();
}

// ===================================================================
// Table

int HotelDetailViewController::numberOfSectionsInTableView(ui::TableView&) {
    // Section 0 is a single row with the photo cover and the hotel header. Section 1 holds the
    // plans and has the date bar as its header.
    return 2;
}

int HotelDetailViewController::numberOfRowsInSection(ui::TableView&, int section) {
    return section == 0 ? 1 : m_roomNumber;
}

// Section 1 can have more rows than there are plans, because blank rows fill the screen. Any use
// of a row as an index into m_roomplansArray has to pass this test first.
bool HotelDetailViewController::isPlanRow(const ui::IndexPath& indexPath) const {
    return indexPath.section == 1 && indexPath.row >= 0 &&
           static_cast<std::size_t>(indexPath.row) < m_roomplansArray.size();
}

// Cells are reused, so whatever one kind of row sets has to be set or cleared again by the others.
// Section 1 has three cases: no plans at all, a blank filler row, and a plan.
std::shared_ptr<ui::TableViewCell>
HotelDetailViewController::cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    if (indexPath.section == 0) {
        auto cell = tableView.dequeueReusableCellWithIdentifier(kTopCellIdentifier);
        if (!cell) {
            cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kTopCellIdentifier);
            cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
            cell->setBackgroundColor(ui::Color::clearColor());
        }
        // The same two views are put into the cell on every request and not built per cell, so the
        // header keeps its state, such as the ring's score.
        cell->contentView().addSubview(m_photoCover);
        cell->contentView().addSubview(m_headerView);
        return cell;
    }

    const bool withPlans = !m_roomplansArray.empty();
    const char* identifier = withPlans ? kListCellIdentifier : kMessageCellIdentifier;
    auto cell =
        std::dynamic_pointer_cast<DetailViewCell>(tableView.dequeueReusableCellWithIdentifier(identifier));
    if (!cell) {
        cell = std::make_shared<DetailViewCell>(ui::TableViewCellStyle::Default, identifier);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        // The button's tag is its row at the time of the tap.
        std::weak_ptr<HotelDetailViewController> weak = self();
        // The target is added only when a cell is created. Adding it on each reuse would be
        // needless, since the handler reads the button's tag at the moment of the tap and the tag
        // is renewed for each plan row.
        cell->orderButton().addTarget(
            weak, "orderbuttonClicked:",
            [weak](ui::Control& sender, const ui::Event*) {
                if (auto alive = weak.lock())
                    alive->orderbuttonClicked(sender.tag());
            },
            ui::controlEvent::kTouchUpInside);
    }
    // Hides by alpha and leaves the hidden flag alone, because that flag separately says whether a
    // plan has an amount for backView. A plan row sets the alphas back below. The cell is captured
    // by reference, so the lambda may only be used within this call.
    auto hideOffers = [&cell] {
        cell->priceLabel().setAlpha(0);
        cell->backView().setAlpha(0);
        cell->orderButton().setAlpha(0);
        cell->background().setImage(ui::Image::imageNamed(DetailViewCell::kWhiteBackground));
    };
    // A reused cell still carries the texts of its last row; clearing them first means the early
    // returns below leave nothing stale.
    cell->messageLabel().setText("");
    cell->nameLabel().setText("");
    cell->sizeLabel().setText("");
    cell->statusLabel().setText("");
    cell->surplusLabel().setText("");
    if (!withPlans) {
        hideOffers();
        // Only the first row tells that nothing is available; the other filler rows stay blank.
        if (indexPath.row == 0)
            cell->messageLabel().setText("抱歉 " + m_startTime + "到" + m_endTime + ",没有可预订的房型");
        return cell;
    }
    if (!isPlanRow(indexPath)) {
        hideOffers();
        return cell;
    }

    // plantag leads from the plan to its room. The index holds because the two lists are filled
    // and cleared together.
    const RoomPlanItem& plan = m_roomplansArray[static_cast<std::size_t>(indexPath.row)];
    const RoomItem& room = *m_roomArray[static_cast<std::size_t>(plan.plantag)];
    cell->nameLabel().setText(core::textOrEmpty(room.roomName));
    const std::string size = core::textOrEmpty(room.roomSize);
    // The unit is written only along with a size: size 25 gives "25平米 " and then the plan's name,
    // no size gives the name alone.
    cell->sizeLabel().setText(size.empty() ? core::textOrEmpty(plan.planname)
                                           : size + "平米 " + core::textOrEmpty(plan.planname));
    cell->surplusLabel().setText(readableAmount::of(room.availableAmount));
    // A plan whose price does not read as an amount (negative, a word) shows none: it is full, and
    // its row keeps no number that a reused row or a reader of the row could show.
    cell->priceLabel().setText(plan.hasPrice()
                                   ? std::to_string(planPrice::nightlyRoundedUp(plan.totalprice, m_days))
                                   : std::string());
    cell->priceLabel().setMark(planPrice::currencyMark(plan.priceCode));
    // An amount below 1 hides the badge; 30 shows "¥30". The flag has to be set in both branches,
    // as a reused cell keeps the value of its last row.
    if (plan.jiangjin.intValue() < 1) {
        cell->backView().setHidden(true);
    } else {
        cell->backView().setHidden(false);
        cell->backView().setText("¥" + core::textOrEmpty(plan.jiangjin));
    }
    // One answer decides the text colour, the badge, the button's picture and whether the button
    // reacts, so a full plan both looks and behaves as such.
    const bool bookable = plan.isBookable();
    cell->backView().setTextColor(bookable ? colorWithHexString("F56A0C")
                                           : ui::Color::colorWithRGBA(0.8, 0.8, 0.8, 1));
    cell->backView().bankBgView().setImage(
        ui::Image::imageNamed(bookable ? DetailViewCell::kBackBadgeImage : "hotel_detail_back_bg_full.png"));
    cell->orderButton().setBackgroundImage(
        ui::Image::imageNamed(bookable ? DetailViewCell::kOrderImage : "hotel_detail_order_full.png"),
        ui::controlState::kNormal);
    cell->orderButton().setUserInteractionEnabled(bookable);
    // The row is stored as the tag for the order handler, which reads it when the button is
    // tapped.
    cell->orderButton().setTag(indexPath.row);
    cell->priceLabel().setAlpha(plan.hasPrice() ? 1 : 0);
    cell->backView().setAlpha(1);
    cell->orderButton().setAlpha(1);
    cell->background().setImage(ui::Image::imageNamed(DetailViewCell::kPlanBackground));
    return cell;
}

// Only a filler row gets a special height. In the 640 by 1136 mode row 4 is 67 high when there are
// at most 4 plans; in any other mode, or when the mode is unknown, row 3 is 64 high when there are
// fewer than 4. In both cases the last plan lies above that row, so rows with a plan keep
// kPlanRowHeight.
std::optional<double> HotelDetailViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                         const ui::IndexPath& indexPath) {
    if (indexPath.section == 0)
        return kTopRowHeight;
    const std::size_t plans = m_roomplansArray.size();
    const auto mode = ui::Screen::mainScreen().currentMode();
    const bool tallMode = mode && mode->size.width == 640 && mode->size.height == 1136;
    if (tallMode) {
        if (plans <= 4 && indexPath.row == 4)
            return 67.0;
    } else if (plans < 4 && indexPath.row == 3) {
        return 64.0;
    }
    return kPlanRowHeight;
}

std::optional<double> HotelDetailViewController::heightForHeaderInSection(ui::TableView&, int section) {
    return section == 0 ? 0.0 : kDateBarHeight;
}

// The same bar is returned each time, so the date button keeps its dates and title across reloads
// of the table.
std::shared_ptr<ui::View> HotelDetailViewController::viewForHeaderInSection(ui::TableView&, int section) {
    return section == 1 ? std::static_pointer_cast<ui::View>(m_dateBar) : nullptr;
}

// Opens the room overlay for a plan row, bookable or not; filler rows and the top row do nothing.
// The mask comes first because the panel is placed inside it.
void HotelDetailViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    if (!isPlanRow(indexPath))
        return;
    const RoomPlanItem& plan = m_roomplansArray[static_cast<std::size_t>(indexPath.row)];
    const double w = view()->frame().width();
    const double h = view()->frame().height();
    makeMaskIfNeeded(0.5);
    if (!m_roomDetailViewController) {
        // The panel is made once and starts at y = h, just below the visible area, so that the
        // animation further down can slide it up.
        m_roomDetailViewController =
            RoomDetailViewController::create({0, h, w, RoomDetailViewController::kHeight});
        m_roomDetailViewController->setDelegate(
            std::static_pointer_cast<RoomDetailViewControllerDelegate>(self()));
    }
    // The panel is reused for every row, so all its data is replaced before reloadView. The index
    // set here comes back through viewController() when the user orders from the panel.
    m_roomDetailViewController->setRoomItem(m_roomArray[static_cast<std::size_t>(plan.plantag)]);
    m_roomDetailViewController->setRoomPlanItem(plan);
    m_roomDetailViewController->setIndex(indexPath.row);
    m_roomDetailViewController->setDays(m_days);
    m_roomDetailViewController->reloadView();
    m_maskView->addSubview(m_roomDetailViewController);
    auto mask = m_maskView;
    auto panel = m_roomDetailViewController;
    // The block owns the mask and the panel through shared pointers and does not refer to the
    // screen. With h at 480 the panel's top edge comes to rest at 64.
    ui::ViewAnimation::animate(kSlideSeconds, [mask, panel, w, h] {
        mask->setAlpha(1);
        panel->setFrame({0, h - 416, w, RoomDetailViewController::kHeight});
    });
}

// Makes the dark layer that carries the room overlay and the share panel. The opacity belongs to
// its black colour, while the view's alpha starts at 0 and is what the animations fade. An
// existing mask is left as it is.
void HotelDetailViewController::makeMaskIfNeeded(double opacity) {
    if (m_maskView)
        return;
    m_maskView = ui::Button::buttonWithType(ui::ButtonType::Custom);
    m_maskView->setFrame(view()->bounds());
    m_maskView->setBackgroundColor(ui::Color::colorWithRGBA(0, 0, 0, opacity));
    m_maskView->setAlpha(0);
    std::weak_ptr<HotelDetailViewController> weak = self();
    m_maskView->addTarget(
        weak, "closeMaskView:", controlActions::boundTo(weak)(&HotelDetailViewController::closeMaskView),
        ui::controlEvent::kTouchUpInside);
    view()->addSubview(m_maskView);
}

// Puts away whichever panel is open, sliding both back to y = h. Each may be null, since each is
// set only when first shown. The mask is faded out but kept, ready for the next use.
void HotelDetailViewController::closeMaskView() {
    if (!m_maskView)
        return;
    const double w = view()->frame().width();
    const double h = view()->frame().height();
    auto mask = m_maskView;
    auto panel = m_roomDetailViewController;
    ui::ViewAnimation::animate(kSlideSeconds, [mask, panel, w, h] {
        mask->setAlpha(0);
        if (panel)
            panel->setFrame({0, h, w, RoomDetailViewController::kHeight});
    });
    auto share = m_shareView;
    ui::ViewAnimation::animate(kSlideSeconds, [mask, share, h] {
        mask->setAlpha(0);
        if (share) {
            // Only y changes: the share panel comes from the application with its own x and size,
            // which are kept.
            ui::Rect frame = share->frame();
            share->setFrame({frame.x(), h, frame.width(), frame.height()});
        }
    });
}

void HotelDetailViewController::closeViewController() {
    closeMaskView();
}

void HotelDetailViewController::closePicker(ShareView&) {
    closeMaskView();
}

// An order from the overlay takes the row it was opened for and passes through the same checks as
// a tap in the table.
void HotelDetailViewController::viewController(RoomDetailViewController& panel) {
    orderbuttonClicked(panel.index());
}

void HotelDetailViewController::selImageView() {
    detailImageButtonClicked();
}

// ===================================================================
// Booking

void HotelDetailViewController::orderbuttonClicked(int row) {
    // The row comes from a button's tag or from the overlay's index, and the list may have been
    // emptied by a change of dates since, so it is checked against the plans held now.
    if (row < 0 || static_cast<std::size_t>(row) >= m_roomplansArray.size())
        return;
    const RoomPlanItem& plan = m_roomplansArray[static_cast<std::size_t>(row)];
    // The button of a plan that cannot be booked does not react; the room
    // overlay's neither: nothing comes this way for such a plan.
    if (!plan.isBookable())
        return;
    const std::shared_ptr<RoomItem>& room = m_roomArray[static_cast<std::size_t>(plan.plantag)];
    // The sign-in state decides the next screen. A signed-in user goes to the order form; anyone
    // else goes to the login screen, which gets the same booking values and goIntoInt set to 1.
    const bool signedIn = MyLirvoObject::sharedMyLirvoObject()->loginBool();
    ScreenValues values;
    if (!signedIn)
        values.set("goIntoInt", core::Value(1));
    // The room goes under "roomTtem" to the order form and under "roomItem" to the login screen,
    // while the entries chained below use the same keys for both. indexPlan is the plan's position
    // within its room and not the table row.
    values.setObject(signedIn ? "roomTtem" : "roomItem", room, roomDescription(room))
        .set("indexPlan", core::Value(plan.plantindex))
        .set("startTime", core::Value(m_startTime))
        .set("endTime", core::Value(m_endTime))
        .set("hotelName", core::Value(hotelText(&HotelItem::hotelName)))
        .set("hotelAddress", core::Value(hotelText(&HotelItem::hotelAddress)))
        .set("days", core::Value(m_days))
        .set("hotelId", core::Value(hotelText(&HotelItem::hotelId)))
        .set("hotelPrice", plan.totalprice);
    auto screen =
        ScreenFactory::shared().create(signedIn ? "OrderFormViewController" : "LoginViewController", values);
    if (!signedIn) {
        // The count is raised before the push and only on the way to the login screen. The cast
        // gives null for another kind of navigation controller or for none, and the step is then
        // skipped.
        if (auto* stack = dynamic_cast<AppNavigationController*>(navigationController()))
            stack->addNavCount(1);
    }
    push(screen);
}

// ===================================================================
// Favourite and share

void HotelDetailViewController::collectButtonClicked() {
    // Toggles the favourite once the stored ones have been read. The work is done in the callback,
    // which gives up if the screen has gone by then.
    std::weak_ptr<HotelDetailViewController> weak = self();
    DataFactory::shardDataFactory()->searchWhere(
        core::Value(), {}, 0, 100, DataFactory::kHotelDetail, [weak](const DAOBase::ModelList& models) {
            auto alive = weak.lock();
            if (!alive)
                return;
            ui::Button& collect = alive->m_bottomView->collectButton();
            // The limit holds back additions only. When the button is already selected the test is
            // passed over, so a favourite can still be removed from a full list.
            if (!collect.isSelected() && models.size() >= kFavouriteLimit) {
                ui::AlertView::create(std::nullopt, kLimitMessage, {}, std::string("OK"))->show();
                return;
            }
            // The fields are copied as text. The same filled model serves for deleting and for
            // inserting.
            HotelDetailModel model;
            const HotelItem& hotel = *alive->m_hotelItem;
            model.hotelId = core::textOrEmpty(hotel.hotelId);
            model.hotelName = core::textOrEmpty(hotel.hotelName);
            model.hotelMinPicture = core::textOrEmpty(hotel.hotelMinPicture);
            model.hotelPicture = core::textOrEmpty(hotel.hotelPicture);
            model.hotelEsdName = core::textOrEmpty(hotel.hotelEsdName);
            model.hotelEareaName = core::textOrEmpty(hotel.hotelEareaName);
            model.hotelPrice = core::textOrEmpty(hotel.hotelPrice);
            model.hotelLng = core::textOrEmpty(hotel.hotelLng);
            model.hotelLat = core::textOrEmpty(hotel.hotelLat);
            model.hotelBdLng = core::textOrEmpty(hotel.hotelBdLng);
            model.hotelBdLat = core::textOrEmpty(hotel.hotelBdLat);
            model.hotelScores = core::textOrEmpty(hotel.hotelScores);
            model.hotelEcityId = core::textOrEmpty(hotel.hotelEcityId);
            model.hotelCityName = core::textOrEmpty(hotel.hotelCityName);
            model.hotelJuLi = core::textOrEmpty(hotel.hotelJuLi);
            model.hotelFanXian = core::textOrEmpty(hotel.hotelFanXian);
            model.hotelWifi = core::textOrEmpty(hotel.hotelWifi);
            model.hotelCarpark = core::textOrEmpty(hotel.hotelCarpark);
            model.hotelXingji = core::textOrEmpty(hotel.hotelXingji);
            model.hotelShortName = core::textOrEmpty(hotel.hotelShortName);
            model.hotelcommentTotle = core::textOrEmpty(hotel.hotelcommentTotle);
            model.hotelAddress = core::textOrEmpty(hotel.hotelAddress);
            model.hotelZx = core::textOrEmpty(hotel.hotelZx);
            auto factory = DataFactory::shardDataFactory();
            // The button's selected state chooses between removing and adding, so it has to mirror
            // the store: viewWillAppear sets it for a stored hotel, and each branch here updates
            // it along with the store.
            if (collect.isSelected()) {
                factory->deleteToDB(model, DataFactory::kHotelDetail);
                collect.setSelected(false);
            } else {
                factory->insertToDB(model, DataFactory::kHotelDetail);
                collect.setSelected(true);
            }
        });
}

void HotelDetailViewController::shareButtonClicked() {
    // Without the application's share panel nothing happens. The test comes before the mask is
    // made, so the screen is not darkened for nothing.
    auto app = AppDelegate::shared();
    if (!app || !app->shareView())
        return;
    makeMaskIfNeeded(0.8);
    m_shareView = app->shareView();
    // The panel is the application's and not made here, so delegate, root controller, title, link,
    // text and picture are all set again on every opening.
    m_shareView->setDelegate(std::static_pointer_cast<ShareViewDelegate>(self()));
    m_shareView->setRootViewController(std::static_pointer_cast<ui::ViewController>(self()));
    const std::string name = hotelText(&HotelItem::hotelName);
    const std::string link = shareLink(hotelText(&HotelItem::hotelId));
    m_shareView->setTitle("我发现" + name + "不错哦");
    m_shareView->setLink(link);
    m_shareView->setContent("我在Lirvo订酒店客户端上向你分享" + name + "，地址：" +
                            hotelText(&HotelItem::hotelAddress) + "，客服电话" +
                            Constants::contactTelephone() + "，你也来看看吧！" + link);
    // Uses the picture the photo button shows at this moment, brought to 160 by 75, so no further
    // download is needed.
    m_shareView->setImage(
        UtilMethod::imageWithImageSimple(m_photoButton->currentBackgroundImage(), ui::Size{160, 75}));
    m_maskView->addSubview(m_shareView);
    const double h = view()->frame().height();
    auto mask = m_maskView;
    auto panel = m_shareView;
    // Slides the panel up until its top is 226 points above the bottom edge, at 254 for a height
    // of 480. x and size stay as the panel has them.
    ui::ViewAnimation::animate(kSlideSeconds, [mask, panel, h] {
        mask->setAlpha(1);
        ui::Rect frame = panel->frame();
        panel->setFrame({frame.x(), h - 226, frame.width(), frame.height()});
    });
}

// ===================================================================
// Telephone and the other screens

void HotelDetailViewController::navLeftItemClicked() {
    stackMoves::popTop(*this);
}

// The sheet reports its answer to actionSheetDidDismissWithButtonIndex, which passes it on
// together with the hotline's address.
void HotelDetailViewController::navRightItemClicked() {
    HotlineSheet::show(*this, std::static_pointer_cast<ui::ActionSheetDelegate>(self()));
}

void HotelDetailViewController::actionSheetDidDismissWithButtonIndex(ui::ActionSheet& sheet,
                                                                     int buttonIndex) {
    HotlineSheet::answered(sheet, buttonIndex, hotlineAddress());
}

void HotelDetailViewController::detailImageButtonClicked() {
    pushScreen("ImageViewController",
               ScreenValues().set("hotelId", core::Value(hotelText(&HotelItem::hotelId))));
}

void HotelDetailViewController::commentButtonClicked() {
    pushScreen("CommentListViewController",
               ScreenValues()
                   .set("hotelId", core::Value(hotelText(&HotelItem::hotelId)))
                   .set("zongfen", core::Value(hotelText(&HotelItem::hotelScores))));
}

void HotelDetailViewController::detailButtonClicked() {
    pushScreen("HotelIntroduceViewController",
               ScreenValues().set("hotelId", core::Value(hotelText(&HotelItem::hotelId))));
}

// The coordinates go as numbers in a nested dictionary, taken from hotelLat and hotelLng and not
// from the hotelBdLat and hotelBdLng pair that is also kept for the hotel.
void HotelDetailViewController::areaButtonClicked() {
    pushScreen("MapViewController",
               ScreenValues()
                   .set("hotelName", core::Value(hotelText(&HotelItem::hotelName)))
                   .set("hotelAddress", core::Value(hotelText(&HotelItem::hotelAddress)))
                   .set("map_coor", core::Value::dictionary(
                                        {{"latitude", core::Value(m_hotelItem->hotelLat.doubleValue())},
                                         {"longitude", core::Value(m_hotelItem->hotelLng.doubleValue())}})));
}

// The calendar gets the current dates as one text and this screen as its delegate, and answers
// through controller(). The delegate is cast to the exact interface type before it is stored,
// since a stored object can only be read back as the type it was put in as, and it is weak so that
// the calendar does not own this screen.
void HotelDetailViewController::loadDateViewControllerHandler() {
    pushScreen("CalendarViewController",
               ScreenValues()
                   .set("defaultValue", core::Value(m_dateButton->value()))
                   .setObject("delegate",
                              std::weak_ptr<CalendarViewControllerDelegate>(
                                  std::static_pointer_cast<CalendarViewControllerDelegate>(self())),
                              "<delegate>"));
}

// Takes over the dates picked in the calendar. The button's dates serve a reload and the members
// serve the rows and the booking, so both are set before the new request.
void HotelDetailViewController::controller(ui::ViewController&, const core::dates::Components& checkin,
                                           const core::dates::Components& checkout) {
    const std::string start = dayText(checkin);
    const std::string end = dayText(checkout);
    m_dateButton->setCheckinDate(start);
    m_dateButton->setCheckoutDate(end);
    m_days = MyCalendar::calculateDays(start, end);
    m_dateButton->setTitle(nightsTitle(m_days));
    m_dateButton->setValue(start + " " + end);
    m_startTime = start;
    m_endTime = end;
    // The plans shown were priced for the old dates: none of them may be
    // booked under the new ones, so the list waits for the new dates' reply.
    m_roomArray.clear();
    m_roomplansArray.clear();
    // No rows at all, not the usual filler rows: with the plan list empty, the first row would
    // announce that nothing is available before the reply is in. serviceFinished sets the count
    // again.
    m_roomNumber = 0;
    m_tableView->reloadData();
    requestRooms(core::Value::dictionary({{"hotelId", core::Value(hotelText(&HotelItem::hotelId))},
                                          {"startTime", core::Value(start)},
                                          {"endTime", core::Value(end)}}));
}

} // namespace lirvo
