/*
 * Shows a hotel's introduction as a table of three sections: facility names laid three to a line,
 * traffic lines of which at most one is open, and a description text. viewDidLoad builds the bar
 * and the table, then reloadView sends the request, so the hotel id has to be set before the view
 * loads. serviceFinished copies the reply into the fields that the table methods read and reloads
 * the table. An unanswered read goes to readFailed, whose alert can lead back to reloadView. Row
 * heights are worked out apart from the cells, so a layout change has to be made in both places.
 */
#include "hotel/HotelIntroduceViewController.h"
#include "shell/ReadableAmount.h"

#include "core/Text.h"
#include "core/ValueText.h"
#include "hotel/IntroductViewCell.h"
#include "service/HotelDetailService.h"
#include "service/ServiceBase.h"
#include "shell/ControlActions.h"
#include "shell/LoadingAnimation.h"
#include "shell/MeasuredText.h"
#include "shell/MyNavigationBar.h"
#include "shell/ReadFailure.h"
#include "shell/ScreenFactory.h"
#include "shell/StackMoves.h"
#include "ui/Label.h"
#include "ui/SystemLook.h"

#include <cmath>

namespace lirvo {

namespace {

// One identifier for each section keeps the reuse pools apart: a facility cell has its content
// view emptied and must not come back as a traffic or description row.
constexpr const char* kFacilityCellIdentifier = "SvTableViewCell0";
constexpr const char* kTrafficCellIdentifier = "SvTableViewCell1";
constexpr const char* kDescriptionCellIdentifier = "SvTableViewCell2";
// Used both to measure the text and to draw it; if the two differed, the row height would no
// longer fit the text.
constexpr double kDescriptionFontSize = 13;    // points
constexpr double kDescriptionMaxHeight = 2000; // points

// A value the reply left out (null) shows as nothing, never as "(null)".
std::string introText(const core::Value& value) {
    return core::textOrEmpty(value);
}

// "%@" replaced in turn by the values.
std::string formatted(std::string format, std::initializer_list<std::string> values) {
    // Each value takes the first marker still left in the text, and values beyond the last marker
    // are dropped. The callers here pass one value each.
    for (const std::string& value : values) {
        const std::size_t at = format.find("%@");
        if (at == std::string::npos)
            break;
        format.replace(at, 2, value);
    }
    return format;
}

// Gives a cell from the reuse pool, or a new one when the pool has none. A reused cell still
// carries its former texts and alphas, so the caller has to set whatever its section shows or
// hides.
std::shared_ptr<IntroductViewCell> dequeueCell(ui::TableView& tableView, const char* identifier) {
    auto cell =
        std::dynamic_pointer_cast<IntroductViewCell>(tableView.dequeueReusableCellWithIdentifier(identifier));
    if (!cell) {
        cell = std::make_shared<IntroductViewCell>(ui::TableViewCellStyle::Default, identifier);
        cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    }
    return cell;
}

} // namespace

// The screen has to be owned by a shared_ptr, because viewDidLoad, reloadView and readFailed call
// shared_from_this.
std::shared_ptr<HotelIntroduceViewController> HotelIntroduceViewController::create() {
    return std::make_shared<HotelIntroduceViewController>();
}

void HotelIntroduceViewController::registerScreen() {
    // A missing hotelId leaves the screen's own default in place instead of being read as text.
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues& values) {
        auto screen = create();
        if (!values.value("hotelId").isNull())
            screen->setHotelId(values.value("hotelId").stringValue());
        return std::static_pointer_cast<ui::ViewController>(screen);
    });
}

// The table and the service may be held elsewhere and outlive the screen, so both are told to
// forget it. The checks cover a screen destroyed before viewDidLoad made them.
HotelIntroduceViewController::~HotelIntroduceViewController() {
    if (m_introductTableView) {
        m_introductTableView->setDelegate({});
        m_introductTableView->setDataSource({});
    }
    if (m_hotelDetailService)
        m_hotelDetailService->setDelegate({});
}

