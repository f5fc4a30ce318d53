/*
 * Runs two lists, waiting and reviewed stays, through one table, one row array and one page
 * counter. Appearing on the waiting tab or tapping a tab resets the counter, empties the rows and
 * calls reloadView; the service answers in serviceFinished, which appends the page and redraws, or
 * in serviceFailed, which gives the page back. m_getMoreBool is the gate for paging: true means a
 * request is out or the last page is in, so neither scrolling nor the fill check may ask. The
 * selected tab decides the request's status, the row heights and the layout of the cells, so it
 * has to be switched before the rows are reloaded.
 */
#include "review/MyCommentListViewController.h"
#include "shell/ReadFailure.h"
#include "shell/ReadableAmount.h"

#include "review/MyCommentListCell.h"
#include "service/MyCommentService.h"
#include "service/MyLirvoObject.h"
#include "service/ServiceBase.h"
#include "shell/ControlActions.h"
#include "shell/LoadingAnimation.h"
#include "shell/MeasuredText.h"
#include "shell/ScreenFactory.h"
#include "shell/StackMoves.h"
#include "shell/StretchedImage.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/SystemLook.h"

namespace lirvo {

namespace {

constexpr double kNoteFontSize = 13;    // points
constexpr double kNoteMaxHeight = 2000; // points

// A value the reply left out (or sent as null) shows as nothing.
std::string listText(const std::optional<std::string>& value) {
    return value.value_or(std::string());
}

// A missing number counts as 0. For a review state that means still pending; for a page total it
// means that no further page is asked for.
int listIntOf(const std::optional<std::string>& value) {
    return value ? core::Value(*value).intValue() : 0;
}

// Row height and note frame both come from this measure, so they agree. Font size and width have
// to match the note label of the cell (13 points, 271 wide), or the background would no longer fit
// the text.
double noteHeight(const std::string& note) {
    return measuredText::heightOfText(note, ui::Font::systemFontOfSize(kNoteFontSize),
                                      MyCommentListViewController::kNoteWidth, kNoteMaxHeight);
}

// The index picks the pictures: 0 gives comment_tab_btn_0_normal.png and
// comment_tab_btn_0_selected.png. Pressed and selected share one look, so a tab already appears
// chosen while the finger is down.
std::shared_ptr<ui::Button> tabButton(const ui::Rect& frame, const char* title, int index) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame(frame);
    button->setTitle(std::string(title), ui::controlState::kNormal);
    button->titleLabel().setFont(ui::Font::systemFontOfSize(14));
    button->setTitleColor(ui::Color::blackColor(), ui::controlState::kNormal);
    button->setTitleColor(ui::Color::whiteColor(), ui::controlState::kHighlighted);
    button->setTitleColor(ui::Color::whiteColor(), ui::controlState::kSelected);
    const std::string stem = "comment_tab_btn_" + std::to_string(index);
    button->setBackgroundImage(ui::Image::imageNamed(stem + "_normal.png"), ui::controlState::kNormal);
    button->setBackgroundImage(ui::Image::imageNamed(stem + "_selected.png"), ui::controlState::kHighlighted);
    button->setBackgroundImage(ui::Image::imageNamed(stem + "_selected.png"), ui::controlState::kSelected);
    return button;
}

} // namespace

// The object has to live in a shared_ptr: viewDidLoad and reloadView call shared_from_this, which
// throws for an object that no shared_ptr owns.
std::shared_ptr<MyCommentListViewController> MyCommentListViewController::create() {
    return std::make_shared<MyCommentListViewController>();
}

void MyCommentListViewController::registerScreen() {
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues&) {
        return std::static_pointer_cast<ui::ViewController>(create());
    });
}

// Table and service are shared objects and may outlive the screen, so both are detached from it
// here. Either can be null: the table is made in viewDidLoad, the service by the first request.
MyCommentListViewController::~MyCommentListViewController() {
    if (m_listTableView) {
        m_listTableView->setDelegate({});
        m_listTableView->setDataSource({});
    }
    if (m_myCommentService)
        m_myCommentService->setDelegate({});
}

// The sign of the review state picks the note: 1 or more names the bonus, below 0 the reason, and
// 0 or a missing state the waiting text. State "1" with a bonus of "20" gives "已获得奖金：20".
std::string MyCommentListViewController::noteText(const MyCommentItem& item) {
    const int state = listIntOf(item.shenhe);
    if (state >= 1)
        return "已获得奖金：" + listText(item.jiangjin);
    if (state < 0)
        return "原因：" + listText(item.yuanyin);
    return kPendingNote;
}

void MyCommentListViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto me = std::static_pointer_cast<MyCommentListViewController>(shared_from_this());
    std::weak_ptr<MyCommentListViewController> weak = me;
    const double top = ui::SystemLook::statusBarInset();
    const ui::Rect bounds = view()->bounds();
    view()->setBackgroundColor(ui::Color::colorWithWhite(244.0 / 255, 1));

    // Targets and actions are given the weak pointer: the screen owns its buttons, and a strong
    // pointer held by them would close a cycle that keeps the screen alive.
    auto action = controlActions::boundTo(weak);
    m_backButton = ui::Button::buttonWithType(ui::ButtonType::Custom);
    m_backButton->setFrame({0, top, 44, 44});
    m_backButton->setImage(ui::Image::imageNamed("nav_back_btn@2x.png"), ui::controlState::kNormal);
    m_backButton->addTarget(weak, "back", action(&MyCommentListViewController::back),
                            ui::controlEvent::kTouchUpInside);
    view()->addSubview(m_backButton);

    // The tabs touch: the first one ends at 67.5 + 89.5 = 157, where the second begins.
    m_tabBtn0 = tabButton({67.5, top + 9, 89.5, 29}, kWaitingTitle, 0);
    m_tabBtn1 = tabButton({157, top + 9, 90, 29}, kReviewedTitle, 1);
    for (const auto& tab : {m_tabBtn0, m_tabBtn1}) {
        tab->addTarget(weak, "tabBtnClicked:", action(&MyCommentListViewController::tabBtnClicked),
                       ui::controlEvent::kTouchUpInside);
        view()->addSubview(tab);
    }
    // One tab has to be selected before the screen appears, because viewWillAppear and waitingTab
    // read the first button to learn which list is meant.
    m_tabBtn0->setSelected(true);

    m_listTableView =
        std::make_shared<ui::TableView>(ui::Rect{0, top + 45, bounds.width(), bounds.height() - top - 45});
    m_listTableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    m_listTableView->setBackgroundView(nullptr);
    m_listTableView->setBackgroundColor(ui::Color::clearColor());
    // The table stays hidden until a page arrives; serviceFinished then shows either the table or
    // the empty picture, never both.
    m_listTableView->setHidden(true);
    m_listTableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    m_listTableView->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    view()->addSubview(m_listTableView);

    m_backgroundNullView = std::make_shared<ui::ImageView>(ui::Rect{0, top + 45, bounds.width(), 416});
    m_backgroundNullView->setImage(ui::Image::imageNamed("comment_list_null.png"));
    view()->addSubview(m_backgroundNullView);

    m_page = 1;
    m_getMoreBool = false;
    // The signed-in user is fetched before any request can go out; reloadView reads the id and key
    // from it without a check of its own.
    m_SO = MyLirvoObject::sharedMyLirvoObject();
    m_myCommentArray.clear();
}

void MyCommentListViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // The reviewed tab keeps its rows and its page when the screen comes back, and without a login
    // nothing is asked.
    if (m_tabBtn0->isSelected() && m_SO && m_SO->loginBool()) {
        m_page = 1;
        // No further page until the first one came: asked now, it would take the first one's place.
        m_getMoreBool = true;
        // The flag is set before the rows go. An empty table has nothing left to scroll: with
        // content 0, offset 0 and a height of 400 the remaining distance is -400, under the paging
        // limit, so a scroll callback at this point would otherwise ask for page 2.
        clearRows();
        reloadView();
    }
}

bool MyCommentListViewController::waitingTab() const {
    return m_tabBtn0->isSelected();
}

// Array and table change together, so the table does not go on showing rows that the array no
// longer holds.
void MyCommentListViewController::clearRows() {
    m_myCommentArray.clear();
    m_listTableView->reloadData();
}

void MyCommentListViewController::back() {
    stackMoves::popTop(*this);
}

// Either tab switches: a tap on the selected one selects the other as well.
void MyCommentListViewController::tabBtnClicked() {
    m_page = 1;
    m_getMoreBool = true; // until the first page came, as on appearing
    // The old state is read once, before either button changes, so that exactly one tab is
    // selected afterwards.
    const bool waiting = m_tabBtn0->isSelected();
    m_tabBtn0->setSelected(!waiting);
    m_tabBtn1->setSelected(waiting);
    // Comes after the switch, since heights and cells follow the selected tab: old rows would
    // otherwise be laid out in the other tab's form.
    clearRows();
    reloadView();
}

// Asks for page m_page of the selected tab; callers set the counter, the flag and the tab first.
// One service object is made on first use and kept, and the screen is set as its delegate again
// before each request.
void MyCommentListViewController::reloadView() {
    if (!m_myCommentService)
        m_myCommentService = std::make_shared<MyCommentService>();
    m_myCommentService->setDelegate(std::static_pointer_cast<ServiceDelegate>(
        std::static_pointer_cast<MyCommentListViewController>(shared_from_this())));
    m_myCommentService->getMyCommentList(core::Value::dictionary({
        {"userid", core::Value(m_SO->userid())},
        {"page", core::Value(std::to_string(m_page))},
        {"pagesize", core::Value(kPageSize)},
        {"status", core::Value(waitingTab() ? "on" : "off")},
        {"key", core::Value(m_SO->key())},
    }));
}

