/*
 * Judges the comment tab on show against two sources: the booking server's state now, and the rows
 * rebuilt by replaying the logged replies in sequence. afterStep reads the screen, replays the
 * pages through pageOf, and accepts a tab that matches either source; a match with the pages also
 * has its visible rows compared field by field. holdingsOf builds the callback that reads the
 * server's state. An empty result means a match or that no verdict was possible, and a returned
 * text is the mismatch. Without setRequests nothing is judged; without setHoldings the pages alone
 * decide.
 */
#include "explorer/CommentListInvariant.h"

#include "booking/BookingServer.h"
#include "explorer/OutcomeInvariant.h"
#include "explorer/StrictAmount.h"
#include "explorer/WirePaths.h"
#include "launcher/KitDriver.h"
#include "review/MyCommentListViewController.h"
#include "service/MyLirvoObject.h"
#include "ui/Button.h"
#include "ui/TableView.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>

namespace lirvo::explorer {

namespace kit = launcher::kit;

namespace {

using Read = ListStateInvariant::Read;
using Row = CommentListInvariant::Row;

// Tells whether a tab shorter than the service's list can be its first whole pages: 20 or 40 rows
// of 45 can, 25 cannot.
constexpr std::size_t kCommentPageSize = 20; // the rows of a whole page the list asks for

// The review state as the commented tab words it.
std::string reviewWording(long long review) {
    // The sign alone decides, so -1 and -5 read the same, as do 1 and 2. Comparing by this wording
    // therefore does not tell such values apart.
    if (review < 0)
        return "未通过审核";
    return review == 0 ? "待审核" : "已审核";
}

// What a row shows of its entry: the hotel and, waiting, the check-in and the bonus a comment earns;
// commented, the comment's time, its review state, the bonus paid once it passed, the note (the
// bonus line, the reason it was refused, or the wait) and the verdict.
ExpectedRow rowShownOf(const nlohmann::json& entry, bool waiting, long long review) {
    namespace field = listReadings::field;
    ExpectedRow row;
    listReadings::expectText(row, field::kHotel, entry, "hotelname");
    // Three cases: no readable text puts the bonus among the unread fields, an amount is expected
    // with its sign (an accepted "20" as "￥20"), and text that is no amount is expected as an
    // empty field.
    std::optional<std::string> bonus = listReadings::textOf(entry, "jiangjin");
    if (!bonus)
        row.unread.insert(field::kBonus);
    else
        bonus = strictAmount::ofText(*bonus) ? "￥" + *bonus : "";
    if (waiting) {
        listReadings::expectText(row, field::kTime, entry, "rztm1", "入住：");
        row.fields[field::kState] = "点评酒店可以获得奖金:";
        if (bonus)
            row.fields[field::kBonus] = *bonus;
        return row;
    }
    listReadings::expectText(row, field::kTime, entry, "time", "点评时间：");
    row.fields[field::kState] = reviewWording(review);
    // Until the comment has passed, the row is expected to show an empty bonus even when the entry
    // carries an amount. An unreadable one stays in unread and sets no field.
    if (bonus)
        row.fields[field::kBonus] = review >= 1 ? *bonus : "";
    if (review >= 1)
        row.fields[field::kNote] = "已获得奖金：";
    else if (review < 0)
        listReadings::expectText(row, field::kNote, entry, "yuanyin", "原因：");
    else
        row.fields[field::kNote] = MyCommentListViewController::kPendingNote;
    listReadings::expectText(row, field::kVerdict, entry, "haoping");
    return row;
}

// What the tab on show holds: its rows' orders (the list's own records name them) and, for the rows on
// screen, the hotel and the review state as shown.
struct ShownTab {
    bool waiting{true};
    std::vector<std::string> orderids;
    // Keyed by row index from 0; each pair is the hotel, then the state text. Rows scrolled off
    // screen have an order above but no entry here.
    std::map<int, std::pair<std::string, std::string>> visible;
};

// Whether the tab shows `rows` (all of them: as many rows, the same stays, the same texts on screen).
bool tabShows(const ShownTab& shown, const std::vector<Row>& rows) {
    // Equal lengths come first because the loop and the lookup below index one list by places in
    // the other.
    if (shown.orderids.size() != rows.size())
        return false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (shown.orderids[i] != rows[i].orderid)
            return false;
    }
    return std::all_of(shown.visible.begin(), shown.visible.end(), [&](const auto& entry) {
        // The place is not checked here: it must lie below the tab's row count, which equals
        // rows.size() by now.
        const Row& row = rows[static_cast<std::size_t>(entry.first)];
        if (entry.second.first != row.hotel)
            return false;
        // The waiting tab is not compared by state. On the commented tab a row whose review is
        // unknown never matches.
        return shown.waiting || (row.review && entry.second.second == reviewWording(*row.review));
    });
}

std::string commentsListed(const std::vector<Row>& rows) {
    std::vector<std::string> ids;
    for (const Row& row : rows)
        ids.push_back(row.orderid + " " + row.hotel + (row.review ? " " + reviewWording(*row.review) : ""));
    return ListStateInvariant::listed(ids);
}

std::string shownTabText(const ShownTab& shown) {
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < shown.orderids.size(); ++i) {
        // A row off screen is told by its order alone, as its hotel and state were not read.
        const auto it = shown.visible.find(static_cast<int>(i));
        rows.push_back(shown.orderids[i] +
                       (it == shown.visible.end()
                            ? std::string()
                            : " " + it->second.first + (shown.waiting ? "" : " " + it->second.second)));
    }
    return ListStateInvariant::listed(rows);
}

} // namespace

