/*
 * Builds hotel search requests, sends them through the home service, and turns the answers into
 * table rows, one page at a time. A request starts from a fresh search, from scrolling near the
 * end of the list, from rows too few to fill the table, or from a reload after a failure. Answers
 * come back through serviceFinished and failures through serviceFailed, and both work on the same
 * shared state: m_page, m_totalPage, the last dictionary sent, and the m_getMoreBool and
 * m_pageInFlight flags. The page number has to be set before a request goes out, because the
 * loading display and the reading of the answer both depend on it.
 */
#include "core/ValueText.h"
#include "search/HotelListViewController.h"
#include "search/HotelListViewControllerInternals.h"

#include "search/HotelListViewCell.h"
#include "search/LocationPanelView.h"
#include "service/Constants.h"
#include "service/HomeService.h"
#include "service/LactionService.h"
#include "shell/LoadingAnimation.h"
#include "shell/ReadFailure.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <cstdlib>

// The list and its paging: the search dictionary and the requests, the
// empty and offline views, the tables, and the service answers and
// failures that fill them a page at a time.

namespace lirvo {

using namespace hotellist_internal;

// ===================================================================
// Searches

void HotelListViewController::makeHomeServiceIfNeeded() {
    if (!m_homeService)
        m_homeService = std::make_shared<HomeService>();
    m_homeService->setDelegate(std::static_pointer_cast<ServiceDelegate>(self()));
    // Every call of the screen comes this way first; a new one cancels the page in flight,
    // and a sort or filter kept for its failure is the list's from now on.
    takeBackRunningPage();
    m_stateBeforeSearch.reset();
    m_failedSearch.reset();
}

// m_page already counts a page that was asked for but has not arrived, so dropping that request
// has to undo the step. With page 3 in flight m_page goes back to 2, the last page whose rows are
// in the list. Without a page in flight nothing changes, so calling this twice in a row is
// harmless.
void HotelListViewController::takeBackRunningPage() {
    if (!m_pageInFlight)
        return;
    m_pageInFlight = false;
    m_page -= 1;
    // Lets scrolling ask again; the dropped request will bring no answer to clear this flag.
    m_getMoreBool = false;
    setFooterShown(false);
    m_activityView->stopAnimating();
}

// Builds the request from the current fields without changing them. Optional conditions that are
// unset are left out instead of being sent empty. The city form carries the city and area keys,
// and every other form carries coordinates instead.
core::Value HotelListViewController::searchDictionary() const {
    const bool cityForm = m_listType == 1 && m_searchType == 1;
    core::Value dic = core::Value::dictionary();
    if (cityForm)
        dic.set("cityId", m_cityId);
    dic.set("startTime", m_startTime);
    dic.set("endTime", m_endTime);
    dic.set("page", number(m_page));
    if (m_sequence >= 1)
        dic.set("sequence", number(m_sequence));
    // Rank and price bounds exclude each other: m_priceStartType picks one, and an empty value for
    // the picked one sends neither. An empty m_minPrice also keeps m_maxPrice out.
    if (m_priceStartType == 2 && !m_startStr.empty()) {
        dic.set("rank", m_startStr);
    } else if (m_priceStartType == 1 && !m_minPrice.empty()) {
        dic.set("minprice", m_minPrice);
        dic.set("maxprice", m_maxPrice);
    }
    // The text is read as a number, so "2" is sent while "0" or text without a leading number
    // counts as no room condition.
    if (!m_roomType.empty() && std::atoi(m_roomType.c_str()) >= 1)
        dic.set("roomType", m_roomType);
    if (cityForm) {
        if (m_areaType == 2 && !m_areaId.empty()) {
            dic.set("areaId", m_areaId);
            dic.set("areaKey", m_areaKey);
        } else if (m_areaType == 1 && !m_areaName.empty()) {
            dic.set("key", m_areaName);
        }
    }
    if (m_hotelType == 2 && !m_hotelId.empty()) {
        dic.set("hotelid", m_hotelId);
        dic.set("hotelKey", m_hotelKey);
    } else if (m_hotelType == 1 && !m_hotelName.empty()) {
        dic.set("hotelname", m_hotelName);
    }
    if (!m_hotelServices.empty())
        dic.set("services", m_hotelServices);
    if (!cityForm) {
        double lat = 0;
        double lng = 0;
        // A pressed point wins over the user's own position. With neither, both coordinates go out
        // as 0.
        if (m_pressBool) {
            lat = m_locationCenter.latitude;
            lng = m_locationCenter.longitude;
        } else if (m_userLocation) {
            lat = m_userLocation->coordinate().latitude;
            lng = m_userLocation->coordinate().longitude;
        }
        dic.set("lat", formatDegrees(lat));
        dic.set("lng", formatDegrees(lng));
        if (m_banjing)
            dic.set("juli", *m_banjing);
    }
    return dic;
}

// Returns false when nothing was sent. The dictionary is kept in m_seachHotelDic because
// reloadData sends it again and searchFailed compares it with m_sentSearch to recognise a failed
// sort or filter.
bool HotelListViewController::sendSearch() {
    makeHomeServiceIfNeeded();
    // The recommended tab shows: no hotel search.
    if (m_listType == 1 && m_searchType == 3)
        return false;
    m_seachHotelDic = searchDictionary();
    m_homeService->searchHotelList(m_seachHotelDic);
    return true;
}

// Asks for the page after the last one held. A page still in flight is taken back first, so the
// limit is checked against a page that has really arrived. When no page is left this returns with
// m_getMoreBool as the caller set it, which keeps further scrolling from asking again.
void HotelListViewController::getMoreHotel() {
    makeHomeServiceIfNeeded();
    if (m_totalPage <= m_page || m_searchType == 3)
        return;
    m_page += 1;
    sendSearch();
    // Has to come after sendSearch, which passes through takeBackRunningPage: set earlier, the
    // flag would make that call undo the step to the new page, and the old page would be requested
    // again.
    m_pageInFlight = true;
}

// Sends the last search again, page number included. It serves both the button of the offline view
// and the reload alert.
void HotelListViewController::reloadData() {
    // Taken out before makeHomeServiceIfNeeded, which clears m_failedSearch.
    std::optional<SearchState> failed = std::move(m_failedSearch);
    makeHomeServiceIfNeeded();
    if (failed) {
        // A sort or filter that failed is tried again as it was, and still
        // gives the list back if it fails once more.
        m_stateBeforeSearch = searchState();
        applySearchState(*failed);
        m_sentSearch = m_seachHotelDic;
        showSearchPoint();
    }
    if (m_seachHotelDic.isNull())
        return;
    // The answer is read as the page the dictionary asks for.
    const std::int32_t asked = m_seachHotelDic["page"].intValue();
    // After page 3 fails, searchFailed has put m_page back to 2 while the dictionary still asks
    // for 3. Setting m_page to 3 again makes the answer append as page 3 and lets serviceStarted
    // choose the footer display.
    if (asked >= 1)
        m_page = asked;
    m_homeService->searchHotelList(m_seachHotelDic);
    m_pageInFlight = m_page >= 2;
}

// ===================================================================
// Empty views

void HotelListViewController::removeNoHotelLabel() {
    if (m_noHotelLabel) {
        m_noHotelLabel->removeFromSuperview();
        m_noHotelLabel.reset();
    }
}

// Replaces m_noHotelLabel without taking an earlier label off the screen, so call
// removeNoHotelLabel first; otherwise the old label stays in the view with no member pointing to
// it.
void HotelListViewController::noHotelView() {
    m_noHotelLabel = std::make_shared<ui::Label>(ui::Rect{0, 184, 320, 20});
    m_noHotelLabel->setFont(ui::Font::fontWithName("Helvetica", 16));
    m_noHotelLabel->setBackgroundColor(ui::Color::clearColor());
    m_noHotelLabel->setTextColor(rgb(81, 81, 81));
    m_noHotelLabel->setTextAlignment(ui::TextAlignment::Center);
    m_noHotelLabel->setText(kNoHotelText);
    m_hotelListView->addSubview(m_noHotelLabel);
}

// The table is hidden to make room for the picture and its reload button. An accepted answer with
// hotels on page 1 shows it again.
void HotelListViewController::noNetWork() {
    m_tableview->setHidden(true);
    m_noNetView = std::make_shared<ui::View>(ui::Rect{18, 100, 283, 180});
    m_noNetView->setBackgroundColor(ui::Color::clearColor());
    auto picture = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 283, 180});
    picture->setImage(ui::Image::imageNamed("noNetWork.png"));
    m_noNetView->addSubview(picture);
    auto reload = std::make_shared<ui::Button>(ui::Rect{90, 135, 115, 32});
    reload->setBackgroundImage(ui::Image::imageNamed("reload_noNet.png"), ui::controlState::kNormal);
    reload->setBackgroundImage(ui::Image::imageNamed("reload_noNet.png"), ui::controlState::kHighlighted);
    reload->addTarget(self(), &HotelListViewController::reloadData, "reloadData",
                      ui::controlEvent::kTouchUpInside);
    m_noNetView->addSubview(reload);
    m_hotelListView->addSubview(m_noNetView);
}

