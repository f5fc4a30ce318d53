#pragma once

#include "explorer/AlertRepeatInvariant.h"
#include "explorer/BookingInvariant.h"
#include "explorer/BrokenInvariant.h"
#include "explorer/CommentListInvariant.h"
#include "explorer/FavouritesInvariant.h"
#include "explorer/FilterPickerRowsInvariant.h"
#include "explorer/FrequentHotelRowsInvariant.h"
#include "explorer/HistoryDetailInvariant.h"
#include "explorer/HotelCommentRowsInvariant.h"
#include "explorer/HotelDetailRowsInvariant.h"
#include "explorer/HotelIntroduceRowsInvariant.h"
#include "explorer/HotelListRowsInvariant.h"
#include "explorer/HotelPhotoPagesInvariant.h"
#include "explorer/KeywordPickerRowsInvariant.h"
#include "explorer/LeavingInvariant.h"
#include "explorer/ListGate.h"
#include "explorer/ListStateInvariant.h"
#include "explorer/MapPlacesInvariant.h"
#include "explorer/OutcomeInvariant.h"
#include "explorer/PagedListInvariant.h"
#include "explorer/PriceInvariant.h"
#include "explorer/ReadAgainInvariant.h"
#include "explorer/RowsInvariant.h"
#include "explorer/ScreenBefore.h"
#include "explorer/SearchFormQueryInvariant.h"
#include "explorer/SecretsInvariant.h"
#include "explorer/SentAsShownInvariant.h"
#include "explorer/SentOnceInvariant.h"
#include "explorer/SessionInvariant.h"
#include "explorer/SpinnerInvariant.h"
#include "explorer/StepFacts.h"
#include "explorer/SuggestionRowsInvariant.h"
#include "explorer/TabBarInvariant.h"
#include "explorer/TextsInvariant.h"
#include "explorer/WayOutInvariant.h"

#include "booking/LoggedRequest.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lirvo::explorer {

// What must hold after every step of a walk over the app, read off the screen, the home folder,
// the app's log and the step's printed lines: each check is a class of its own, run here in order
// after every step (the first that breaks names itself). What the screen showed before the step is
// read once (`ScreenBefore`) and handed to the checks that compare with it.
class ExplorerInvariants final {
public:
    using Broken = BrokenInvariant;
    using StepFacts = explorer::StepFacts;
    using Log = SecretsInvariant::Log;

    // The requests of a path the booking stand-in logged, its replies as they left (after any
    // rewrite): the checks compare what the screen shows with what the service actually said.
    using Requests = std::function<std::vector<booking::LoggedRequest>(const std::string& path)>;
    void setRequests(Requests requests);
    // What the stand-in holds now (a member's guests, an order's state): the lists on show are
    // compared with it.
    void setHoldings(ListStateInvariant::Holdings holdings) { m_listState.setHoldings(std::move(holdings)); }
    // What the stand-in lists of a member's stays now: "my comments" on show is compared with it.
    void setCommentHoldings(CommentListInvariant::Holdings holdings) {
        m_commentList.setHoldings(std::move(holdings));
    }

    // Before a step: what the screen shows, for the checks that compare the step's end with it.
    void beforeStep(const std::string& line);
    // After a step: the first invariant it broke, if any.
    std::optional<Broken> afterStep(const StepFacts& facts);

    // A text typed into a password, card, CVV2 or identity field: it must show
    // up nowhere outside its masked forms.
    void addSecret(const std::string& secret) { m_secrets.addSecret(secret); }
    // A text typed into the field being edited: one typed into a secure field must print
    // masked wherever the step's lines show it, unless it went into a plain field too.
    void noteTyped(const std::string& text, bool secureField) { m_secrets.noteTyped(text, secureField); }
    // The app's log lines, filled by the log's sink (any thread; it may outlive the walk).
    std::shared_ptr<Log> log() const { return m_secrets.log(); }
    // The loading overlays and spinning indicators on show.
    static std::vector<std::string> loadingShown() { return SpinnerInvariant::loadingShown(); }

private:
    ScreenBefore m_before;
    SecretsInvariant m_secrets;
    LeavingInvariant m_leaving;
    TabBarInvariant m_tabBar;
    TextsInvariant m_texts;
    SessionInvariant m_session;
    SentOnceInvariant m_sentOnce;
    BookingInvariant m_booking;
    SentAsShownInvariant m_sentAsShown;
    OutcomeInvariant m_outcome;
    ReadAgainInvariant m_readAgain;
    HistoryDetailInvariant m_historyDetail;
    ListGate m_listGate;
    ListStateInvariant m_listState;
    CommentListInvariant m_commentList;
    FavouritesInvariant m_favourites;
    PagedListInvariant m_pagedLists;
    FrequentHotelRowsInvariant m_frequentHotels;
    HotelListRowsInvariant m_hotelListRows;
    HotelDetailRowsInvariant m_hotelDetailRows;
    HotelCommentRowsInvariant m_hotelCommentRows;
    MapPlacesInvariant m_mapPlaces;
    HotelIntroduceRowsInvariant m_hotelIntroduceRows;
    HotelPhotoPagesInvariant m_hotelPhotoPages;
    FilterPickerRowsInvariant m_filterPickerRows;
    KeywordPickerRowsInvariant m_keywordPickerRows;
    SuggestionRowsInvariant m_suggestionRows;
    SearchFormQueryInvariant m_searchForm;
    PriceInvariant m_price;
    RowsInvariant m_rows;
    WayOutInvariant m_wayOut;
    AlertRepeatInvariant m_alertRepeat;
    SpinnerInvariant m_spinner;
};

} // namespace lirvo::explorer