Read CommentListInvariant::pageOf(const booking::LoggedRequest& request, bool waiting, std::vector<Row>* rows,
                                  std::vector<ExpectedRow>* shownAs) {
    const std::optional<nlohmann::json> object = ListStateInvariant::replyObject(request);
    if (!object)
        return Read::kNone;
    const nlohmann::json& reply = *object;
    const std::optional<long long> isok = OutcomeInvariant::isokOf(request.replyBody);
    // A readable isok other than 1 brings no rows. An unreadable one goes on: without a list the
    // answer is still kNone, with a list it becomes kUnknown.
    if (isok && *isok != 1)
        return Read::kNone;
    if (!reply.contains("result") || !reply["result"].is_object() || !reply["result"].contains("lists") ||
        reply["result"]["lists"].is_null())
        return Read::kNone; // no list: the rows stay
    const nlohmann::json& lists = reply["result"]["lists"];
    if (!isok || !lists.is_array())
        return Read::kUnknown;
    // Cleared once a list is there to read, so kNone leaves the caller's vectors untouched.
    // kUnknown from within the loop leaves them partly filled: use them on kTaken alone.
    rows->clear();
    if (shownAs)
        shownAs->clear();
    for (const nlohmann::json& entry : lists) {
        if (!entry.is_object() || !entry.contains("hotelname") || !entry["hotelname"].is_string() ||
            !entry.contains("orderid"))
            return Read::kUnknown;
        Row row;
        const nlohmann::json& id = entry["orderid"];
        // Both forms end as text, so 1005 and "1005" name the same order when compared with the
        // list's records.
        if (id.is_string())
            row.orderid = id.get<std::string>();
        else if (id.is_number_integer())
            row.orderid = std::to_string(id.get<long long>());
        else
            return Read::kUnknown;
        row.hotel = entry["hotelname"].get<std::string>();
        if (!waiting) {
            row.review =
                entry.contains("shenhe") ? OutcomeInvariant::wholeNumberOf(entry["shenhe"]) : std::nullopt;
            if (!row.review)
                return Read::kUnknown;
        }
        // The 0 stands in on the waiting tab, where rowShownOf returns before it looks at the
        // review; on the commented tab a missing review has already ended the read.
        if (shownAs)
            shownAs->push_back(rowShownOf(entry, waiting, row.review.value_or(0)));
        rows->push_back(std::move(row));
    }
    return Read::kTaken;
}