// Joins up to two clauses, time then fare. The comma goes in only when a time clause came first,
// so a fare alone starts the line, and with neither the text is empty.
std::string HotelIntroduceViewController::taxiText(const HotelTraffic& traffic) {
    // Minutes or a fare that is negative or no number leave their clause out
    // whole, as a missing one does: no "约分钟", no "费用约元".
    std::string line;
    if (const std::string minutes = readableAmount::of(traffic.time_minute); !minutes.empty())
        line = formatted(kTaxiTimeFormat, {minutes});
    if (const std::string fare = readableAmount::of(traffic.dayPrice_yuan); !fare.empty())
        line += (line.empty() ? "" : "，") + formatted(kTaxiFareFormat, {fare});
    return line;
}

std::string HotelIntroduceViewController::distanceText(const HotelTraffic& traffic) {
    const std::string distance = readableAmount::of(traffic.distance_km);
    return distance.empty() ? std::string() : formatted(kDistanceFormat, {distance});
}

void HotelIntroduceViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto me = std::static_pointer_cast<HotelIntroduceViewController>(shared_from_this());
    // The bar belongs to the screen, so its button action holds the screen weakly; a strong
    // reference would keep both alive.
    std::weak_ptr<HotelIntroduceViewController> weak = me;
    view()->setBackgroundColor(ui::Color::whiteColor());

    m_navigationBar = MyNavigationBar::initWithBgImage();
    m_navigationBar->setTitle(kTitle);
    m_navigationBar->addLeftItemWithStyle(
        MyNavigationBar::kLeftBack, weak, "navLeftItemClicked:",
        controlActions::boundTo(weak)(&HotelIntroduceViewController::navLeftItemClicked));
    view()->addSubview(m_navigationBar);

    const bool seven = ui::SystemLook::isSevenOrLater();
    const double s = ui::SystemLook::statusBarInset();
    const ui::Rect bounds = view()->bounds();
    m_introductTableView = std::make_shared<ui::TableView>(
        ui::Rect{0, ui::SystemLook::contentTop(), bounds.width(), bounds.height() - 44 - s});
    if (seven)
        m_introductTableView->setSeparatorInset({});
    m_introductTableView->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    m_introductTableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    view()->addSubview(m_introductTableView);
    // Comes last because the reply reloads the table, which must exist by then.
    reloadView();
}

// Serves both the first load and the reload button. The service is made once and kept, and the
// delegate is set before the request so that its callbacks reach this screen.
void HotelIntroduceViewController::reloadView() {
    if (!m_hotelDetailService)
        m_hotelDetailService = std::make_shared<HotelDetailService>();
    m_hotelDetailService->setDelegate(std::static_pointer_cast<ServiceDelegate>(
        std::static_pointer_cast<HotelIntroduceViewController>(shared_from_this())));
    m_hotelDetailService->gethotelIntroduce(core::Value::dictionary({{"hotelId", core::Value(m_hotelId)}}));
}

void HotelIntroduceViewController::navLeftItemClicked() {
    stackMoves::popTop(*this);
}

// ===================================================================
// Service

void HotelIntroduceViewController::serviceStarted(int) {
    loadingAnimation::startLoadingAnimation(*view());
}

void HotelIntroduceViewController::serviceFinished(int handle) {
    // Stopped before any of the returns below, or the animation would keep running over a reply
    // that is ignored or failed.
    loadingAnimation::stopLoadingAnimation(*view());
    // Only a finished introduction read is taken; other handles and other states of the service
    // leave the table as it is.
    if (handle != ServiceBase::kHotelDetailServiceHandle || !m_hotelDetailService ||
        m_hotelDetailService->detailServiceState() != HotelDetailService::kIntroduceState)
        return;
    // The verdict is checked before the reply is touched, so a read that was not answered keeps
    // the content already held.
    if (const ReadVerdict& verdict = m_hotelDetailService->readVerdict(); !verdict.isAnswered()) {
        readFailed(verdict);
        return;
    }
    const auto& reply = *m_hotelDetailService->hotelIntroduceArray();
    if (reply.empty())
        return;
    m_hotelIntroduceArray.assign(reply.begin(), reply.end());
    // Refers into the array just assigned, so that assignment has to come first. Only the first
    // entry of the reply supplies the facilities, traffic and description.
    const HotelIntroduce& first = *m_hotelIntroduceArray.front();
    m_hotelTraffic.assign(first.traffic->begin(), first.traffic->end());
    // Cleared because names are appended below; a second reply would otherwise list them twice.
    m_hotelServices.clear();
    // A facility is a name: anything else (a number, an empty or blank text) names none.
    for (const core::Value& service : first.services.itemsView())
        if (service.isString() && !core::text::trimWhitespaceAndNewlines(service.stringValue()).empty())
            m_hotelServices.push_back(service.stringValue());
    // Rounds up to whole lines of three: 7 facilities give ceil(7 / 3) = 3 lines, so 3 *
    // kFacilityPitch + 15. Without the cast the integer division would lose the unfinished line.
    m_section0Height = m_hotelServices.empty()
                           ? 0
                           : std::ceil(static_cast<double>(m_hotelServices.size()) / 3) * kFacilityPitch + 15;
    m_introductTableView->reloadData();
}

