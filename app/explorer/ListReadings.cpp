#include "explorer/ListReadings.h"

#include "explorer/StrictAmount.h"
#include "review/CameraHotelListViewController.h"
#include "review/MyBadgeView.h"
#include "review/MyCommentListCell.h"
#include "review/MyCommentListViewController.h"
#include "review/MyPhotoHotelListViewController.h"
#include "review/MyPhotoViewController.h"
#include "review/MyPhotoWallViewController.h"
#include "review/PhotoListCell.h"
#include "review/PhotoWallCell.h"
#include "search/HotelListViewCell.h"
#include "search/MyLocationView.h"
#include "search/MyStoreViewController.h"
#include "shell/MyBackView.h"
#include "shell/MyPriceView.h"
#include "shell/MyStatusView.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/TextField.h"
#include "ui/TextView.h"
#include "uitest/ViewTree.h"
#include "user/AppRecommendViewController.h"
#include "user/CustomerCell.h"
#include "user/CustomerViewController.h"
#include "user/HotelOrderCell.h"
#include "user/HotelOrderHistoryViewController.h"
#include "user/MyChangZhuPeopleViewController.h"
#include "user/NotificationViewController.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace lirvo::explorer::listReadings {

namespace {

namespace f = field;

int rowsIn(ui::TableView& table) {
    return table.numberOfSections() > 0 ? table.numberOfRowsInSection(0) : 0;
}

// A label's text as a row shows it: none while the label is hidden.
std::string shownText(const ui::Label& label) {
    return label.isHidden() ? std::string() : label.text();
}

// The labels of a cell, left to right.
std::vector<std::string> cellLabels(ui::TableViewCell& cell) {
    std::vector<std::shared_ptr<ui::Label>> labels = ui::test::findViews<ui::Label>(cell);
    std::erase_if(labels,
                  [](const std::shared_ptr<ui::Label>& label) { return !label->isEffectivelyVisible(); });
    std::stable_sort(labels.begin(), labels.end(),
                     [](const auto& a, const auto& b) { return a->frame().x() < b->frame().x(); });
    std::vector<std::string> texts;
    for (const auto& label : labels)
        texts.push_back(label->text());
    return texts;
}

// The texts of a cell's labels, top to bottom.
std::vector<std::string> textsTopToBottom(std::vector<std::shared_ptr<ui::Label>> labels) {
    std::stable_sort(labels.begin(), labels.end(),
                     [](const auto& a, const auto& b) { return a->frame().y() < b->frame().y(); });
    std::vector<std::string> texts;
    for (const auto& label : labels)
        texts.push_back(label->text());
    return texts;
}

// The rows of `table` in view, each read from its cell by `read` (none: the row is left out) at its
// place counted from the table's row `first`; a cell not of type Cell, or past the rows the table
// says it holds, is left out too.
template <typename Cell, typename Read> ShownList rowsInView(ui::TableView& table, Read read, int first = 0) {
    ShownList shown;
    shown.count = std::max(rowsIn(table) - first, 0);
    for (const ui::IndexPath& path : table.indexPathsForVisibleRows()) {
        const int place = path.row - first;
        const auto cell = std::dynamic_pointer_cast<Cell>(table.cellForRowAtIndexPath(path));
        if (!cell || place < 0 || place >= shown.count)
            continue;
        if (std::optional<ShownRow> row = read(*cell))
            shown.visible[place] = std::move(*row);
    }
    return shown;
}

// A row's texts in order: the first two under the names given, any further text a field no check
// reads yet, which shows as one and never passes.
void nameTexts(ShownRow& row, const std::vector<std::string>& texts, const char* first, const char* second) {
    row[first] = texts.size() > 0 ? texts[0] : "";
    row[second] = texts.size() > 1 ? texts[1] : "";
    for (std::size_t i = 2; i < texts.size(); ++i)
        row["label " + std::to_string(i + 1)] = texts[i];
}

// The user centre's guests: a name and a phone a row.
std::optional<ShownList> userCentreGuests(ui::ViewController& screen) {
    auto* list = dynamic_cast<MyChangZhuPeopleViewController*>(&screen);
    if (!list)
        return std::nullopt;
    return rowsInView<ui::TableViewCell>(list->guestTableView(), [](ui::TableViewCell& cell) {
        ShownRow row;
        nameTexts(row, cellLabels(cell), f::kName, f::kPhone);
        return std::optional(row);
    });
}

// The booking form's guest picker: below its add row, a name (its field, typed into to rename) and
// the phone the row keeps. A row open for a new name (being typed, or kept open holding a name not
// taken) shows no guest's name and is left out; the rows beside it are read.
std::optional<ShownList> pickerGuests(ui::ViewController& screen) {
    auto* picker = dynamic_cast<CustomerViewController*>(&screen);
    if (!picker)
        return std::nullopt;
    return rowsInView<CustomerCell>(
        picker->customerTableView(),
        [](CustomerCell& cell) -> std::optional<ShownRow> {
            if (cell.valueTextField().isEnabled() || cell.valueTextField().isFirstResponder())
                return std::nullopt;
            ShownRow row;
            row[f::kName] = cell.valueTextField().text();
            // The phone stays hidden in the row, which hands it to the form with the name: read as shown.
            row[f::kPhone] = cell.phoneLabel().text();
            return row;
        },
        1);
}

// The order list's tab on show: the state, the hotel, the stay, the amount and the cash back.
std::optional<ShownList> orderRows(ui::ViewController& screen) {
    auto* list = dynamic_cast<HotelOrderHistoryViewController*>(&screen);
    if (!list || !list->table_view())
        return std::nullopt;
    return rowsInView<HotelOrderCell>(*list->table_view(), [](HotelOrderCell& cell) {
        ShownRow row;
        row[f::kState] = shownText(cell.statusLabel());
        row[f::kHotel] = shownText(cell.nameLabel());
        row[f::kCheckIn] = shownText(cell.checkinLabel());
        row[f::kCheckOut] = shownText(cell.checkoutLabel());
        row[f::kAmount] = shownText(cell.amountLabel());
        row[f::kCashBack] = shownText(cell.cashBackTitleLabel()) + shownText(cell.cashBackLabel());
        return std::optional(row);
    });
}

// My comments' tab on show: the hotel, the time, the state line, the bonus and, once commented, the
// note and the verdict.
std::optional<ShownList> commentRows(ui::ViewController& screen) {
    auto* list = dynamic_cast<MyCommentListViewController*>(&screen);
    if (!list || !list->listTableView())
        return std::nullopt;
    return rowsInView<MyCommentListCell>(*list->listTableView(), [](MyCommentListCell& cell) {
        ShownRow row;
        row[f::kHotel] = shownText(cell.titleLabel());
        row[f::kTime] = shownText(cell.timeLabel());
        row[f::kState] = shownText(cell.checkLabel());
        row[f::kBonus] = shownText(cell.priceLabel());
        row[f::kNote] = shownText(cell.textView());
        row[f::kVerdict] = shownText(cell.statusLabel());
        return std::optional(row);
    });
}

// The favourites: the hotel, its score, stars, area, distance, price, cash back and facilities.
std::optional<ShownList> favouriteRows(ui::ViewController& screen) {
    auto* list = dynamic_cast<MyStoreViewController*>(&screen);
    if (!list || !list->table_view())
        return std::nullopt;
    return rowsInView<HotelListViewCell>(*list->table_view(), [](HotelListViewCell& cell) {
        ShownRow row;
        row[f::kName] = shownText(cell.nameLabel());
        row[f::kScore] = shownText(cell.gradeLabel());
        row[f::kStars] = shownText(cell.starLabel());
        row[f::kArea] = shownText(cell.areaLabel());
        row[f::kDistance] = cell.locationLabel().isHidden() ? "" : cell.locationLabel().text().value_or("");
        row[f::kPrice] =
            cell.priceLabel().isHidden() ? "" : cell.priceLabel().mark() + cell.priceLabel().text();
        row[f::kCashBack] = cell.backLabel().isHidden() ? "" : cell.backLabel().text();
        static constexpr std::array<const char*, 4> kFacilities = {"", "wifi", "parking", "wifi parking"};
        const int style = cell.statusView().isHidden() ? 0 : cell.statusView().style();
        row[f::kFacilities] = style >= 0 && style < 4 ? kFacilities[static_cast<std::size_t>(style)] : "?";
        return std::optional(row);
    });
}

// The camera tab's stays that may still take photos: the hotel over the room.
std::optional<ShownList> cameraStays(ui::ViewController& screen) {
    auto* list = dynamic_cast<CameraHotelListViewController*>(&screen);
    if (!list || !list->tableView())
        return std::nullopt;
    return rowsInView<ui::TableViewCell>(*list->tableView(), [](ui::TableViewCell& cell) {
        ShownRow row;
        std::vector<std::shared_ptr<ui::Label>> labels = ui::test::findViews<ui::Label>(cell);
        std::erase_if(labels, [](const auto& label) { return label->isHidden(); });
        nameTexts(row, textsTopToBottom(std::move(labels)), f::kHotel, f::kRoom);
        return std::optional(row);
    });
}

// The hotels of the member's photo albums: the hotel, the last upload's time and the photo count.
std::optional<ShownList> photoHotels(ui::ViewController& screen) {
    auto* list = dynamic_cast<MyPhotoHotelListViewController*>(&screen);
    if (!list || !list->listTableView())
        return std::nullopt;
    return rowsInView<PhotoListCell>(*list->listTableView(), [](PhotoListCell& cell) {
        ShownRow row;
        row[f::kHotel] = shownText(cell.titleLabel());
        row[f::kTime] = shownText(cell.dateLabel());
        row[f::kCount] = cell.badgeView().isHidden() ? "" : shownText(cell.badgeView().textLabel());
        return std::optional(row);
    });
}

// The message centre's activities tab (its messages tab lists the push messages the phone stored):
// each activity's name over its start.
std::optional<ShownList> activities(ui::ViewController& screen) {
    auto* centre = dynamic_cast<NotificationViewController*>(&screen);
    if (!centre || !centre->tableView() || centre->operationLevel() != 1)
        return std::nullopt;
    return rowsInView<ui::TableViewCell>(*centre->tableView(), [](ui::TableViewCell& cell) {
        const auto title = std::dynamic_pointer_cast<ui::Label>(
            cell.contentView().viewWithTag(NotificationViewController::kTitleTag));
        const auto subtitle = std::dynamic_pointer_cast<ui::Label>(
            cell.contentView().viewWithTag(NotificationViewController::kSubtitleTag));
        ShownRow row;
        row[f::kName] = title ? shownText(*title) : "";
        row[f::kTime] = subtitle ? shownText(*subtitle) : "";
        return std::optional(row);
    });
}

// The recommended apps: each app's name over its description (its download button aside).
std::optional<ShownList> recommendedApps(ui::ViewController& screen) {
    auto* list = dynamic_cast<AppRecommendViewController*>(&screen);
    if (!list || !list->tableView())
        return std::nullopt;
    return rowsInView<ui::TableViewCell>(*list->tableView(), [](ui::TableViewCell& cell) {
        ShownRow row;
        std::vector<std::shared_ptr<ui::Label>> labels;
        for (const auto& view : cell.contentView().subviews())
            if (auto label = std::dynamic_pointer_cast<ui::Label>(view); label && !label->isHidden())
                labels.push_back(label);
        nameTexts(row, textsTopToBottom(std::move(labels)), f::kName, f::kNote);
        return std::optional(row);
    });
}

// One hotel's photo wall: each stay's room, its check-in's month and day, how many photos it shows
// and each photo's review badge ("passed", "waiting", "refused", by its picture).
std::optional<ShownList> photoWall(ui::ViewController& screen) {
    auto* wall = dynamic_cast<MyPhotoWallViewController*>(&screen);
    if (!wall || !wall->photoWallTableView())
        return std::nullopt;
    return rowsInView<PhotoWallCell>(*wall->photoWallTableView(), [](PhotoWallCell& cell) {
        ShownRow row;
        row[f::kRoom] = shownText(cell.titleLabel());
        row[f::kTime] = shownText(cell.monthLabel()) + shownText(cell.dayLabel());
        std::vector<std::pair<int, std::string>> badges;
        for (const auto& view : cell.containerView().subviews()) {
            const auto badge = std::dynamic_pointer_cast<ui::ImageView>(view);
            if (!badge || badge->isHidden() || badge->tag() < MyPhotoWallViewController::kBadgeTagBase)
                continue;
            const std::string picture = badge->image() ? badge->image()->name() : "";
            badges.emplace_back(badge->tag(),
                                picture == MyPhotoWallViewController::badgeImageName(1)    ? "passed"
                                : picture == MyPhotoWallViewController::badgeImageName(0)  ? "waiting"
                                : picture == MyPhotoWallViewController::badgeImageName(-1) ? "refused"
                                                                                           : picture);
        }
        std::sort(badges.begin(), badges.end());
        std::string reviews;
        for (const auto& [tag, review] : badges)
            reviews += (reviews.empty() ? "" : " ") + review;
        row[f::kCount] = std::to_string(badges.size());
        row[f::kState] = reviews;
        return std::optional(row);
    });
}

// The photo viewer: one page a photo of the stay, the one on show with its category, its place among
// the photos and its review in words.
std::optional<ShownList> stayPhotos(ui::ViewController& screen) {
    auto* viewer = dynamic_cast<MyPhotoViewController*>(&screen);
    if (!viewer)
        return std::nullopt;
    const double width = viewer->scrollView().frame().width();
    if (width <= 0)
        return std::nullopt;
    ShownList shown;
    shown.count = static_cast<int>(std::lround(viewer->scrollView().contentSize().width / width));
    if (viewer->currentPage() < 0 || viewer->currentPage() >= shown.count)
        return shown;
    ShownRow& row = shown.visible[viewer->currentPage()];
    row[f::kName] = shownText(viewer->titleLable());
    row[f::kPlace] = shownText(viewer->pageLable());
    row[f::kNote] = viewer->infoTextView().text();
    return shown;
}

constexpr const char* kForm = "a form: what it sends is held by the sent-as-shown and outcome checks";

constexpr ListReading kReadings[] = {
    // The user and review side's lists of what the service or the app's store holds.
    {"HotelOrderHistoryViewController", "ListStateInvariant", orderRows, {}},
    {"MyChangZhuPeopleViewController", "ListStateInvariant", userCentreGuests, {}},
    {"CustomerViewController", "ListStateInvariant", pickerGuests, {}},
    {"MyCommentListViewController", "CommentListInvariant", commentRows, {}},
    {"MyStoreViewController", "FavouritesInvariant", favouriteRows, {}},
    {"CameraHotelListViewController", "PagedListInvariant", cameraStays, {}},
    {"MyPhotoHotelListViewController", "PagedListInvariant", photoHotels, {}},
    // Its activities tab; its messages tab lists the push messages stored on the phone.
    {"NotificationViewController", "PagedListInvariant", activities, {}},
    {"AppRecommendViewController", "PagedListInvariant", recommendedApps, {}},
    {"MyPhotoWallViewController", "PagedListInvariant", photoWall, {}},
    {"MyPhotoViewController", "PagedListInvariant", stayPhotos, {}},
    // The search side's: each read by a check of its own, which the reason names.
    {"RootViewController",
     {},
     nullptr,
     "its search form's page 1 is held to the form by SearchFormQueryInvariant; its banners are pictures"},
    {"CityListViewController",
     {},
     nullptr,
     "the cities are the app's own list, built in; its current place is the address lookup's one answer"},
    {"LactionAndHotelNameViewController",
     {},
     nullptr,
     "its keyword categories are read row by row by KeywordPickerRowsInvariant, and its suggestions for "
     "the word typed (or its keyword history) by SuggestionRowsInvariant"},
    {"SearchWordViewController",
     {},
     nullptr,
     "its suggestions for the word typed (or its keyword history) are read row by row by "
     "SuggestionRowsInvariant"},
    {"HotelDetailViewController",
     {},
     nullptr,
     "its plan rows are read row by row by HotelDetailRowsInvariant"},
    {"MapViewController", {}, nullptr, "its place pins are read one by one by MapPlacesInvariant"},
    {"HotelListViewController",
     {},
     nullptr,
     "its rows and pins are read row by row by HotelListRowsInvariant"},
    {"ImageViewController", {}, nullptr, "its page titles are read page by page by HotelPhotoPagesInvariant"},
    {"HotelIntroduceViewController",
     {},
     nullptr,
     "its facilities and traffic lines are read row by row by HotelIntroduceRowsInvariant"},
    {"CommentListViewController",
     {},
     nullptr,
     "its comments are read row by row by HotelCommentRowsInvariant"},
    {"JiuDianPinPaiViewController",
     {},
     nullptr,
     "its brands are read row by row by FilterPickerRowsInvariant"},
    {"DiBiaoShangQuanViewController",
     {},
     nullptr,
     "its areas are read row by row by FilterPickerRowsInvariant"},
    {"MyChangZhuHotelViewController",
     {},
     nullptr,
     "its hotels are read row by row by FrequentHotelRowsInvariant"},
    // Forms and pickers of the app's own choices.
    {"CalendarViewController", {}, nullptr, "a date picker: its month grid is the phone's calendar"},
    {"SingleDateViewController", {}, nullptr, "a date picker: its month grid is the phone's calendar"},
    {"LoginViewController", {}, nullptr, kForm},
    {"RegisterViewController", {}, nullptr, kForm},
    {"ChoosePassViewController", {}, nullptr, kForm},
    {"OrderFormViewController",
     {},
     nullptr,
     "a form: its amounts are held to the plan by the price check, what it sends by sent-as-shown"},
    {"AssureForm1ViewController", {}, nullptr, kForm},
    {"AddPeopleViewController", {}, nullptr, kForm},
    {"ModifPeopleViewController", {}, nullptr, kForm},
    {"MyCommentFormViewController",
     {},
     nullptr,
     "a form (its read mode shows one comment, no list): what it sends is held by the sent-as-shown and "
     "outcome checks"},
    {"FeedBackViewController", {}, nullptr, kForm},
    {"PUFirstViewController",
     {},
     nullptr,
     "the photos the member gathers on the phone: each tile is held to its upload by the photo tile check"},
    {"PhotoTitleViewController", {}, nullptr, "one photo of the phone's and the nine categories built in"},
    {"SiftViewController", {}, nullptr, "the filter's own choices, kept on the phone"},
    {"QiTaTiaoJianViewController", {}, nullptr, "five conditions built in"},
    {"AuthenticationDialog", {}, nullptr, "a dialog asking a name and a password for a request"},
    // One record, held by its own check.
    {"OrderViewController",
     {},
     nullptr,
     "one booking's result, held to the service's reply by the booking "
     "result check"},
    {"OrderDetailsViewController",
     {},
     nullptr,
     "one order, held to the record it was opened with and the reads after it by the detail check"},
    // Lists of the phone's own.
    {"AddressBookViewController", {}, nullptr, "the phone's address book"},
    {"PhotoFirstViewController", {}, nullptr, "the albums of the phone's photo library"},
    {"PhotoSecondViewController", {}, nullptr, "one album of the phone's photo library"},
    {"BankViewController",
     {},
     nullptr,
     "the card issuers built in, cut down to the banks of the saved cards the form hands it"},
    // Pages with no list.
    {"GuideViewController", {}, nullptr, "a web page of the mobile site"},
    {"HelpCenterViewController", {}, nullptr, "a web page of the mobile site"},
    {"AppListActivityViewController", {}, nullptr, "one activity's web page"},
    {"AppSetViewController", {}, nullptr, "two switches and a cache, kept on the phone"},
    {"PreferencesViewController", {}, nullptr, "an empty page"},
    {"AboutAppViewController", {}, nullptr, "the app's own texts"},
    {"AboutAppSecondViewController", {}, nullptr, "one picture built in"},
    {"AboutAppBanQuanViewController", {}, nullptr, "the rights statement built in"},
    {"SafetyViewController", {}, nullptr, "five points built in"},
    {"SetHeadImageViewController", {}, nullptr, "one picture of the phone's, to crop"},
    {"HRUiKitHost", {}, nullptr, "the head picture screen (registered apart) and web pages"},
    {"AssureForm2ViewController",
     {},
     nullptr,
     "a form: the saved card's bank it shows is held to what it sends by the sent-as-shown check"},
    {"UserInfoViewController",
     {},
     nullptr,
     "rows of its own; its header shows the member's masked name and balance, one record and no list"},
};

} // namespace

