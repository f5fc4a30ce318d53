/*
 * Shows two tabs over one table: hotel messages from the local store, read when the screen is
 * constructed, and activities, asked of the service when their tab is opened and no list is held
 * yet. m_operationLevel (0 messages, 1 activities) decides which list the table callbacks read, so
 * a change to it must be followed by a reload. Messages live in two lists that share an index, one
 * for display and one of the stored records a deletion needs. Service replies come back through
 * the delegate set in viewDidLoad, and failures leave the rows as they are.
 */
#include "user/NotificationViewController.h"

#include "core/Text.h"
#include "core/ValueText.h"
#include "service/OtherService.h"
#include "shell/LoadingAnimation.h"
#include "shell/MyNavigationBar.h"
#include "shell/ReadFailure.h"
#include "shell/ScreenFactory.h"
#include "storage/DataFactory.h"
#include "storage/HotelMessageModel.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/SystemLook.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"

namespace lirvo {

namespace {

constexpr const char* kNotificationCellIdentifier = "Identifier";
constexpr double kTabWidth = 77;  // points
constexpr double kTabHeight = 31; // points

// Empty parts are kept and the result has at least one entry: "aTb" gives "a" and "b", "aT" gives
// "a" and "", and a text without the separator comes back whole as the single part.
std::vector<std::string> splitOn(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return parts;
        // After a trailing separator start equals the text's length, which find and substr both
        // accept; the last part is then empty.
        start = at + 1;
    }
}

} // namespace

std::shared_ptr<NotificationViewController> NotificationViewController::create() {
    return std::make_shared<NotificationViewController>();
}

// The values handed over are ignored, since the screen reads its own data. It is made through
// create because viewDidLoad calls shared_from_this, which needs a shared_ptr owner.
void NotificationViewController::registerScreen() {
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues&) {
        return std::static_pointer_cast<ui::ViewController>(create());
    });
}

NotificationViewController::NotificationViewController() {
    readMessages();
}

// The service exists only once the view has loaded. The delegate is cleared before the request, so
// nothing that clearing sets off can report to a screen being destroyed.
NotificationViewController::~NotificationViewController() {
    if (m_otherService) {
        m_otherService->setDelegate({});
        m_otherService->clearRequest();
    }
}

// Reads up to kMaxMessages again, sorted by timer descending. Both lists are emptied first, or a
// second read would append the same messages again. commitEditingStyle reloads the table as soon
// as this returns, so it counts on the callback having run by then.
void NotificationViewController::readMessages() {
    m_AppListMessage.clear();
    m_messageRecords.clear();
    DataFactory::shardDataFactory()->searchWhere(
        core::Value(), "timer desc", 0, kMaxMessages, DataFactory::kHotelMessage,
        [this](const DAOBase::ModelList& models) {
            for (const auto& model : models) {
                auto message = std::dynamic_pointer_cast<HotelMessageModel>(model);
                // A model of another type is skipped before either list grows, so index i names
                // the same message in both.
                if (!message)
                    continue;
                m_AppListMessage.push_back(NotificationsItem::fromMessage(*message));
                m_messageRecords.push_back(message);
            }
        });
}

// Makes a stored time readable: "2014-05-01T12:30:00" splits at the T and becomes "2014-05-01
// 12:30:00". A text under 12 UTF-16 units, such as the bare date "2014-05-01" (10), or one without
// exactly one T, is returned unchanged.
std::string NotificationViewController::timerText(const std::string& timer) {
    if (core::text::utf16Length(timer) < 12)
        return timer;
    std::vector<std::string> parts = splitOn(timer, 'T');
    if (parts.size() != 2)
        return timer;
    return parts[0] + " " + parts[1];
}

// ===================================================================
// Building the screen

void NotificationViewController::viewDidLoad() {
    m_otherService = std::make_shared<OtherService>();
    // This has to wait for viewDidLoad: in the constructor no shared_ptr owns the screen yet and
    // shared_from_this would throw. The dynamic cast crosses from the responder base to the
    // delegate base.
    m_otherService->setDelegate(std::dynamic_pointer_cast<ServiceDelegate>(
        std::static_pointer_cast<ui::Responder>(shared_from_this())));

    buildPage("", true);
    putEditItem();

    const double tabY = ui::SystemLook::belowStatusBar(6);
    auto makeTab = [&](double x, const char* title, int tag, const char* normal, const char* selected) {
        auto tab = ui::Button::buttonWithType(ui::ButtonType::Custom);
        tab->setFrame({x, tabY, kTabWidth, kTabHeight});
        tab->setTitle(std::string(title), ui::controlState::kNormal);
        tab->setTitleColor(ui::Color::blackColor(), ui::controlState::kNormal);
        tab->setTitleColor(ui::Color::whiteColor(), ui::controlState::kSelected);
        tab->setTitleColor(ui::Color::whiteColor(), ui::controlState::kHighlighted);
        tab->titleLabel().setFont(ui::Font::fontWithName("Helvetica", 14));
        tab->setBackgroundImage(ui::Image::imageNamed(normal), ui::controlState::kNormal);
        tab->setBackgroundImage(ui::Image::imageNamed(selected), ui::controlState::kSelected);
        tab->setTag(tag);
        // The target is weak because the screen holds its tabs; a strong one would keep both alive
        // for good.
        tab->addTarget(weak_from_this(),
                       "segmentedSEL:", senderActionOf(&NotificationViewController::segmentedSEL),
                       ui::controlEvent::kTouchUpInside);
        navigationBar()->addSubview(tab);
        return tab;
    };
    // The tabs touch without overlapping: the first starts at 83 and is 77 wide, so the second
    // starts at 160. Changing kTabWidth means moving the second x as well.
    m_segmentBut1 = makeTab(83, "消息", kMessagesTag, "left_N_154_62.png", "left_G_154_62.png");
    m_segmentBut2 = makeTab(160, "活动", kActivitiesTag, "right_N_154_62.png", "right_G_154_62.png");

    m_tableView = addTable(contentFrame(), ui::Color::whiteColor(), true);

    m_operationLevel = 0;
    m_segmentBut1->setSelected(true);
    m_tableView->reloadData();
}