CommentListInvariant::Holdings
CommentListInvariant::holdingsOf(std::function<booking::BookingServer*()> server) {
    // Captures the getter, not the server, so each call sees whether one is running at that
    // moment.
    return [server](const std::string& userid, bool waiting) -> std::optional<std::vector<Row>> {
        booking::BookingServer* running = server();
        if (!running || !running->isRunning())
            return std::nullopt;
        const booking::Catalog& catalog = running->catalog();
        return running->withState([&](booking::ServiceState& state) -> std::optional<std::vector<Row>> {
            // No such member gives none, while a member without matching stays gives an empty
            // list, which a tab can be held to.
            if (!state.userById(userid))
                return std::nullopt;
            std::vector<Row> rows;
            for (const booking::Order* order : state.ordersOf(userid)) {
                const bool stayed =
                    order->status == booking::kOrderCheckedIn || order->status == booking::kOrderCheckedOut;
                // Equality drops the wrong half for either tab: with waiting true a commented stay
                // is skipped, with waiting false an uncommented one.
                if (!stayed || order->comment.has_value() == waiting)
                    continue;
                // The hotel stays empty when the catalog has no name for it, and the tab is then
                // compared with that empty text.
                Row row{order->orderid, "", std::nullopt};
                if (const booking::Json* hotel = catalog.hotel(order->hid);
                    hotel && hotel->contains("hotelname") && (*hotel)["hotelname"].is_string())
                    row.hotel = (*hotel)["hotelname"].get<std::string>();
                if (order->comment)
                    row.review = OutcomeInvariant::wholeNumberOf(nlohmann::json(order->comment->shenhe));
                rows.push_back(std::move(row));
            }
            return rows;
        });
    };
}