// ===================================================================
// Service

void MyCommentListViewController::serviceStarted(int) {
    loadingAnimation::startLoadingAnimation(*view());
}

void MyCommentListViewController::serviceFinished(int handle) {
    // Stopped before any early return, so that an answer this screen ignores does not leave the
    // animation running.
    loadingAnimation::stopLoadingAnimation(*view());
    if (handle != ServiceBase::kMyCommentServiceHandle || !m_myCommentService ||
        m_myCommentService->myCommentServiceState() != MyCommentService::kCommentList)
        return;
    // An answer can arrive and still be unreadable or refused. It then counts as a failed page,
    // and as nobody has told the user yet, told is false.
    if (const ReadVerdict& verdict = m_myCommentService->readVerdict(); !verdict.isAnswered()) {
        pageFailed(verdict, false);
        return;
    }
    const auto& records = m_myCommentService->myCommentArray();
    // Pages are appended: 20 rows of page 1 and 20 of page 2 make 40. Starting over is the job of
    // clearRows, before the request.
    m_myCommentArray.insert(m_myCommentArray.end(), records.begin(), records.end());
    const bool empty = m_myCommentArray.empty();
    m_listTableView->setHidden(empty);
    m_backgroundNullView->setHidden(!empty);
    m_listTableView->reloadData();
    // Opens or closes the gate for the next page: page 1 of 3 gives false and allows it, page 3 of
    // 3 gives true and ends the paging.
    m_getMoreBool = m_page >= listIntOf(m_myCommentService->totalPage());
    // Has to follow both reloadData and the flag above, as it compares the height of the new
    // content and asks only if the flag allows it.
    askNextPageIfRowsDoNotFill();
}

void MyCommentListViewController::serviceFailed(int, const std::optional<core::Error>& error) {
    loadingAnimation::stopLoadingAnimation(*view());
    // The service tells a connection that failed and a time-out itself.
    pageFailed(ReadVerdict::unreadable(), !ReadFailure::screenTells(error, true));
}

// The page that failed is asked for again by the next scroll near the end:
// the counter steps back before the flag clears.
void MyCommentListViewController::pageFailed(const ReadVerdict& verdict, bool told) {
    // If page 3 fails the counter goes back to 2, and the next request raises it to 3 again, so no
    // page is skipped. The check keeps the counter from falling below 0.
    if (m_page > 0)
        --m_page;
    m_getMoreBool = false;
    if (m_myCommentArray.empty())
        m_backgroundNullView->setHidden(true);
    if (!told)
        ReadFailure::tell(verdict);
}

void MyCommentListViewController::askNextPageIfRowsDoNotFill() {
    // Each answer comes back here, so short pages chain until the rows are higher than the table
    // or the last page is in. At 118.5 points a row, a table 415 high is not filled by 3 rows
    // (355.5) but is by 4 (474). An empty list ends the chain at once.
    if (m_getMoreBool || m_myCommentArray.empty() ||
        m_listTableView->contentSize().height > m_listTableView->bounds().height())
        return;
    m_getMoreBool = true;
    ++m_page;
    reloadView();
}

// ===================================================================
// Table

int MyCommentListViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(m_myCommentArray.size());
}

std::optional<double> MyCommentListViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                           const ui::IndexPath& indexPath) {
    if (waitingTab())
        return kWaitingRowHeight;
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= m_myCommentArray.size())
        return std::nullopt;
    // Matches the background set in cellForRowAtIndexPath, which starts at 6.5 and is note + 112 +
    // 10 high. A note of 16 points gives a row of 144.5 and a background of 138, and 6.5 + 138 =
    // 144.5. Change both sums together.
    return noteHeight(noteText(m_myCommentArray[static_cast<std::size_t>(indexPath.row)])) +
           kWaitingRowHeight + 10;
}

