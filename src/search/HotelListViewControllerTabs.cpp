/*
 * Turns taps on the sort bar and the choices handed back by other screens into new searches of the
 * hotel list. A handler that searches first takes a snapshot through beginNewSearch, then changes
 * the search fields and the tabs, sets the page back to 1 and passes the snapshot to
 * sendNewSearch. The snapshot holds the query fields together with the look of the tabs, so
 * applySearchState can put both back in step. On the list of type 2 the first tab works the radius
 * panel instead, and its search is sent once a radius has been chosen.
 */
#include "search/HotelListViewController.h"

#include "core/ValueText.h"
#include "search/MyTabBarView.h"
#include "search/PricePanelView.h"
#include "search/SiftSummary.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/SystemLook.h"
#include "ui/ViewAnimation.h"

// The sort bar's four tabs (default or distance, rating, filter, price),
// the radius panel of the nearby list, and the results that come back
// from the filter screen, the keyword screen and the radius panel.

namespace lirvo {

// ===================================================================
// Sorting, radius, filters and keywords

void HotelListViewController::resetTabIcons() {
    m_tabBarView->icon2()->setImage(ui::Image::imageNamed("sift_up_icon_427x240.png"));
    // The tag goes back together with the picture because tabBarViewPriceButtonClicked reads the
    // price direction from it. With kPriceUpTag left in place, the next price tap would pick
    // sequence 2 instead of starting at 1.
    m_tabBarView->button3()->setTag(MyTabBarView::kPriceButtonTag);
    m_tabBarView->icon3()->setImage(ui::Image::imageNamed("price_icon_587x241.png"));
}

// Mirrors applySearchState field by field. A search field added to one has to be added to the
// other, or a restored list would carry part of a different search.
HotelListViewController::SearchState HotelListViewController::searchState() const {
    SearchState state;
    state.searchType = m_searchType;
    state.page = m_page;
    state.sequence = m_sequence;
    state.priceStartType = m_priceStartType;
    state.minPrice = m_minPrice;
    state.maxPrice = m_maxPrice;
    state.startStr = m_startStr;
    state.areaHotelType = m_areaHotelType;
    state.areaType = m_areaType;
    state.areaId = m_areaId;
    state.areaKey = m_areaKey;
    state.areaName = m_areaName;
    state.areaBool = m_areaBool;
    state.hotelType = m_hotelType;
    state.hotelId = m_hotelId;
    state.hotelKey = m_hotelKey;
    state.hotelName = m_hotelName;
    state.hotelBool = m_hotelBool;
    state.areaHotelStr = m_areaHotelStr;
    state.hotelServices = m_hotelServices;
    state.roomType = m_roomType;
    state.banjing = m_banjing;
    state.pressBool = m_pressBool;
    state.locationCenter = m_locationCenter;
    state.areaHotelKeyType = m_areaHotelKeyType;
    state.seachHotelDic = m_seachHotelDic;
    // The selection of the tabs, the price tag and the two icons are read from the widgets
    // themselves, which is where this code keeps them.
    state.selected[0] = m_tabBarView->button0()->isSelected();
    state.selected[1] = m_tabBarView->button1()->isSelected();
    state.selected[2] = m_tabBarView->button2()->isSelected();
    state.selected[3] = m_tabBarView->button3()->isSelected();
    state.priceTag = m_tabBarView->button3()->tag();
    state.icon2 = m_tabBarView->icon2()->image();
    state.icon3 = m_tabBarView->icon3()->image();
    return state;
}

// Puts back the fields and the sort bar only. It sends no search and reloads no rows.
void HotelListViewController::applySearchState(const SearchState& state) {
    m_searchType = state.searchType;
    m_page = state.page;
    m_sequence = state.sequence;
    m_priceStartType = state.priceStartType;
    m_minPrice = state.minPrice;
    m_maxPrice = state.maxPrice;
    m_startStr = state.startStr;
    m_areaHotelType = state.areaHotelType;
    m_areaType = state.areaType;
    m_areaId = state.areaId;
    m_areaKey = state.areaKey;
    m_areaName = state.areaName;
    m_areaBool = state.areaBool;
    m_hotelType = state.hotelType;
    m_hotelId = state.hotelId;
    m_hotelKey = state.hotelKey;
    m_hotelName = state.hotelName;
    m_hotelBool = state.hotelBool;
    m_areaHotelStr = state.areaHotelStr;
    m_hotelServices = state.hotelServices;
    m_roomType = state.roomType;
    m_banjing = state.banjing;
    m_pressBool = state.pressBool;
    m_locationCenter = state.locationCenter;
    m_areaHotelKeyType = state.areaHotelKeyType;
    m_seachHotelDic = state.seachHotelDic;
    // On the nearby list the distance tab stands for the radius panel, which
    // stays as the user left it.
    if (m_listType != 2)
        m_tabBarView->button0()->setSelected(state.selected[0]);
    m_tabBarView->button1()->setSelected(state.selected[1]);
    m_tabBarView->button2()->setSelected(state.selected[2]);
    m_tabBarView->button3()->setSelected(state.selected[3]);
    m_tabBarView->button3()->setTag(state.priceTag);
    m_tabBarView->icon2()->setImage(state.icon2);
    m_tabBarView->icon3()->setImage(state.icon3);
}

// Has to run before a handler changes a field or a tab, since the returned copy is what the list
// goes back to if the new search fails.
HotelListViewController::SearchState HotelListViewController::beginNewSearch() {
    // A further page in flight goes back first: the state kept is the list's.
    takeBackRunningPage();
    m_failedSearch.reset();
    return searchState();
}

// The snapshot is kept only when sendSearch returns true. Otherwise it is dropped here, and the
// one stored for an earlier search is not overwritten by this method.
void HotelListViewController::sendNewSearch(SearchState before) {
    if (!sendSearch())
        return;
    keepForFailure(std::move(before));
}

void HotelListViewController::keepForFailure(SearchState before) {
    // The two values belong together: the state to go back to, and the request dictionary as it
    // stands once sendSearch has returned.
    m_stateBeforeSearch = std::move(before);
    m_sentSearch = m_seachHotelDic;
}

void HotelListViewController::openPricePanel() {
    if (!m_pricePanel)
        return;
    // The open panel rests at y = 46 with the newer system look and at y = 36 without it.
    // closePricePanel uses the same offset, giving -26 and -36, so the two methods must change
    // together.
    const double s = ui::SystemLook::isSevenOrLater() ? 10 : 0;
    // Shown before the slide starts, because a hidden view would move unseen.
    m_pricePanel->setHidden(false);
    // The animation block holds the panel through its own pointer and not through the controller,
    // so the panel outlives the animation even if the controller goes first.
    std::shared_ptr<PricePanelView> panel = m_pricePanel;
    ui::ViewAnimation::animate(kPanelSeconds, [panel, s] {
        ui::Rect frame = panel->frame();
        frame.origin.y = s + 36;
        panel->setFrame(frame);
    });
}

void HotelListViewController::closePricePanel() {
    if (!m_pricePanel)
        return;
    const double s = ui::SystemLook::isSevenOrLater() ? 10 : 0;
    std::shared_ptr<PricePanelView> panel = m_pricePanel;
    // The end block hides the panel only if it still stands at the closed position. If
    // openPricePanel ran during the slide, the frame is already at s + 36, the test fails and the
    // reopened panel stays visible. The exact comparison works because both sides come from the
    // same small whole numbers.
    ui::ViewAnimation::animate(
        kPanelSeconds,
        [panel, s] {
            ui::Rect frame = panel->frame();
            frame.origin.y = s - 36;
            panel->setFrame(frame);
        },
        [panel, s](bool) {
            // Closed, it lies behind the sort bar: out of sight for good.
            if (panel->frame().y() == s - 36)
                panel->setHidden(true);
        });
    // Done at once and not at the end of the slide: tabBarViewNormalButtonClicked takes this
    // selection as the sign that the panel is open, so a tap during the slide opens it again.
    m_tabBarView->button0()->setSelected(false);
}

void HotelListViewController::tabBarViewNormalButtonClicked() {
    if (m_listType == 2) {
        // The distance tab opens the radius panel, and closes it again. It sends nothing, so the
        // rows on show keep their order, and with them the sort bar and the next page: the order
        // by distance comes with the radius chosen (priceSelectResult).
        if (!m_tabBarView->button0()->isSelected()) {
            m_tabBarView->button0()->setSelected(true);
            openPricePanel();
        } else {
            closePricePanel();
        }
        return;
    }
    SearchState before = beginNewSearch();
    takeDefaultOrder();
    // Set after takeDefaultOrder, which leaves this tab to its callers: here it becomes selected,
    // in priceSelectResult it is cleared.
    m_tabBarView->button0()->setSelected(true);
    makeHomeServiceIfNeeded();
    m_page = 1;
    sendNewSearch(std::move(before));
}

void HotelListViewController::tabBarViewGradeButtonClicked() {
    SearchState before = beginNewSearch();
    m_tabBarView->button0()->setSelected(false);
    m_tabBarView->button1()->setSelected(true);
    m_tabBarView->button2()->setSelected(false);
    m_tabBarView->button3()->setSelected(false);
    resetTabIcons();
    // The values of m_sequence set by these handlers are 0 for the default order, 1 for price up,
    // 2 for price down and 3 for rating.
    m_sequence = 3;
    m_page = 1;
    makeHomeServiceIfNeeded();
    if (m_listType == 2)
        closePricePanel();
    sendNewSearch(std::move(before));
}

void HotelListViewController::tabBarViewPriceButtonClicked() {
    SearchState before = beginNewSearch();
    m_tabBarView->button0()->setSelected(false);
    m_tabBarView->button1()->setSelected(false);
    m_tabBarView->button2()->setSelected(false);
    m_tabBarView->button3()->setSelected(true);
    // Only the filter icon is reset here. resetTabIcons would also overwrite the price tag, which
    // the next test needs in order to know the last direction.
    m_tabBarView->icon2()->setImage(ui::Image::imageNamed("sift_up_icon_427x240.png"));
    // Successive taps alternate. The first finds the neutral tag and sets up with sequence 1, the
    // second finds up and sets down with sequence 2, the third finds down and goes back to
    // sequence 1.
    if (m_tabBarView->button3()->tag() != kPriceUpTag) {
        m_tabBarView->button3()->setTag(kPriceUpTag);
        m_tabBarView->icon3()->setImage(ui::Image::imageNamed("price_up_icon_587x241.png"));
        m_sequence = 1;
    } else {
        m_tabBarView->button3()->setTag(kPriceDownTag);
        m_tabBarView->icon3()->setImage(ui::Image::imageNamed("price_down_icon_587x241.png"));
        m_sequence = 2;
    }
    m_page = 1;
    makeHomeServiceIfNeeded();
    if (m_listType == 2)
        closePricePanel();
    sendNewSearch(std::move(before));
}

void HotelListViewController::tabBarViewSiftButtonClicked() {
    // Opening the filter screen sends nothing, so no snapshot is taken. m_sequence is untouched
    // too, and a search confirmed there keeps the current order, while the neutral tag makes the
    // next price tap start at sequence 1.
    m_tabBarView->icon2()->setImage(ui::Image::imageNamed("sift_down_icon_427x240.png"));
    m_tabBarView->button3()->setTag(MyTabBarView::kPriceButtonTag);
    m_tabBarView->icon3()->setImage(ui::Image::imageNamed("price_icon_587x241.png"));
    if (m_searchType == 2) {
        m_tabBarView->button0()->setSelected(false);
        closePricePanel();
    }
    pushSift();
}

// Reads the filter result by section: "0" price or stars, "1" brands, "2" place, "3" facilities,
// "4" full hotels. For an absent brand or place, "categoryLayout" decides what happens to the
// previous choice.
void HotelListViewController::selsectSure(const core::Value& d) {
    SearchState before = beginNewSearch();
    if (m_selButton && !m_hotelListArray.empty())
        centreMapOnFirstHotel();
    makeHomeServiceIfNeeded();
    const std::int32_t layout = d["categoryLayout"].intValue();

    // Price or stars.
    const core::Value& price = d["0"];
    // Assigned ahead of the emptiness test, so a result without this section still replaces the
    // type left by the previous one.
    m_priceStartType = price["String"].intValue();
    if (!price.empty()) {
        const core::Value& values = price["MutableArray"];
        if (m_priceStartType == 1) {
            // Type 1 carries the lower bound at index 0 and the upper one at index 1. Bounds are
            // taken over when the lower one lies from 0 to 5000, both ends included; otherwise the
            // two texts keep their earlier values.
            const std::int32_t lower = values.at(0).intValue();
            if (lower >= 0 && lower <= 5000) {
                m_minPrice = core::textOrEmpty(values.at(0));
                m_maxPrice = core::textOrEmpty(values.at(1));
                m_priceStartType = 1;
            }
        } else if (m_priceStartType == 2 && !values.empty()) {
            std::vector<std::string> ranks;
            for (const core::Value& rank : values.itemsView())
                ranks.push_back(core::textOrEmpty(rank));
            m_startStr = siftSummary::joined(ranks, ",");
            m_priceStartType = 2;
        }
    }

    // Brands.
    const core::Value& brands = d["1"];
    if (!brands.empty()) {
        m_hotelBool = true;
        // Emptied first because the loop below appends. An old list left here would be sent along
        // with the new brands.
        m_areaHotelStr.clear();
        for (const core::Value& group : brands["MutableArray"].itemsView()) {
            for (const core::Value& brand : group["body"].itemsView()) {
                // The comma depends on the text gathered so far and not on the position in the
                // group, so it also separates groups: ids 12 and 15 in one group and 40 in the
                // next give "12,15,40".
                if (!m_areaHotelStr.empty())
                    m_areaHotelStr += ",";
                m_areaHotelStr += core::textOrEmpty(brand["id"]);
            }
            m_hotelId = m_areaHotelStr;
        }
        // The key is the parameter name for the ids in m_hotelId. Type 2 stands for a choice by
        // id, as in SearchClick, where type 1 stands for one by name.
        m_hotelKey = "lsid";
        m_hotelType = 2;
    } else if (layout == 1) {
        // Without a brand, layouts 1 and 3 clear the id, key, name and flag, layout 1 only if the
        // flag was set, while layout 2 lowers just the flag. Any other layout keeps the previous
        // brand.
        if (m_hotelBool) {
            m_hotelId.clear();
            m_hotelKey.clear();
            m_hotelName.clear();
            m_hotelBool = false;
        }
    } else if (layout == 2) {
        m_hotelBool = false;
    } else if (layout == 3) {
        m_hotelId.clear();
        m_hotelKey.clear();
        m_hotelName.clear();
        m_hotelBool = false;
    }

    // Landmark or district.
    const core::Value& area = d["2"];
    if (!area.empty()) {
        const core::Value& chosen = area["MutableDictionary"];
        m_areaId = chosen["id"].description();
        const std::string kind = core::textOrEmpty(chosen["key"]);
        // The kind of place picks the parameter name under which m_areaId goes out. A further kind
        // needs its own branch, since the key is otherwise left as it was.
        if (kind == "shangyequ")
            m_areaKey = "esdid";
        else if (kind == "xingzhengqu")
            m_areaKey = "eareaid";
        else if (kind == "jingdianzhoubian" || kind == "huochejichang")
            m_areaKey = "mapbarid";
        m_areaType = 2;
        m_areaBool = true;
    } else if (layout == 1) {
        // The mirror of the brand rule: here layout 1 clears the place if its flag was set, and
        // layout 3 lowers only the flag.
        if (m_areaBool) {
            m_areaId.clear();
            m_areaKey.clear();
            m_areaName.clear();
            m_areaBool = false;
        }
    } else if (layout == 2) {
        if (m_hotelBool) {
            m_hotelId.clear();
            m_hotelKey.clear();
            m_hotelName.clear();
        }
        m_areaBool = false;
        m_areaId.clear();
        m_areaKey.clear();
        m_areaName.clear();
    } else if (layout == 3) {
        m_areaBool = false;
    }

    // Facilities.
    const core::Value& services = d["3"];
    // Facilities do not depend on the layout: a result without them clears the previous codes.
    if (!services.empty()) {
        std::vector<std::string> codes;
        for (const core::Value& code : services.itemsView())
            codes.push_back(core::textOrEmpty(code));
        m_hotelServices = siftSummary::joined(codes, ",");
    } else {
        m_hotelServices.clear();
    }

    // Full hotels: the switch's "Number" as text, 1 leaves them out, 0 shows
    // them again (and sends nothing); no switch at all clears it.
    const core::Value& full = d["4"];
    m_roomType = full.empty() ? std::string() : std::to_string(full["Number"].intValue());

    m_page = 1;
    if (m_listType == 2)
        closePricePanel();
    sendNewSearch(std::move(before));
}

// Takes a keyword result, kind 1 for a hotel and kind 0 for a place. An id wins over a name: with
// both present the id is stored as type 2 and the name is cleared, and only a name without an id
// gives type 1.
void HotelListViewController::SearchClick(const core::Value& d, std::int32_t kind) {
    SearchState before = beginNewSearch();
    makeHomeServiceIfNeeded();
    m_searchType = 1;
    const std::string id = core::textOrEmpty(d["id"]);
    const std::string name = core::textOrEmpty(d["name"]);
    if (kind == 1) {
        m_areaHotelType = 2;
        if (!id.empty()) {
            m_hotelId = id;
            // The fallback "hotelid" applies only when the entry has no "key" at all, whereas the
            // place branch below also replaces an empty one.
            m_hotelKey = d.contains("key") ? d["key"].description() : std::string("hotelid");
            m_hotelName.clear();
            m_hotelType = 2;
        } else if (!name.empty()) {
            m_hotelType = 1;
            m_hotelName = name;
            m_hotelId.clear();
            m_hotelKey.clear();
        }
        m_hotelBool = true;
        // Hotel and place exclude each other: choosing one empties the name, id and key of the
        // other, so a single search does not carry both.
        m_areaName.clear();
        m_areaId.clear();
        m_areaKey.clear();
    } else if (kind == 0) {
        m_areaHotelType = 1;
        // An empty result leaves the stored place and hotel texts alone; only the types and the
        // page are changed.
        if (!d.empty()) {
            if (!id.empty()) {
                m_areaId = id;
                // A place whose keyword category had no key is named as the
                // home screen's first search names it: an empty key would
                // become a parameter without a name.
                const std::string key = core::textOrEmpty(d["key"]);
                m_areaKey = key.empty() ? std::string("mapbarid") : key;
                m_areaName.clear();
                m_areaType = 2;
            } else if (!name.empty()) {
                m_areaType = 1;
                m_areaName = name;
                m_areaKey.clear();
                m_areaId.clear();
            }
            m_areaBool = true;
            m_hotelName.clear();
            m_hotelId.clear();
            m_hotelKey.clear();
        }
    }
    m_page = 1;
    // Only the list of type 1 searches from here. For other types the fields stay set and the
    // snapshot is dropped.
    if (m_listType == 1)
        sendNewSearch(std::move(before));
}

void HotelListViewController::takeDefaultOrder() {
    // Covers the other three tabs, their icons and the sequence, but not the first tab, which its
    // two callers set differently.
    m_tabBarView->button1()->setSelected(false);
    m_tabBarView->button2()->setSelected(false);
    m_tabBarView->button3()->setSelected(false);
    resetTabIcons();
    m_sequence = 0;
}

void HotelListViewController::priceSelectResult(const std::string& value) {
    SearchState before = beginNewSearch();
    // The radius panel is the distance tab's: its search goes by distance.
    takeDefaultOrder();
    // Cleared here as well because closePricePanel returns early, before touching the tab, when
    // there is no panel.
    m_tabBarView->button0()->setSelected(false);
    closePricePanel();
    m_banjing = value;
    m_page = 1;
    makeHomeServiceIfNeeded();
    // Around the same centre as every location search of this list.
    sendNewSearch(std::move(before));
}

} // namespace lirvo