// Removes whatever item is on the right first, so it can replace the "完成" item or be called
// repeatedly without leaving two.
void NotificationViewController::putEditItem() {
    navigationBar()->removeRightItem();
    navigationBar()->addRightItemWithImage(ui::Image::imageNamed(kEditImage), weak_from_this(), "modef",
                                           actionOf(&NotificationViewController::modef));
}

void NotificationViewController::layoutTable() {
    if (m_tableView)
        m_tableView->setFrame(contentFrame());
}

// ===================================================================
// Tabs and editing

void NotificationViewController::segmentedSEL(ui::Control& sender) {
    // Turns the tag into a level, so kActivitiesTag must be kMessagesTag + 1: any other difference
    // would land in the messages branch below.
    const int level = sender.tag() - kMessagesTag;
    // A tap on the tab already showing changes nothing, so it does not interrupt editing or send a
    // request.
    if (level == m_operationLevel)
        return;
    m_operationLevel = level;
    if (level == 1) {
        m_segmentBut1->setSelected(false);
        m_segmentBut2->setSelected(true);
        navigationBar()->removeRightItem();
        // Editing ends with the messages tab. Otherwise the table would still be in edit mode on
        // return, while putEditItem shows the item that starts it.
        m_tableView->setEditing(false, true);
        layoutTable();
        // A list once received, even one with no items, is kept and not asked for again. After a
        // failed read the pointer is still null, so opening the tab again retries.
        if (!m_AppListActivity)
            m_otherService->AppListActivity(core::Value());
    } else {
        m_segmentBut1->setSelected(true);
        m_segmentBut2->setSelected(false);
        putEditItem();
        layoutTable();
    }
    m_tableView->reloadData();
}

// One action serves both right-hand items: the edit image starts editing and "完成" ends it, the
// direction being taken from the table's present state.
void NotificationViewController::modef() {
    if (m_AppListMessage.empty())
        return;
    const bool editing = !m_tableView->isEditing();
    m_tableView->setEditing(editing, true);
    navigationBar()->removeRightItem();
    if (editing)
        navigationBar()->addRightItemWithTitle("完成", weak_from_this(), "modef",
                                               actionOf(&NotificationViewController::modef));
    else
        putEditItem();
}

// ===================================================================
// The table

int NotificationViewController::numberOfRowsInSection(ui::TableView& /*tableView*/, int /*section*/) {
    // Until the activities arrive the list is null and the tab simply has no rows.
    if (m_operationLevel == 1)
        return m_AppListActivity ? static_cast<int>(m_AppListActivity->size()) : 0;
    return static_cast<int>(m_AppListMessage.size());
}

std::optional<double>
NotificationViewController::heightForRowAtIndexPath(ui::TableView& /*tableView*/,
                                                    const ui::IndexPath& /*indexPath*/) {
    return kRowHeight;
}

std::shared_ptr<ui::TableViewCell>
NotificationViewController::cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // Both tabs share one identifier, so a reused cell may still carry the other tab's texts; each
    // branch below therefore sets both labels.
    std::shared_ptr<ui::TableViewCell> cell =
        tableView.dequeueReusableCellWithIdentifier(kNotificationCellIdentifier);
    if (!cell) {
        cell =
            std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kNotificationCellIdentifier);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        auto title = std::make_shared<ui::Label>(ui::Rect{10, 0, 250, 44});
        title->setTag(kTitleTag);
        title->setTextColor(ui::Color::blackColor());
        title->setFont(ui::Font::systemFontOfSize(15));
        title->setBackgroundColor(ui::Color::clearColor());
        cell->contentView().addSubview(title);
        auto subtitle = std::make_shared<ui::Label>(ui::Rect{10, 35, 250, 20});
        subtitle->setTag(kSubtitleTag);
        subtitle->setTextColor(ui::Color::colorWithRGBA(0.8, 0.8, 0.8, 1));
        subtitle->setFont(ui::Font::systemFontOfSize(13));
        subtitle->setBackgroundColor(ui::Color::clearColor());
        cell->contentView().addSubview(subtitle);
        auto indicator = std::make_shared<ui::ImageView>(ui::Image::imageNamed("home_indicator_icon.png"));
        indicator->setFrame({304, 25, 7, 10});
        cell->contentView().addSubview(indicator);
    }
    // The labels are found by tag, as a reused cell skips the block that made them. The tags must
    // match those set there, since the results are used without a null check.
    auto title = std::dynamic_pointer_cast<ui::Label>(cell->contentView().viewWithTag(kTitleTag));
    auto subtitle = std::dynamic_pointer_cast<ui::Label>(cell->contentView().viewWithTag(kSubtitleTag));
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (m_operationLevel == 1) {
        if (m_AppListActivity && row < m_AppListActivity->size()) {
            const AppListActivityItem& item = *m_AppListActivity->at(row);
            title->setText(core::textOrEmpty(item.activity_name));
            subtitle->setText(core::textOrEmpty(item.activity_starttime));
        }
    } else if (row < m_AppListMessage.size()) {
        title->setText(m_AppListMessage[row].notifications_title);
        subtitle->setText(timerText(m_AppListMessage[row].notifications_timer1));
    }
    return cell;
}