// ===================================================================
// Table

int HotelListViewController::numberOfRowsInSection(ui::TableView& tableView, int /*section*/) {
    // One row more than there are hotels, for the closing row: 20 hotels give 21 rows, and row 20
    // is the closing one. The recommended table has no such row.
    if (tableView.tag() == kAllTableTag)
        return static_cast<int>(m_hotelListArray.size()) + 1;
    if (tableView.tag() == kRecommendTableTag)
        return static_cast<int>(m_commendHotelsArray.size());
    return 0;
}

std::optional<double> HotelListViewController::heightForRowAtIndexPath(ui::TableView& /*tableView*/,
                                                                       const ui::IndexPath& /*indexPath*/) {
    return kRowHeight;
}

std::shared_ptr<ui::TableViewCell>
HotelListViewController::cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (tableView.tag() == kRecommendTableTag && row < m_commendHotelsArray.size())
        return HotelListViewCell::rowFor(tableView, *m_commendHotelsArray[row],
                                         HotelListViewCell::List::Recommended);
    if (row < m_hotelListArray.size())
        return HotelListViewCell::rowFor(tableView, *m_hotelListArray[row],
                                         HotelListViewCell::List::AllHotels);

    // The closing row, made anew each time.
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "moreCell");
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto more = std::make_shared<ui::Button>(ui::Rect{0, 0, 320, 38});
    more->setBackgroundColor(ui::Color::clearColor());
    more->setTitle(std::string(kNoMoreText), ui::controlState::kNormal);
    more->setTitle(std::string(kNoMoreText), ui::controlState::kHighlighted);
    more->setTitleColor(rgb(127, 127, 127), ui::controlState::kNormal);
    more->setTitleColor(rgb(127, 127, 127), ui::controlState::kHighlighted);
    more->setBackgroundImage(ui::Image::imageNamed("cellmore_bg.png"), ui::controlState::kNormal);
    more->setBackgroundImage(ui::Image::imageNamed("cellmore_bg.png"), ui::controlState::kHighlighted);
    // The closing text and the loading footer take turns. A cell made while the footer shows
    // starts hidden, and setFooterShown switches it later through m_moreButton, which does not
    // keep the button alive.
    more->setHidden(!m_footerView->isHidden());
    cell->contentView().addSubview(more);
    m_moreButton = more;
    return cell;
}

