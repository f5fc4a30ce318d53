/*
 * Runs the filter screen around the shared `SiftObject`: each choice is stored there once as what
 * its row shows and once as an entry of the request dictionary, under "0" for price or stars, "1"
 * brands, "2" area, "3" other conditions and "4" the switch. Price choices come back from the
 * pop-up through `controller`. A tap on the brand or area row starts a service call,
 * `serviceFinished` pushes the matching picker, and the picker answers through its delegate
 * method. `viewDidLoad` has to run first, because it creates the service, table, mask and panel
 * that the other methods use.
 */
#include "search/SiftViewController.h"

#include "core/ValueText.h"
#include "search/FilterPicker.h"
#include "search/PriceViewController.h"
#include "search/SiftSummary.h"
#include "service/SiftService.h"
#include "shell/ControlActions.h"
#include "shell/LoadingAnimation.h"
#include "shell/MyNavigationBar.h"
#include "shell/ReadFailure.h"
#include "shell/ScreenFactory.h"
#include "shell/StackMoves.h"
#include "shell/ToggleSwitch.h"
#include "storage/CityObject.h"
#include "storage/SiftObject.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/SystemLook.h"
#include "ui/TableViewCell.h"
#include "ui/ViewAnimation.h"

#include <any>

namespace lirvo {

namespace {

// The service code of an other-conditions label; none for "不限" and
// anything unknown.
const char* serviceCode(const std::string& label) {
    // The label is compared as a whole, so these texts must equal the picker's labels exactly,
    // full-width brackets included.
    struct Entry {
        const char* label;
        const char* code;
    };
    static constexpr Entry kCodes[] = {{"可无线上网（Wi-Fi）", "wifi"},
                                       {"有停车场", "carpark"},
                                       {"含早餐", "breakfast"},
                                       {"近两年开业装修", "decoration"}};
    for (const Entry& entry : kCodes)
        if (label == entry.label)
            return entry.code;
    return nullptr;
}

// Matches whole items, not parts of them: looking for "0" does not find "5000".
bool containsText(const core::Value& list, const std::string& text) {
    for (const core::Value& item : list.items())
        if (core::textOrEmpty(item) == text)
            return true;
    return false;
}

} // namespace

std::shared_ptr<SiftViewController> SiftViewController::create() {
    return std::make_shared<SiftViewController>();
}

void SiftViewController::registerScreen() {
    // Entries with other names are ignored. Without "categoryLayout" the layout stays 0, which
    // gives a table with no rows; without a usable "delegate" the screen still opens, but `sure`
    // has nobody to tell.
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues& values) {
        auto screen = create();
        for (const ScreenValues::Entry& entry : values.entries()) {
            if (entry.name == "delegate") {
                if (const auto* weak = entry.weakObject<SiftViewControllerDelegate>())
                    screen->setDelegate(*weak);
            } else if (entry.name == "categoryLayout") {
                screen->setCategoryLayout(entry.value.intValue());
            }
        }
        return std::static_pointer_cast<ui::ViewController>(screen);
    });
}

SiftViewController::SiftViewController()
    : m_SO(SiftObject::sharedSiftObject())
    , m_CO(CityObject::sharedCityObject()) {}

// The service and the table are shared objects that may outlive the screen, so they are told to
// forget it here. Both are null if the view never loaded, hence the checks.
SiftViewController::~SiftViewController() {
    if (m_siftService)
        m_siftService->setDelegate({});
    if (m_table_view) {
        m_table_view->setDelegate({});
        m_table_view->setDataSource({});
    }
}

// Works only while a `shared_ptr` owns the screen, so it must not be called from the constructor
// or the destructor.
std::shared_ptr<SiftViewController> SiftViewController::self() {
    return std::static_pointer_cast<SiftViewController>(shared_from_this());
}

// ===================================================================
// Building the screen

void SiftViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto me = self();
    std::weak_ptr<SiftViewController> weak = me;
    view()->setBackgroundColor(ui::Color::colorWithRGB255(247, 247, 247));

    m_siftService = std::make_shared<SiftService>();
    m_siftService->setDelegate(std::static_pointer_cast<ServiceDelegate>(me));
    // `request` is never written back, here or in the methods below. The `set` calls count on it
    // being the state's own dictionary, so replacing it with a separate copy would lose the
    // choices.
    core::Value request = m_SO->ruestDic();
    switch (m_categoryLayout) {
    case 1:
        m_operationArray = {kPriceRow, kBrandRow, kAreaRow, kOtherRow, kFullRow};
        break;
    // The brand row is missing in this layout, so its entry is emptied; otherwise a brand chosen
    // earlier under another layout would still go out with the request, with no row to show or
    // change it.
    case 2:
        m_operationArray = {kPriceRow, kAreaRow, kOtherRow, kFullRow};
        request.set("1", core::Value::dictionary());
        break;
    case 3:
        m_operationArray = {kPriceRow, kBrandRow, kOtherRow, kFullRow};
        request.set("2", core::Value::dictionary());
        break;
    // Any other layout, the initial 0 included, leaves the row list empty.
    default:
        break;
    }

    m_navigationBar = MyNavigationBar::initWithBgImage();
    m_navigationBar->setTitle(kTitle);
    filterPicker::addBackAndClear(*m_navigationBar, 7, weak);
    view()->addSubview(m_navigationBar);

    // Needs the row list from the switch above, because the table's height is worked out from the
    // number of rows.
    createTableView();

    m_sureButton = filterPicker::addSureButton(*view(), weak, "sure");

    // Comes last so that the mask and the panel lie above the table and the confirm button.
    createPiceView();
}

void SiftViewController::createTableView() {
    auto me = self();
    const bool seven = ui::SystemLook::isSevenOrLater();
    const double top = ui::SystemLook::contentTop();
    const double h = view()->frame().height();
    const double rows = static_cast<double>(m_operationArray.size()) * kRowHeight;
    // The table is as high as its rows, which is why it can do without scrolling. Five rows take 5
    // * 44 = 220 points; with a top of 64 in a view 480 high they end at 284 and fit. If they
    // would pass the bottom edge, the height is taken from the view instead.
    const double height = top + rows > h ? h - 44 - (ui::SystemLook::statusBarInset()) : rows;
    m_table_view = std::make_shared<ui::TableView>(ui::Rect{0, top, 320, height});
    m_table_view->setBackgroundColor(ui::Color::colorWithRGB255(242, 242, 242));
    m_table_view->setScrollEnabled(false);
    if (seven)
        m_table_view->setSeparatorInset({0, 0, 0, 0});
    // The screen owns the table, so the table gets weak pointers back; strong ones would keep both
    // alive for good.
    m_table_view->setDataSource(std::weak_ptr<ui::TableViewDataSource>(me));
    m_table_view->setDelegate(std::weak_ptr<ui::TableViewDelegate>(me));
    view()->addSubview(m_table_view);
}