std::optional<std::string> CommentListInvariant::afterStep(const ListGate& gate) {
    if (!m_requests || !gate.judged(ListGate::List::kComments))
        return std::nullopt;
    const auto list = std::dynamic_pointer_cast<MyCommentListViewController>(kit::visibleScreen());
    if (!list || !list->isViewLoaded() || !list->listTableView() ||
        !MyLirvoObject::sharedMyLirvoObject()->loginBool())
        return std::nullopt;
    const std::string userid = MyLirvoObject::sharedMyLirvoObject()->snapshot().userid;
    if (userid.empty())
        return std::nullopt;

    ShownTab shown;
    shown.waiting = list->tabBtn0().isSelected();
    ui::TableView& table = *list->listTableView();
    const int count = table.numberOfSections() > 0 ? table.numberOfRowsInSection(0) : 0;
    const std::vector<MyCommentItem>& records = list->myCommentArray();
    for (int row = 0; row < count; ++row) {
        const auto index = static_cast<std::size_t>(row);
        // A row beyond the list's records gets an empty order, so it counts as a mismatch with a
        // named order instead of reading past the end.
        shown.orderids.push_back(index < records.size() ? records[index].orderId.value_or("") : "");
    }
    const std::optional<ShownList> rows = listReadings::rowsOf(*list);
    if (!rows)
        return std::nullopt;
    for (const auto& visible : rows->visible) {
        // A plain variable, not a structured binding: clang before 16 cannot capture those.
        const auto& row = visible.second;
        const auto text = [&row](const char* name) {
            const auto it = row.find(name);
            return it == row.end() ? std::string() : it->second;
        };
        shown.visible[visible.first] = {text(listReadings::field::kHotel), text(listReadings::field::kState)};
    }

    // The service's list now: all of it, or its first whole pages.
    const std::optional<std::vector<Row>> service =
        m_holdings ? m_holdings(userid, shown.waiting) : std::nullopt;

    // The pages the tab took since it last asked for its first, and the comments posted since.
    std::vector<booking::LoggedRequest> answers = m_requests(WirePaths::kCommentList);
    const std::string status = shown.waiting ? "on" : "off";
    // Both tabs share one path, so answers for the other tab or another member must go before the
    // replay.
    std::erase_if(answers, [&](const booking::LoggedRequest& page) {
        return page.param("userid") != userid || page.param("status") != status;
    });
    if (shown.waiting) {
        for (booking::LoggedRequest& post : m_requests(WirePaths::kCommentPost))
            if (post.param("userid") == userid)
                answers.push_back(std::move(post));
    }
    // Pages and posts were fetched separately; the replay needs their true order, since a post
    // takes a row off only from pages that came before it.
    std::sort(answers.begin(), answers.end(),
              [](const auto& a, const auto& b) { return a.sequence < b.sequence; });
    // None until a first page is met; an empty vector means that page left the tab without rows.
    // takenShownAs must change in step with it, as both are indexed by the same place.
    std::optional<std::vector<Row>> taken;
    std::vector<ExpectedRow> takenShownAs; // what each row taken shows, in the same order
    bool untold = false;                   // a page since the first the check cannot read, or one held back
    for (const booking::LoggedRequest& answer : answers) {
        if (answer.path == WirePaths::kCommentPost) {
            if (taken && answer.served &&
                OutcomeInvariant::fateOf(answer, false) == OutcomeInvariant::Fate::kSaidYes) {
                // Runs from the end so that an erase does not shift rows still to visit: with
                // orders A, B, A, a comment on A removes index 2, then 0.
                for (std::size_t i = taken->size(); i-- > 0;) {
                    if ((*taken)[i].orderid != answer.param("orderid"))
                        continue;
                    taken->erase(taken->begin() + static_cast<std::ptrdiff_t>(i));
                    takenShownAs.erase(takenShownAs.begin() + static_cast<std::ptrdiff_t>(i));
                }
            }
            continue;
        }
        // Asking for page 1 starts over, which also forgives an earlier page the check could not
        // read.
        if (answer.param("page") == "1") {
            taken.emplace();
            takenShownAs.clear();
            untold = false;
        } else if (!taken) {
            continue;
        }
        untold = untold || listReadings::answerHeldBack(answer);
        std::vector<Row> page;
        std::vector<ExpectedRow> pageShownAs;
        const Read read = pageOf(answer, shown.waiting, &page, &pageShownAs);
        if (read == Read::kUnknown) {
            // Stays set until the next first page, because one unreadable page leaves the whole
            // rebuilt list uncertain.
            untold = true;
        } else if (read == Read::kTaken) {
            // Further pages append, so 20 rows and then 5 give 25; a kNone answer adds nothing.
            taken->insert(taken->end(), page.begin(), page.end());
            takenShownAs.insert(takenShownAs.end(), pageShownAs.begin(), pageShownAs.end());
        }
    }
    // The rows of the pages the tab took: each field a row on screen shows is its entry's.
    if (!untold && taken && tabShows(shown, *taken)) {
        // tabShows has just matched the counts, so a visible row's place is a valid index into
        // takenShownAs; the message counts rows from 1.
        for (const auto& [place, row] : rows->visible) {
            const std::vector<std::string> differences =
                listReadings::differences(row, takenShownAs[static_cast<std::size_t>(place)]);
            if (!differences.empty())
                return "my comments' " + std::string(shown.waiting ? "waiting" : "commented") +
                       " tab's row " + std::to_string(place + 1) + " (order " +
                       shown.orderids[static_cast<std::size_t>(place)] + ") shows " +
                       ListStateInvariant::listed(differences) + " of the page that listed it";
        }
        // Matching the pages settles it, even if the service's list has moved on since they were
        // read.
        return std::nullopt;
    }
    // The service's list now: all of it, or its first whole pages.
    if (service) {
        // Works on a copy cut to the tab's length when that is a whole number of pages: 40 rows
        // shown of 45 are held to the first 40. An empty tab is excluded, since 0 divides evenly
        // too and would match any list.
        std::vector<Row> head = *service;
        if (!shown.orderids.empty() && shown.orderids.size() < head.size() &&
            shown.orderids.size() % kCommentPageSize == 0)
            head.resize(shown.orderids.size());
        if (tabShows(shown, head))
            return std::nullopt;
    }
    // Reached when neither source matched. An unreadable or held page could explain the
    // difference, so no verdict is given; with no first page logged, the service's list alone is
    // enough to report.
    if (untold || (!service && !taken))
        return std::nullopt;
    return "my comments' " + std::string(shown.waiting ? "waiting" : "commented") + " tab shows " +
           shownTabText(shown) + "; the service lists " +
           (service ? commentsListed(*service) : std::string("(no such member)")) +
           " and the pages the tab took since its first give " +
           (taken ? commentsListed(*taken) : std::string("(none)"));
}

} // namespace lirvo::explorer