std::shared_ptr<ui::TableViewCell>
MyCommentListViewController::cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // A reused cell may come from the other tab. Both branches below therefore set the hidden
    // flags of price, button, icon, status and note, whichever way they stood before.
    auto cell = std::dynamic_pointer_cast<MyCommentListCell>(
        tableView.dequeueReusableCellWithIdentifier(MyCommentListCell::kReuseIdentifier));
    if (!cell)
        cell = std::make_shared<MyCommentListCell>(ui::TableViewCellStyle::Default,
                                                   MyCommentListCell::kReuseIdentifier);
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= m_myCommentArray.size())
        return cell;
    const MyCommentItem& item = m_myCommentArray[static_cast<std::size_t>(indexPath.row)];
    cell->titleLabel().setText(listText(item.hotelName));
    // Both frames are copied here, changed by the branches and written back at the end; only the
    // background's height and the price's origin differ between the tabs.
    ui::Rect background = cell->bgImageView().frame();
    ui::Rect price = cell->priceLabel().frame();
    if (waitingTab()) {
        cell->bgImageView().setImage(ui::Image::imageNamed("comment_cell_bg.png"));
        background.size.height = 112;
        cell->timeLabel().setText("入住：" + listText(item.rztm1));
        cell->checkLabel().setText("点评酒店可以获得奖金:");
        // A bonus that reads as no amount (missing, negative, a word) shows none.
        const std::string bonus = readableAmount::ofText(item.jiangjin.value_or(""));
        cell->priceLabel().setText(bonus.empty() ? std::string() : "￥" + bonus);
        // Puts the price on the line of the check label (y 69), behind its text.
        price.origin = {145, 69};
        cell->priceLabel().setHidden(false);
        cell->editButton().setHidden(false);
        cell->iconView().setHidden(true);
        cell->statusLabel().setHidden(true);
        cell->textView().setHidden(true);
    } else {
        cell->timeLabel().setText("点评时间：" + listText(item.time));
        const int state = listIntOf(item.shenhe);
        if (state < 0) {
            cell->checkLabel().setText("未通过审核");
            cell->priceLabel().setHidden(true);
        } else if (state == 0) {
            cell->checkLabel().setText("待审核");
            cell->priceLabel().setHidden(true);
        } else {
            cell->checkLabel().setText("已审核");
            const std::string bonus = readableAmount::ofText(item.jiangjin.value_or(""));
            // Without a readable amount the label is hidden, so the bare currency sign set below
            // is not seen.
            cell->priceLabel().setHidden(bonus.empty());
            cell->priceLabel().setText("￥" + bonus);
        }
        // For an approved review the note holds only the words; the amount is drawn in its own
        // colour by the price label, which moves down to the note's line.
        const std::string note = state >= 1 ? std::string("已获得奖金：") : noteText(item);
        price.origin = {80, 93};
        // Measured from the full note, amount included, because heightForRowAtIndexPath measures
        // the same text. Using the shortened one could make the cell and its row disagree.
        const double h = noteHeight(noteText(item));
        ui::Rect noteFrame = cell->textView().frame();
        noteFrame.size.height = h;
        cell->textView().setFrame(noteFrame);
        cell->textView().setText(note);
        cell->textView().setHidden(false);
        // The reviewed background grows with the note, so it takes a stretched image; 56 is half
        // of the 112 points a waiting background is high.
        cell->bgImageView().setImage(stretchedImage("comment_cell_bg.png", 0, 56));
        background.size.height = h + 112 + 10;
        cell->editButton().setHidden(true);
        cell->iconView().setHidden(false);
        cell->statusLabel().setHidden(false);
        cell->statusLabel().setText(listText(item.haoping));
        const std::string verdict = item.haoping.value_or("");
        if (verdict == "好评")
            cell->iconView().setImage(ui::Image::imageNamed("comment_btn_1.png"));
        else if (verdict == "中评")
            cell->iconView().setImage(ui::Image::imageNamed("comment_btn_2.png"));
        else if (verdict == "差评")
            cell->iconView().setImage(ui::Image::imageNamed("comment_btn_3.png"));
    }
    cell->bgImageView().setFrame(background);
    cell->priceLabel().setFrame(price);
    return cell;
}

void MyCommentListViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= m_myCommentArray.size())
        return;
    const MyCommentItem& item = m_myCommentArray[static_cast<std::size_t>(indexPath.row)];
    // The keys set here are what the form receives. A value missing from the record goes out as
    // empty text, and "type" is set only from the reviewed tab, which is how the form can tell the
    // two cases apart.
    ScreenValues values;
    values.set("hotelName", core::Value(listText(item.hotelName)))
        .set("orderId", core::Value(listText(item.orderId)))
        .set("tm1", core::Value(listText(item.rztm1)));
    if (m_tabBtn1->isSelected())
        values.set("type", core::Value(1));
    auto form = ScreenFactory::shared().create("MyCommentFormViewController", values);
    stackMoves::push(*this, form);
}

void MyCommentListViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    const double remaining =
        scrollView.contentSize().height - scrollView.contentOffset().y - scrollView.frame().height();
    // With 20 waiting rows the content is 2370 high; at offset 1900 in a table of 415, 55 points
    // remain, which is under 60. The flag is set before the request because scrolling calls this
    // again and again, and each call would otherwise ask for one more page.
    if (remaining < kPagingDistance && !m_getMoreBool) {
        m_getMoreBool = true;
        ++m_page;
        reloadView();
    }
}

} // namespace lirvo