// A failure that the screen has to tell is passed on as an unreadable verdict, so it ends in the
// same place as an unanswered reply in serviceFinished.
void HotelIntroduceViewController::serviceFailed(int, const std::optional<core::Error>& error) {
    loadingAnimation::stopLoadingAnimation(*view());
    // The service tells a connection that failed and a time-out itself.
    if (ReadFailure::screenTells(error, true))
        readFailed(ReadVerdict::unreadable());
}

// The screen is handed over as the alert's delegate together with the tag by which
// alertViewClickedButtonAtIndex knows the alert again.
void HotelIntroduceViewController::readFailed(const ReadVerdict& verdict) {
    ReadFailure::tellOrOfferReload(
        verdict,
        std::static_pointer_cast<ui::AlertViewDelegate>(
            std::static_pointer_cast<HotelIntroduceViewController>(shared_from_this())),
        kReloadAlertTag);
}

void HotelIntroduceViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
    if (alert.tag() == kReloadAlertTag && buttonIndex != alert.cancelButtonIndex())
        reloadView();
}

// ===================================================================
// Table

int HotelIntroduceViewController::numberOfSectionsInTableView(ui::TableView&) {
    return 3;
}

// All facilities share a single row, while each traffic entry has its own. The description row is
// there even before a reply, when its text is empty.
int HotelIntroduceViewController::numberOfRowsInSection(ui::TableView&, int section) {
    switch (section) {
    case 0:
        return m_hotelServices.empty() ? 0 : 1;
    case 1:
        return static_cast<int>(m_hotelTraffic.size());
    default:
        return 1;
    }
}

// Covers the first two sections only; the description section never counts as empty and keeps its
// header.
bool HotelIntroduceViewController::sectionIsEmpty(int section) const {
    return (section == 0 && m_hotelServices.empty()) || (section == 1 && m_hotelTraffic.empty());
}

std::string HotelIntroduceViewController::descriptionText() const {
    if (m_hotelIntroduceArray.empty() || m_hotelIntroduceArray.front()->content.isNull())
        return {};
    return introText(m_hotelIntroduceArray.front()->content);
}

// Empty text is 0 high without being measured, which leaves the description row at its 20 points
// of padding.
double HotelIntroduceViewController::descriptionHeight() const {
    const std::string content = descriptionText();
    if (content.empty())
        return 0;
    return measuredText::heightOfText(content, ui::Font::systemFontOfSize(kDescriptionFontSize),
                                      kDescriptionWidth, kDescriptionMaxHeight);
}

std::optional<double> HotelIntroduceViewController::heightForHeaderInSection(ui::TableView&, int section) {
    return sectionIsEmpty(section) ? 0 : kHeaderHeight;
}

std::shared_ptr<ui::View> HotelIntroduceViewController::viewForHeaderInSection(ui::TableView& tableView,
                                                                               int section) {
    // The label starts at the left edge, so the leading spaces are what indents the title.
    static const char* const titles[] = {"  酒店设施", "  交通信息", "  酒店简介"};
    // Keeps the index within the three titles.
    if (section < 0 || section > 2)
        return nullptr;
    auto header = std::make_shared<ui::Label>(ui::Rect{0, 0, tableView.frame().width(), kHeaderHeight});
    header->setBackgroundColor(ui::Color::colorWithRGBA(229.0 / 255, 229.0 / 255, 229.0 / 255, 1));
    header->setFont(ui::Font::systemFontOfSize(15));
    header->setTextColor(ui::Color::colorWithWhite(0.4, 1));
    header->setText(titles[section]);
    return header;
}