void HotelListViewController::didSelectRowAtIndexPath(ui::TableView& tableView,
                                                      const ui::IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    const ItemList<HotelItem>& items =
        tableView.tag() == kRecommendTableTag ? m_commendHotelsArray : m_hotelListArray;
    if (row >= items.size())
        return; // the closing row
    openHotelDetail(items[row]);
}

// Asks for the next page when little content is left below the visible part. With a content height
// of 2000, an offset of 1500 and a table 460 high, 40 is left. Scrolling reports many times during
// one drag, so m_getMoreBool is set before the request and blocks repeats until an answer, a
// cancelled page or a closed alert clears it.
void HotelListViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (scrollView.tag() != kAllTableTag)
        return;
    const double left =
        scrollView.contentSize().height - scrollView.contentOffset().y - scrollView.bounds().height();
    if (left < kMoreDistance && !m_getMoreBool) {
        m_getMoreBool = true;
        getMoreHotel();
    }
}

// Keeps the footer and the closing row's button opposite to each other. The button may be gone or
// not yet made; then the next closing cell reads the footer's state itself.
void HotelListViewController::setFooterShown(bool shown) {
    m_footerView->setHidden(!shown);
    if (auto more = m_moreButton.lock())
        more->setHidden(shown);
}

// ===================================================================
// Services

void HotelListViewController::serviceStarted(int handle) {
    if (handle == ServiceBase::kHomeServiceHandle) {
        // Later pages load under rows that stay usable, so they get the footer's indicator instead
        // of the animation over the whole view. This relies on m_page having been raised before
        // the request was sent.
        if (m_homeService && m_homeService->homeServiceState() == HomeService::kSearchState && m_page >= 2) {
            setFooterShown(true);
            m_activityView->startAnimating();
        } else {
            loadingAnimation::startLoadingAnimation(*view());
        }
    } else if (handle == ServiceBase::kLactionServiceHandle && m_loactionBool) {
        loadingAnimation::startLoadingAnimation(*view());
    }
}