bool answerHeldBack(const booking::LoggedRequest& request) {
    return std::any_of(request.scriptMarks.begin(), request.scriptMarks.end(), [](const std::string& mark) {
        return mark == "held" || mark.rfind("delayed", 0) == 0;
    });
}

std::span<const ListReading> all() {
    return kReadings;
}

const ListReading* of(std::string_view screen) {
    for (const ListReading& reading : kReadings)
        if (reading.screen == screen)
            return &reading;
    return nullptr;
}

std::optional<ShownList> rowsOf(ui::ViewController& screen) {
    const ListReading* reading = of(screen.className());
    if (!reading || !reading->rows || !screen.isViewLoaded())
        return std::nullopt;
    return reading->rows(screen);
}

namespace {

bool isAmountField(const std::string& name) {
    return name == f::kAmount || name == f::kCashBack || name == f::kBonus || name == f::kPrice;
}

// An amount as a row shows it, its words and mark in front kept and its figure read by value.
std::string amountValue(const std::string& text) {
    std::size_t start = 0;
    while (start < text.size() && !(text[start] >= '0' && text[start] <= '9') && text[start] != '.')
        ++start;
    const std::optional<std::string> figure = strictAmount::ofText(text.substr(start));
    return text.substr(0, start) + figure.value_or(text.substr(start));
}

} // namespace