void SiftViewController::createPiceView() {
    std::weak_ptr<SiftViewController> weak = self();
    const double t = ui::SystemLook::statusBarInset();
    const double w = view()->frame().width();
    const double h = view()->frame().height();
    // The mask is a button so that a touch beside the panel closes it. It starts below the status
    // bar inset and stays hidden until `openPanel`.
    m_maskView = ui::Button::buttonWithType(ui::ButtonType::Custom);
    m_maskView->setFrame({0, t, w, h - t});
    m_maskView->setBackgroundColor(ui::Color::blackColor().colorWithAlphaComponent(0.5));
    m_maskView->setHidden(true);
    m_maskView->addTarget(weak, "closeMaskView",
                          controlActions::boundTo(weak)(&SiftViewController::closeMaskView),
                          ui::controlEvent::kTouchUpInside);
    view()->addSubview(m_maskView);

    // Placed at y = h, directly below the visible part of the view, from where `openPanel` slides
    // it up.
    m_piceView = PriceViewController::create({0, h, w, PriceViewController::kHeight});
    m_piceView->setDelegate(std::static_pointer_cast<PriceViewControllerDelegate>(self()));
    // `atoi` gives 0 for an empty text, so a state without a stored type yields type 0.
    const std::int32_t type = std::atoi(m_SO->stringTaype().c_str());
    m_piceView->setType(type);
    // The panel works on a copy, so changing its list does not touch the stored choice before it
    // is confirmed.
    m_piceView->setResultArray(m_SO->arrayStar().mutableCopy());
    view()->addSubview(m_piceView);
    // The filter always matches what the panel shows as the screen opens.
    setPriceFilter(type, m_SO->arrayStar());
}

void SiftViewController::push(const std::shared_ptr<ui::ViewController>& screen) {
    stackMoves::push(*this, screen);
}

// ===================================================================
// Rows

std::string SiftViewController::summaryOf(const std::string& row) const {
    // Rows are told apart by title, not by position, because the same filter sits at different
    // positions in different layouts. A title without a summary, such as the switch row's, gives
    // an empty text.
    if (row == kPriceRow)
        return m_SO->stringStar();
    if (row == kBrandRow)
        return m_SO->stringJiuDianPinPai();
    if (row == kAreaRow)
        return m_SO->stringShangQuanDiBiao();
    if (row == kOtherRow)
        return m_SO->stringQiTa();
    return {};
}

int SiftViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(m_operationArray.size());
}

std::shared_ptr<ui::TableViewCell> SiftViewController::cellForRowAtIndexPath(ui::TableView&,
                                                                             const ui::IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A row beyond the list gets an empty title instead of reading past the end.
    const std::string title = row < m_operationArray.size() ? m_operationArray[row] : std::string();
    // A new cell is built on each call, so `reloadData` is enough to bring changed summaries onto
    // the screen.
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "Identifier");
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto back = std::make_shared<ui::View>(ui::Rect{0, 0, 320, kRowHeight});
    back->setBackgroundColor(ui::Color::whiteColor());
    back->setUserInteractionEnabled(false); // a touch on it selects the row
    cell->contentView().addSubview(back);

    auto label = std::make_shared<ui::Label>(ui::Rect{10, 0, 150, 44});
    label->setBackgroundColor(ui::Color::clearColor());
    label->setTextAlignment(ui::TextAlignment::Left);
    label->setFont(ui::Font::systemFontOfSize(15));
    label->setTag(kTitleTag);
    label->setText(title);
    cell->contentView().addSubview(label);

    // This row carries a switch in place of the value label and the arrow, so it returns early.
    if (title == kFullRow) {
        std::weak_ptr<SiftViewController> weak = self();
        auto toggle = ToggleSwitch::create({255, 7, 60, 30});
        toggle->setThumbBorderColor(ui::Color::grayColor());
        toggle->setTag(kSwitchTag);
        toggle->setOn(m_SO->full());
        // The handler holds the screen weakly, since the screen owns the table that shows this
        // switch. The cast to `ToggleSwitch` is valid because the handler is attached to this one
        // control.
        toggle->addTarget(
            weak, "switchChanged:",
            [weak](ui::Control& sender, const ui::Event*) {
                if (auto alive = weak.lock())
                    alive->switchChanged(static_cast<ToggleSwitch&>(sender));
            },
            ui::controlEvent::kValueChanged);
        cell->contentView().addSubview(toggle);
        return cell;
    }
    const std::string summary = summaryOf(title);
    auto value = std::make_shared<ui::Label>(ui::Rect{155, 0, 130, 44});
    value->setBackgroundColor(ui::Color::clearColor());
    value->setTextAlignment(ui::TextAlignment::Right);
    value->setTextColor(ui::Color::colorWithRGB255(204, 204, 204));
    value->setFont(ui::Font::systemFontOfSize(13));
    value->setTag(kValueTag);
    // No stored summary means no restriction, shown as "不限".
    value->setText(summary.empty() ? std::string(kAnyText) : summary);
    cell->contentView().addSubview(value);
    auto arrow = std::make_shared<ui::ImageView>(ui::Rect{304, 18, 7, 10});
    arrow->setImage(ui::Image::imageNamed("home_indicator_icon.png"));
    cell->contentView().addSubview(arrow);
    return cell;
}

