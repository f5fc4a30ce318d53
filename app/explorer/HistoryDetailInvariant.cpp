/*
 * Checks an order detail that has just been opened from the order list against the record the list
 * received for that order. beforeStep notes the screen and the step's line, and afterStep uses
 * both to recognise the arrival, so the two have to be called in that order around a step. The
 * order id is read off the screen and leads to the logged detail read and to the list page holding
 * the record. Hotel, amount, rooms and dates are then compared in turn, and the first mismatch is
 * returned as a sentence.
 */
#include "explorer/HistoryDetailInvariant.h"

#include "explorer/CaptionedLabel.h"
#include "explorer/OutcomeInvariant.h"
#include "explorer/PriceInvariant.h"
#include "explorer/StrictAmount.h"
#include "explorer/WirePaths.h"
#include "hotel/OrderDetailsViewController.h"
#include "launcher/KitDriver.h"
#include "service/MyLirvoObject.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "uitest/Reach.h"
#include "uitest/ViewTree.h"
#include "user/HotelOrderHistoryViewController.h"

#include <algorithm>

namespace lirvo::explorer {

namespace kit = launcher::kit;

namespace {

const std::string kIdCaption = "订单ID：";

// A reply the stand-in's script wrote or rewrote: what it names need not be the service's.
bool scriptWrote(const booking::LoggedRequest& request) {
    return std::any_of(request.scriptMarks.begin(), request.scriptMarks.end(), [](const std::string& mark) {
        return mark.rfind("rewritten", 0) == 0 || mark.rfind("scripted", 0) == 0;
    });
}

// An id as a reply gives it: a text, or a whole number; empty for anything else.
std::string recordId(const core::Value& value) {
    if (value.isString())
        return value.asString();
    if (value.isInteger())
        return std::to_string(value.asInteger());
    return {};
}

// A stay's day as a record gives it: a text that starts with a calendar day "yyyy-MM-dd"; none for
// anything else.
std::optional<std::string> stayDayOf(const core::Value& value) {
    if (!value.isString())
        return std::nullopt;
    const std::string& text = value.asString();
    // The length test comes first, so the fixed positions exist when they are read. "2013-05-01"
    // and "2013-05-01 12:00" pass, "2013-05-01T12:00" does not.
    if (text.size() < 10 || text[4] != '-' || text[7] != '-' || (text.size() > 10 && text[10] != ' '))
        return std::nullopt;
    // Signs and blanks are ruled out here, which leaves std::stoi below two plain digits that it
    // can convert without throwing.
    for (std::size_t at : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[at] < '0' || text[at] > '9')
            return std::nullopt;
    // A range test, not a calendar: "2013-02-30" passes and "2013-13-01" does not.
    const int month = std::stoi(text.substr(5, 2));
    const int day = std::stoi(text.substr(8, 2));
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    // The whole text is returned, with whatever follows the day, and it is this whole text that
    // the label has to equal.
    return text;
}

// The visible labels of the screen's view.
std::vector<std::shared_ptr<ui::Label>> shownLabels(ui::View& root) {
    std::vector<std::shared_ptr<ui::Label>> labels = ui::test::findViews<ui::Label>(root);
    std::erase_if(labels, [](const std::shared_ptr<ui::Label>& label) {
        return !label->isEffectivelyVisible() || ui::test::visibleRectOnScreen(*label).isEmpty();
    });
    return labels;
}

} // namespace

void HistoryDetailInvariant::beforeStep(const std::string& line) {
    // Held weakly, so the note does not keep a closed screen alive. If the screen is gone by
    // afterStep, the lock gives null and the step is not judged.
    m_screenBefore = kit::visibleScreen();
    m_lineBefore = line;
}

std::optional<std::string> HistoryDetailInvariant::afterStep() {
    const std::shared_ptr<ui::ViewController> screen = kit::visibleScreen();
    const std::shared_ptr<ui::ViewController> before = m_screenBefore.lock();
    // Drops the entries of destroyed screens, so the list does not grow with every detail opened
    // during a run.
    std::erase_if(m_checked, [](const auto& checked) { return checked.expired(); });
    // A detail that arrives from the order list under it: a row tapped (not a pushed message's order).
    if (!m_requests || !std::dynamic_pointer_cast<OrderDetailsViewController>(screen) ||
        !std::dynamic_pointer_cast<HotelOrderHistoryViewController>(before) || !screen->isViewLoaded() ||
        m_lineBefore.rfind("push", 0) == 0 || m_lineBefore.rfind("open-url", 0) == 0 ||
        std::any_of(m_checked.begin(), m_checked.end(),
                    [&](const auto& checked) { return checked.lock() == screen; }))
        return std::nullopt;
    // The list has to lie directly beneath the detail on the same stack; having been on show
    // before the step is not enough. The size test also keeps the index size() - 2 from wrapping
    // around.
    const ui::NavigationController* stack = screen->navigationController();
    if (!stack || stack->viewControllers().size() < 2 || stack->viewControllers().back() != screen ||
        stack->viewControllers()[stack->viewControllers().size() - 2] != before)
        return std::nullopt;
    // Marked before the remaining tests, so a detail that turns out not to be comparable is not
    // tried again after later steps.
    m_checked.push_back(screen);
    const std::vector<std::shared_ptr<ui::Label>> labels = shownLabels(*screen->view());
    std::string orderid;
    // The id is taken from the screen, so what follows is looked up for the order actually
    // displayed. If several labels carry the caption, the last one counts.
    for (const std::shared_ptr<ui::Label>& label : labels)
        if (label->text().rfind(kIdCaption, 0) == 0)
            orderid = label->text().substr(kIdCaption.size());
    if (orderid.empty())
        return std::nullopt;
    // The answer the detail shows, as it left the service.
    const std::vector<booking::LoggedRequest> reads = m_requests(WirePaths::kOrderRead);
    // Searches from the end of the log, so the latest read of this order is the one examined.
    const auto read =
        std::find_if(reads.rbegin(), reads.rend(), [&orderid](const booking::LoggedRequest& request) {
            return request.param("orderid") == orderid;
        });
    if (read == reads.rend() || scriptWrote(*read))
        return std::nullopt;
    // The order's record in the newest page of the list that answered with it.
    const std::string userid = MyLirvoObject::sharedMyLirvoObject()->snapshot().userid;
    const std::vector<booking::LoggedRequest> pages = m_requests(WirePaths::kOrderList);
    core::Value record;
    // Walks the log backwards and stops at the first usable page that holds the order. Failed,
    // refused or scripted pages and those of another member are passed over, and the search goes
    // on to older ones. Should one page list the order twice, the later entry is kept.
    for (auto page = pages.rbegin(); page != pages.rend() && record.isNull(); ++page) {
        if (page->status != 200 || page->param("userid") != userid || scriptWrote(*page))
            continue;
        if (OutcomeInvariant::isokOf(page->replyBody) != 1)
            continue;
        const core::Value reply = PriceInvariant::replyOf(*page);
        for (const core::Value& order : reply["result"]["orders"].items())
            if (order.isDictionary() && recordId(order["orderid"]) == orderid)
                record = order;
    }
    if (record.isNull())
        return std::nullopt;
    const std::string order = "the detail of order " + orderid + " opened from the order list";
    const std::vector<std::string> texts = ui::test::visibleTexts(*screen->view());
    const auto showsText = [&texts](const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    };
    // The name has to equal a visible text in full; a label that merely contains it does not
    // count.
    if (record["hotelname"].isString() && !record["hotelname"].asString().empty() &&
        !showsText(record["hotelname"].asString()))
        return order + " shows no 「" + record["hotelname"].asString() +
               "」, the hotel its record in the list names";
    if (const std::optional<std::string> amount = strictAmount::of(record["z_price"])) {
        const std::optional<std::string> shown = captionedLabel::textBeside(labels, "订单金额：");
        const std::string text = shown.value_or("");
        // Without the leading currency sign the label yields no amount, and since the record does
        // have one here, that is reported as a difference.
        const std::optional<std::string> read =
            text.rfind("￥", 0) == 0 ? strictAmount::ofText(text.substr(std::string("￥").size()))
                                     : std::nullopt;
        // Both sides have been through strictAmount, so this compares the amounts it reads and not
        // the raw label with the raw field.
        if (read != amount)
            return order + " shows the amount 「" + text + "」 and its record in the list gives " + *amount;
    }
    if (const std::optional<std::int64_t> rooms = strictAmount::wholeOf(record["rooms"])) {
        const std::string wanted = std::to_string(*rooms) + "间";
        // The count has to end a text and follow a space. For 2 rooms "大床房 2间" matches, while
        // "12间" does not, because the character before the match is "1". The size test ensures
        // that there is such a character to look at.
        const bool shown = std::any_of(texts.begin(), texts.end(), [&wanted](const std::string& text) {
            return text.size() > wanted.size() &&
                   text.compare(text.size() - wanted.size(), wanted.size(), wanted) == 0 &&
                   text[text.size() - wanted.size() - 1] == ' ';
        });
        if (!shown)
            return order + " shows no room count of " + wanted + ", which its record in the list gives";
    }
    // A date the record gives in another form is skipped, but once it is readable, a missing label
    // counts as a difference and is reported as "nothing".
    for (const auto& [caption, key] : {std::pair{"入住日期：", "rzTm1"}, std::pair{"离店日期：", "rzTm2"}}) {
        const std::optional<std::string> day = stayDayOf(record[key]);
        if (!day)
            continue;
        const std::optional<std::string> shown = captionedLabel::textBeside(labels, caption);
        if (shown != day)
            return order + " shows " + caption + (shown ? "「" + *shown + "」" : std::string("nothing")) +
                   " and its record in the list gives " + *day;
    }
    return std::nullopt;
}

} // namespace lirvo::explorer