std::vector<std::string> differences(const ShownRow& shown, const ExpectedRow& expected) {
    std::set<std::string> names;
    for (const auto& [name, text] : shown)
        names.insert(name);
    for (const auto& [name, text] : expected.fields)
        names.insert(name);
    std::vector<std::string> found;
    for (const std::string& name : names) {
        if (expected.unread.contains(name))
            continue;
        const auto shownIt = shown.find(name);
        const auto expectedIt = expected.fields.find(name);
        const std::string seen = shownIt == shown.end() ? "" : shownIt->second;
        const std::string meant = expectedIt == expected.fields.end() ? "" : expectedIt->second;
        const bool same = isAmountField(name) ? amountValue(seen) == amountValue(meant) : seen == meant;
        if (!same)
            found.push_back(name + " 「" + seen + "」 for 「" + meant + "」");
    }
    return found;
}

std::optional<std::string> textOf(const nlohmann::json& entry, const char* key) {
    if (!entry.is_object() || !entry.contains(key) || entry[key].is_null())
        return std::string();
    const nlohmann::json& value = entry[key];
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_number_integer())
        return value.dump();
    return std::nullopt;
}

void expectText(ExpectedRow& row, const char* field, const nlohmann::json& entry, const char* key,
                const std::string& before) {
    if (const std::optional<std::string> text = textOf(entry, key))
        row.fields[field] = before + *text;
    else
        row.unread.insert(field);
}

std::vector<std::string> gaps(const std::vector<std::string>& registered,
                              std::span<const ListReading> entries) {
    std::vector<std::string> found;
    for (const std::string& screen : registered) {
        const auto count = std::count_if(entries.begin(), entries.end(), [&screen](const ListReading& entry) {
            return entry.screen == screen;
        });
        if (count == 0)
            found.push_back(screen + ": registered, with neither a row reading nor a reason");
        else if (count > 1)
            found.push_back(screen + ": " + std::to_string(count) + " entries");
    }
    for (const ListReading& entry : entries) {
        const std::string screen(entry.screen);
        if (std::find(registered.begin(), registered.end(), screen) == registered.end())
            found.push_back(screen + ": an entry for a screen no longer registered");
        const bool reads = entry.rows != nullptr;
        if (reads == !entry.reason.empty())
            found.push_back(screen + (reads ? ": both a row reading and a reason"
                                            : ": neither a row reading nor a reason"));
        if (reads == entry.check.empty())
            found.push_back(screen +
                            (reads ? ": a row reading with no check" : ": a check with no row reading"));
    }
    return found;
}

} // namespace lirvo::explorer::listReadings