// The switch row matches none of the branches, so tapping it outside the switch does nothing.
void SiftViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= m_operationArray.size())
        return;
    const std::string& title = m_operationArray[row];
    if (title == kPriceRow) {
        openPanel();
    } else if (title == kBrandRow) {
        // Only starts the request. The picker is pushed from `serviceFinished`, which tells the
        // brand and area calls apart by the service's state.
        m_siftService->checkPinpaiByCity(core::Value::dictionary({{"ecityid", m_CO->cityId()}}));
    } else if (title == kAreaRow) {
        m_siftService->checkSqDibiao(core::Value::dictionary({{"cityid", m_CO->cityId()}}));
    } else if (title == kOtherRow) {
        ScreenValues values;
        // The pointer is converted to the picker's own delegate type before it is stored, so that
        // it can be taken out again as that type.
        values.setObject("delegate", std::weak_ptr<QiTaTiaoJianViewControllerDelegate>(self()),
                         "<SiftViewController>");
        push(ScreenFactory::shared().create("QiTaTiaoJianViewController", values));
    }
}

// ===================================================================
// Price and stars

void SiftViewController::openPanel() {
    m_maskView->setHidden(false);
    // The stored choice is loaded at each opening, so picks left in the panel by a cancelled visit
    // are replaced.
    m_piceView->setType(std::atoi(m_SO->stringTaype().c_str()));
    m_piceView->setResultArray(m_SO->arrayStar().mutableCopy());
    // The animation captures the panel and the height, not `this`, so it does not depend on the
    // screen still being there when it runs.
    std::shared_ptr<PriceViewController> panel = m_piceView;
    const double h = view()->frame().height();
    ui::ViewAnimation::animate(kPanelSeconds, [panel, h] {
        ui::Rect frame = panel->frame();
        // The extra 20 points leave the panel's bottom edge at h + 20, so its lowest 20 points
        // stay below the view.
        frame.origin.y = h - PriceViewController::kHeight + 20;
        panel->setFrame(frame);
    });
}

void SiftViewController::closeMaskView() {
    // The mask goes at once, while the panel takes `kPanelSeconds` to slide back to y = h.
    m_maskView->setHidden(true);
    std::shared_ptr<PriceViewController> panel = m_piceView;
    const double h = view()->frame().height();
    ui::ViewAnimation::animate(kPanelSeconds, [panel, h] {
        ui::Rect frame = panel->frame();
        frame.origin.y = h;
        panel->setFrame(frame);
    });
}

void SiftViewController::cancelHandler() {
    // The filter state is written only on confirmation, so cancelling has nothing to undo.
    closeMaskView();
}

void SiftViewController::setPriceFilter(std::int32_t type, const core::Value& labels) {
    core::Value values = PriceViewController::getResultValue(type, labels);
    // A choice that restricts nothing is no filter: the whole price range, or
    // any star class.
    if ((type == 1 && containsText(values, "0") && containsText(values, "5000")) ||
        (type == 2 && containsText(values, "0")))
        values = core::Value::array();
    // The "String" part below is read from the shared state and not from `type`, so a caller must
    // have stored the type there before calling.
    core::Value request = m_SO->ruestDic();
    // With no values left, an empty dictionary replaces the old entry, so an earlier price filter
    // does not linger.
    if (!values.empty())
        request.set("0",
                    core::Value::dictionary({{"MutableArray", values}, {"String", m_SO->stringTaype()}}));
    else
        request.set("0", core::Value::dictionary());
}