void HotelListViewController::serviceFinished(int handle) {
    if (handle == ServiceBase::kLactionServiceHandle) {
        if (!m_lactionService || m_lactionService->lactionServiceState() != 2)
            return;
        const core::Value& place = m_lactionService->loction_city_dic();
        m_loactionName = core::textOrEmpty(place["name"]);
        m_locationPanel->titleLabel()->setText(m_loactionName);
        m_locationPanel->iconView()->setHidden(false);
        m_locationPanel->refreshButton()->setHidden(false);
        // The flag marks a place lookup that a search is waiting for; without it only the panel is
        // updated. The animation is stopped before searching because the search may start its own
        // on the same view.
        if (m_loactionBool) {
            loadingAnimation::stopLoadingAnimation(*view());
            searchHotelByLocation();
            m_loactionBool = false;
        }
        return;
    }
    if (handle != ServiceBase::kHomeServiceHandle || !m_homeService)
        return;
    const HomeService& service = *m_homeService;
    if (service.homeServiceState() == HomeService::kCommendState) {
        loadingAnimation::stopLoadingAnimation(*view());
        // A failed read is told; the tab asks again on its next visit.
        if (const ReadVerdict& verdict = service.readVerdict(); !verdict.isAnswered()) {
            ReadFailure::tell(verdict);
            return;
        }
        const auto& found = *service.commendHotelsArray();
        // An empty answer leaves the earlier recommendations in place.
        if (!found.empty()) {
            m_commendTableview->setHidden(false);
            m_commendHotelsArray = found;
            m_commendSel = false;
        }
        m_commendTableview->reloadData();
        return;
    }

    // A refusal or a reply that could not be read says nothing about the
    // hotels: it is a failed search, never "no hotel matches" nor the end of
    // the pages.
    if (!service.searchAccepted()) {
        searchFailed(std::nullopt, service.readVerdict().reason());
        return;
    }
    // The answer makes this search the list's own: the state kept for going back is dropped, so a
    // later failure cannot restore an older sort or filter.
    m_pageInFlight = false;
    m_stateBeforeSearch.reset();
    m_failedSearch.reset();
    const auto& found = *service.hotelsArray();
    // An empty later page means the reported total was too high. The rows on show stay, and the
    // "no hotel" label is kept for an empty first page.
    if (m_page >= 2 && found.empty()) {
        endPaging();
        return;
    }
    m_tableview->setHidden(false);
    // Page 1 replaces the list and its pins, and later pages append. The animation over the view
    // is stopped here because page 1 is the one that started it.
    if (m_page == 1) {
        loadingAnimation::stopLoadingAnimation(*view());
        removeHotelPins();
        m_hotelListArray.clear();
        m_tableview->setContentOffset({0, 0}, false);
    }
    if (!found.empty()) {
        removeNoHotelLabel();
        m_tableview->setHidden(false);
        m_hotelListArray.insert(m_hotelListArray.end(), found.begin(), found.end());
    } else {
        removeNoHotelLabel();
        noHotelView();
        m_tableview->setHidden(true);
    }
    m_totalPage = service.totalPage();
    // On page 2 of 5 the footer stays visible for the pages to come; on page 5 of 5 it gives way
    // to the closing text.
    setFooterShown(m_page < m_totalPage);
    m_mapMoreButton->setHidden(m_page >= m_totalPage);
    m_activityView->stopAnimating();
    m_tableview->reloadData();
    m_getMoreBool = false;
    if (m_addMapView && m_selButton)
        getMoreMap(1);
    m_totalHotels = service.totalHotel();
    m_mapTitleLabel->setText("全部（" + number(m_totalHotels) + "）");
    if (m_listType == 1) {
        m_keyName = service.keyName();
        if (!m_keyName.empty())
            showLocationPanelTitle();
        else
            m_locationPanel->setHidden(true);
    }
    // Comes last because it reads the new total, the reloaded rows and the cleared m_getMoreBool.
    askNextPageIfRowsDoNotFill();
}

// Rows shorter than the table may give no scrolling to trigger the next page, so it is asked for
// here. Each accepted answer with rows leads back to this check, and the chain ends when the
// content is taller than the table or the pages run out. Content 400 high in a table of 460 asks
// again; 480 does not.
void HotelListViewController::askNextPageIfRowsDoNotFill() {
    const bool mapShown = m_addMapView && m_selButton;
    if (m_getMoreBool || m_pageInFlight || m_page >= m_totalPage || m_searchType == 3 || mapShown ||
        m_hotelListArray.empty() || m_tableview->isHidden())
        return;
    // Without a layout pass the content height could still be that of the rows before the reload.
    m_tableview->layoutIfNeeded();
    if (m_tableview->contentSize().height > m_tableview->bounds().height())
        return;
    m_getMoreBool = true;
    getMoreHotel();
}