std::optional<double> HotelIntroduceViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                            const ui::IndexPath& indexPath) {
    switch (indexPath.section) {
    case 0:
        return m_section0Height;
    case 1:
        // m_currentHeight was measured when the row was tapped, in didSelectRowAtIndexPath.
        return indexPath.row == m_currentRow ? m_currentHeight : kTrafficRowHeight;
    default:
        // The label in the cell gets the text height plus 10, the row plus 20: text measured at
        // 130 gives a label of 140 in a row of 150.
        return descriptionHeight() + 20;
    }
}

std::shared_ptr<ui::TableViewCell>
HotelIntroduceViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                    const ui::IndexPath& indexPath) {
    if (indexPath.section == 0) {
        auto cell = dequeueCell(tableView, kFacilityCellIdentifier);
        // Labels from an earlier use would otherwise pile up under the new ones. The loop walks a
        // copy because removing a subview changes the view's own list.
        for (const auto& subview : std::vector<std::shared_ptr<ui::View>>(cell->contentView().subviews()))
            subview->removeFromSuperview();
        cell->introductView().setAlpha(0);
        cell->detailTextView().setAlpha(0);
        // Fills the grid from left to right: index 4 lands in column 4 % 3 = 1 and line floor(4 /
        // 3) = 1, at x = kFacilityWidth + 10 and y = kFacilityPitch + 12.
        for (std::size_t i = 0; i < m_hotelServices.size(); ++i) {
            auto label = std::make_shared<ui::Label>(
                ui::Rect{static_cast<double>(i % 3) * kFacilityWidth + 10,
                         std::floor(static_cast<double>(i) / 3) * kFacilityPitch + 12, kFacilityWidth, 20});
            label->setBackgroundColor(ui::Color::clearColor());
            label->setFont(ui::Font::systemFontOfSize(12));
            label->setTextColor(ui::Color::colorWithWhite(0.6, 1));
            label->setText(m_hotelServices[i]);
            cell->contentView().addSubview(label);
        }
        return cell;
    }
    if (indexPath.section == 1) {
        auto cell = dequeueCell(tableView, kTrafficCellIdentifier);
        cell->detailTextView().setAlpha(0);
        cell->introductView().setAlpha(1);
        if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= m_hotelTraffic.size())
            return cell;
        const HotelTraffic& traffic = *m_hotelTraffic[static_cast<std::size_t>(indexPath.row)];
        IntroductView& line = cell->introductView();
        line.titleLabel().setText(introText(traffic.traffic_name));
        line.valueLabel().setText(distanceText(traffic));
        // The open state is set both ways on each pass, since a reused cell may last have shown an
        // open row.
        const bool open = indexPath.row == m_currentRow;
        line.moreBgView().setAlpha(open ? 1 : 0);
        line.arrowView().setImage(
            ui::Image::imageNamed(open ? "hotel_introduce_up.png" : "hotel_introduce_done.png"));
        line.detailView().setText(taxiText(traffic));
        cell->resetFrame();
        return cell;
    }
    auto cell = dequeueCell(tableView, kDescriptionCellIdentifier);
    cell->introductView().setAlpha(0);
    const std::string content = descriptionText();
    ui::Label& label = cell->detailTextView();
    label.setAlpha(content.empty() ? 0 : 1);
    label.setText(content);
    label.setFont(ui::Font::systemFontOfSize(kDescriptionFontSize));
    ui::Rect frame = label.frame();
    frame.size.height = descriptionHeight() + 10;
    label.setFrame(frame);
    return cell;
}

// Only traffic rows react. Tapping the open row closes it, and tapping another moves the single
// open mark there.
void HotelIntroduceViewController::didSelectRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) {
    if (indexPath.section != 1)
        return;
    if (indexPath.row == m_currentRow) {
        m_currentRow = kNoRow;
    } else {
        m_currentRow = indexPath.row;
        auto cell = std::dynamic_pointer_cast<IntroductViewCell>(tableView.cellForRowAtIndexPath(indexPath));
        if (cell) {
            cell->resetFrame();
            // Has to be stored before the reload, which asks heightForRowAtIndexPath for the
            // height of the row now marked open.
            m_currentHeight = cell->introductView().frame().height();
        }
    }
    // Reloads the whole table because two rows can change at once: the one opened and the one that
    // was open before.
    tableView.reloadData();
}

} // namespace lirvo