void SiftViewController::controller(PriceViewController& /*popup*/, std::int32_t type,
                                    const core::Value& result) {
    closeMaskView();
    // The state gets its own copy, apart from the list the panel passed in.
    const core::Value labels = result.mutableCopy();
    m_SO->setStringStar(siftSummary::shortened(PriceViewController::getTitleValue(type, labels)));
    m_SO->setArrayStar(labels);
    // Must come before `setPriceFilter`, which reads this text back for the request; in the other
    // order the new values would be filed with the previous type.
    m_SO->setStringTaype(std::to_string(type));
    setPriceFilter(type, labels);
    m_table_view->reloadData();
}

// ===================================================================
// Pickers

void SiftViewController::selsectSureJ(const core::Value& groups) {
    // The brands are nested in groups, and the names are gathered across all of them: A and B in
    // one group and C in the next give "A/B/C". Shortening comes after joining, so the limit
    // applies to the whole text and not to each name.
    std::vector<std::string> names;
    for (const core::Value& group : groups.items())
        for (const core::Value& brand : group["body"].items())
            names.push_back(core::textOrEmpty(brand["name"]));
    m_SO->setStringJiuDianPinPai(siftSummary::shortened(siftSummary::joined(names, "/")));
    m_SO->setArrayJiuDianPinPai(groups);
    core::Value request = m_SO->ruestDic();
    // The request receives the groups as they came, not the shortened text. An empty choice files
    // an empty dictionary, which removes an earlier brand filter.
    request.set("1", groups.empty() ? core::Value::dictionary()
                                    : core::Value::dictionary({{"MutableArray", groups}}));
    m_table_view->reloadData();
}

void SiftViewController::DBSQselsectSure(const core::Value& area) {
    // The whole area is kept as well as its name. An empty area clears the summary, so the row
    // shows "不限" again, and empties the request entry below.
    m_SO->setDicShangQuanDiBiao(area);
    m_SO->setStringShangQuanDiBiao(area.empty() ? std::string()
                                                : siftSummary::shortened(core::textOrEmpty(area["name"])));
    core::Value request = m_SO->ruestDic();
    request.set("2", area.empty() ? core::Value::dictionary()
                                  : core::Value::dictionary({{"MutableDictionary", area}}));
    m_table_view->reloadData();
}

void SiftViewController::selsectCell(const core::Value& labels) {
    std::vector<std::string> texts;
    for (const core::Value& label : labels.items())
        texts.push_back(core::textOrEmpty(label));
    m_SO->setArrayQiTa(labels);
    m_SO->setStringQiTa(siftSummary::shortened(siftSummary::joined(texts, "/")));
    m_table_view->reloadData();
    // The codes are gathered apart from the summary: a label without a code still appears in the
    // row but adds nothing to the request.
    core::Value codes = core::Value::array();
    for (const std::string& text : texts) {
        // "不限" overrides the other labels wherever it stands: "含早餐" followed by "不限" first
        // collects "breakfast", then drops it and ends with an empty list.
        if (text == kAnyText) {
            codes = core::Value::array();
            break;
        }
        if (const char* code = serviceCode(text))
            codes.append(code);
    }
    core::Value request = m_SO->ruestDic();
    // Unlike the other entries, this one holds the array itself, not a dictionary around it.
    request.set("3", codes);
}

void SiftViewController::switchChanged(ToggleSwitch& toggle) {
    m_SO->setFull(toggle.isOn());
    core::Value request = m_SO->ruestDic();
    // The request carries the opposite of the switch: on files false under "Number", off files
    // true. The table needs no reload, since the switch already shows its new position.
    request.set("4", core::Value::dictionary({{"Number", core::Value(!m_SO->full())}}));
}