bool NotificationViewController::canEditRowAtIndexPath(ui::TableView& /*tableView*/,
                                                       const ui::IndexPath& /*indexPath*/) {
    return m_operationLevel == 0;
}

std::optional<std::string> NotificationViewController::titleForDeleteConfirmationButtonForRowAtIndexPath(
    ui::TableView& /*tableView*/, const ui::IndexPath& /*indexPath*/) {
    return std::string("删除");
}

void NotificationViewController::commitEditingStyle(ui::TableView& tableView,
                                                    ui::TableViewCellEditingStyle style,
                                                    const ui::IndexPath& indexPath) {
    // A negative row becomes a huge unsigned number and fails the range check below.
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (style != ui::TableViewCellEditingStyle::Delete || m_operationLevel != 0 ||
        row >= m_messageRecords.size())
        return;
    // Only the tapped message goes: its own row, not every message sharing its timer.
    DataFactory::shardDataFactory()->deleteToDB(*m_messageRecords[row], DataFactory::kHotelMessage);
    // Both lists shrink at the same index before the table drops the row, so numberOfRowsInSection
    // already gives the smaller count when the table asks.
    m_AppListMessage.erase(m_AppListMessage.begin() + static_cast<std::ptrdiff_t>(row));
    m_messageRecords.erase(m_messageRecords.begin() + static_cast<std::ptrdiff_t>(row));
    tableView.deleteRowsAtIndexPaths({indexPath}, ui::TableViewRowAnimation::Fade);
    // Reading again fills the gap when the store holds more than kMaxMessages: the next older
    // message moves in at the end, and the reload below shows it.
    readMessages();
    if (m_operationLevel == 0)
        putEditItem();
    layoutTable();
    tableView.reloadData();
}

void NotificationViewController::didSelectRowAtIndexPath(ui::TableView& /*tableView*/,
                                                         const ui::IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (m_operationLevel == 0) {
        if (row >= m_AppListMessage.size())
            return;
        push(ScreenFactory::shared().create(
            "OrderDetailsViewController", ScreenValues()
                                              .set("gotoType", core::Value(1))
                                              .set("orderId", m_AppListMessage[row].notifications_orderid)));
        return;
    }
    if (!m_AppListActivity || row >= m_AppListActivity->size())
        return;
    const AppListActivityItem& item = *m_AppListActivity->at(row);
    push(ScreenFactory::shared().create("AppListActivityViewController",
                                        ScreenValues()
                                            .set("title", item.activity_name.stringValue())
                                            .set("url", item.activity_url.stringValue())));
}

// ===================================================================
// The activities request

void NotificationViewController::serviceStarted(int /*handle*/) {
    loadingAnimation::startLoadingAnimation(*view());
}

void NotificationViewController::serviceFinished(int handle) {
    // Stopped before any check, so no early return below leaves the animation running.
    loadingAnimation::stopLoadingAnimation(*view());
    if (handle != m_otherService->handle() ||
        m_otherService->otherServiceState() != OtherService::kAppListActivityState)
        return;
    // Notices that did not arrive are told; the list keeps what it shows.
    if (const ReadVerdict& verdict = m_otherService->readVerdict(); !verdict.isAnswered()) {
        ReadFailure::tell(verdict);
        // m_AppListActivity is untouched here, so if nothing had arrived before, the next switch
        // to the tab asks again.
        return;
    }
    // Without an argument AppListActivity returns the list received; with one it sends the
    // request.
    if (!m_otherService->AppListActivity())
        return;
    m_AppListActivity = m_otherService->AppListActivity();
    layoutTable();
    // The user may be back on the messages by now. The reload then redraws those, and the
    // activities appear when segmentedSEL reloads on the next switch.
    m_tableView->reloadData();
}

void NotificationViewController::serviceFailed(int /*handle*/, const std::optional<core::Error>& error) {
    loadingAnimation::stopLoadingAnimation(*view());
    // The service tells a connection that failed and a time-out itself.
    ReadFailure::tellFailure(error);
}

} // namespace lirvo