void HotelListViewController::endPaging() {
    // Makes the current page the last: if page 4 of a reported 6 comes back empty, the total
    // becomes 4 and getMoreHotel sends nothing more.
    m_totalPage = m_page;
    setFooterShown(false);
    m_mapMoreButton->setHidden(true);
    m_activityView->stopAnimating();
    m_tableview->reloadData();
    m_getMoreBool = false;
}

// Handles the place lookup alone; failures of the home service come through the overload with an
// error. The animation is stopped just when the lookup had started it.
void HotelListViewController::serviceFailed(int handle) {
    if (handle != ServiceBase::kLactionServiceHandle)
        return;
    if (m_loactionBool)
        loadingAnimation::stopLoadingAnimation(*view());
    m_loactionBool = false;
}

void HotelListViewController::serviceFailed(int handle, const std::optional<core::Error>& error) {
    if (handle != ServiceBase::kHomeServiceHandle || !m_homeService)
        return;
    if (m_homeService->homeServiceState() == HomeService::kCommendState) {
        loadingAnimation::stopLoadingAnimation(*view());
        // The search service shows no alert of its own.
        if (ReadFailure::screenTells(error, false))
            ReadFailure::tellLoadFailed();
        return;
    }
    searchFailed(error);
}

// Puts the screen back to what it was before the request, then tells the user. A failed first page
// with no kept state has nothing to put back, so it just ends the animation and shows the alert.
// m_getMoreBool is left alone here and cleared when the alert closes, so scrolling behind the
// alert does not send another request.
void HotelListViewController::searchFailed(const std::optional<core::Error>& error,
                                           const std::string& reason) {
    // Cleared first, since m_page is corrected below. If it stayed set, the next request would
    // take the page back a second time, from 2 to 1 after a failed page 3.
    m_pageInFlight = false;
    // The earlier state is restored when one was kept, the failure is for page 1, and the
    // dictionary is still the one recorded for that sort or filter. The failed state is saved
    // before it is overwritten, so reloadData can try it again.
    if (m_stateBeforeSearch && m_page == 1 && m_seachHotelDic == m_sentSearch) {
        // A sort or filter that did not arrive changes nothing: the rows,
        // their order, the sort bar and the paging stay the list's.
        m_failedSearch = searchState();
        applySearchState(*m_stateBeforeSearch);
        m_stateBeforeSearch.reset();
        showSearchPoint();
        // A long press took the pins with it: the hotels on show get theirs back.
        if (m_addMapView && m_selButton)
            getMoreMap(1);
    } else if (m_page >= 2) {
        setFooterShown(false);
        m_activityView->stopAnimating();
        // The page did not arrive: the next request asks for it again.
        m_page -= 1;
    }
    loadingAnimation::stopLoadingAnimation(*view());
    showFailureAlert(error, reason);
}

// A reason from the service takes precedence over the error. The tag set on each alert decides
// what closing it does in alertViewClickedButtonAtIndex, so a new kind of alert needs a tag
// handled there.
void HotelListViewController::showFailureAlert(const std::optional<core::Error>& error,
                                               const std::string& reason) {
    // Held weakly, so an open alert does not keep the controller alive.
    std::weak_ptr<ui::AlertViewDelegate> delegate = std::static_pointer_cast<ui::AlertViewDelegate>(self());
    // The service's reason and a dropped connection close with 确定 alone, as one alert.
    if (!reason.empty()) {
        ReadFailure::tellReason(reason, delegate)->setTag(kConnectionAlertTag);
    } else if (error && error->code == 1) {
        auto alert =
            ui::AlertView::create(std::nullopt,
                                  std::string(ServiceBase::kConnectionFailedMessageStart) +
                                      Constants::bookingHotline() + ServiceBase::kConnectionFailedMessageEnd,
                                  delegate, std::string("确定"));
        alert->setTag(kConnectionAlertTag);
        alert->show();
    } else {
        ReadFailure::offerReload(delegate, kReloadAlertTag);
    }
}

void HotelListViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
    if (alert.tag() == kReloadAlertTag) {
        if (buttonIndex != alert.cancelButtonIndex())
            reloadData(); // the answer clears getMoreBool
        else
            m_getMoreBool = false;
    } else if (alert.tag() == kConnectionAlertTag) {
        // Nothing is sent again here; clearing the flag lets the next scroll near the end ask for
        // the page.
        m_getMoreBool = false;
    }
}

} // namespace lirvo