// ===================================================================
// Services

void SiftViewController::serviceStarted(int handle) {
    // Calls with another handle are ignored, here and in the two methods below.
    if (handle == ServiceBase::kSiftServiceHandle)
        loadingAnimation::startLoadingAnimation(*view());
}

void SiftViewController::serviceFinished(int handle) {
    if (handle != ServiceBase::kSiftServiceHandle || !m_siftService)
        return;
    // Stopped before any of the returns below, so the animation does not keep running when no
    // picker opens.
    loadingAnimation::stopLoadingAnimation(*view());
    const unsigned state = m_siftService->siftServiceState();
    // Categories that did not arrive open no picker that would say "none":
    // the failure is told, and the row can be tapped again.
    if (const ReadVerdict& verdict = m_siftService->readVerdict();
        (state == SiftService::kCheckPinpaiByCity || state == SiftService::kCheckSqDibiao) &&
        !verdict.isAnswered()) {
        ReadFailure::tell(verdict);
        return;
    }
    const char* picker = nullptr;
    core::Value categories;
    // Each picker expects a different delegate type. `std::any` keeps the exact `weak_ptr` type it
    // was given, so each branch must convert to its own picker's type.
    std::any delegate;
    if (state == SiftService::kCheckPinpaiByCity) {
        picker = "JiuDianPinPaiViewController";
        categories = m_siftService->checkPinpaiByCityArray();
        delegate = std::weak_ptr<JiuDianPinPaiViewControllerDelegate>(self());
    } else if (state == SiftService::kCheckSqDibiao) {
        picker = "DiBiaoShangQuanViewController";
        categories = m_siftService->arrayCheckSqDibiao();
        delegate = std::weak_ptr<DiBiaoShangQuanViewControllerDelegate>(self());
    } else {
        // Any other state of the service belongs to no picker and pushes nothing.
        return;
    }
    ScreenValues values;
    values.set("keyArray", categories);
    values.setObject("delegate", delegate, "<SiftViewController>");
    push(ScreenFactory::shared().create(picker, values));
}

void SiftViewController::serviceFailed(int handle, const std::optional<core::Error>& error) {
    if (handle != ServiceBase::kSiftServiceHandle)
        return;
    // A failed call does not reach the stop in `serviceFinished`, so the animation has to end here
    // too.
    loadingAnimation::stopLoadingAnimation(*view());
    // The service tells a connection that failed and a time-out itself.
    ReadFailure::tellFailure(error);
}

// ===================================================================
// Endings

void SiftViewController::sure() {
    // If the delegate is already gone, the screen just closes; the choices remain in the shared
    // state.
    if (auto delegate = m_delegate.lock()) {
        core::Value request = m_SO->ruestDic();
        // Filed as text, so layout 2 becomes "2". It is added before the call so that the delegate
        // finds it in the dictionary.
        request.set("categoryLayout", std::to_string(m_categoryLayout));
        delegate->selsectSure(request);
    }
    stackMoves::popTop(*this);
}

void SiftViewController::back() {
    // Every filter but price and stars goes.
    core::Value arrayStar = m_SO->arrayStar();
    std::string stringStar = m_SO->stringStar();
    std::string stringTaype = m_SO->stringTaype();
    // Clears the whole filter state, so the three price and star values must be read before this
    // call and put back after it.
    m_SO->initializationAll();
    m_SO->setArrayStar(std::move(arrayStar));
    m_SO->setStringStar(std::move(stringStar));
    m_SO->setStringTaype(std::move(stringTaype));
    stackMoves::popTop(*this);
}

void SiftViewController::navigationAction() {
    // The screen stays open, so the rows must be reloaded to show the cleared summaries. The panel
    // needs no reset here, as `openPanel` reads the state again.
    m_SO->initializationAll();
    m_table_view->reloadData();
}

} // namespace lirvo
