/*
 * Checks that the prices, dates and room counts on the booking screens agree with the rate plan
 * behind them and with the booking request that is sent. beforeStep() notes in m_sending the form
 * a booking would be sent from; afterStep() holds the step's printed requests against that note,
 * refreshes m_form and then checks the hotel detail, the booking form and the guarantee form.
 * beforeStep() has to run first, because the step itself may leave the form or change it. A check
 * whose screen is not on show, or whose data cannot be judged, passes; the first breach comes back
 * as a sentence.
 */
#include "PriceInvariant.h"

#include "KitDriver.h"
#include "core/Value.h"
#include "core/ValueText.h"
#include "hotel/AssureForm1ViewController.h"
#include "hotel/AssureForm2ViewController.h"
#include "hotel/DetailViewCell.h"
#include "hotel/HotelDetailViewController.h"
#include "hotel/OrderFormViewController.h"
#include "service/RoomItem.h"
#include "shell/MyPriceView.h"
#include "ui/Label.h"
#include "ui/Window.h"
#include "uitest/ViewTree.h"

#include <algorithm>
#include <regex>
#include <sstream>
#include <vector>

namespace lirvo::launcher {

namespace {

// Amounts past this are not compared: products this large are held at the
// integer range's edge, and no plan costs that much.
constexpr std::int64_t kLargestAmount = 1'000'000'000'000;

// The limit itself is already out, on both sides. Staying below it also keeps the later products
// in range: leadingCount() gives at most 999 rooms, so a product stays under 10^15.
bool ordinary(std::int64_t amount) {
    return amount > -kLargestAmount && amount < kLargestAmount;
}

// The amount after "担保" and its currency mark ("2间担保¥600", "18:00前担保HKD600" -> 600); the
// mark may be a code of digits, so it is taken off before the number is read.
std::optional<std::int64_t> guaranteedAmount(const std::string& text, const std::string& priceCode) {
    const std::size_t at = text.find("担保");
    if (at == std::string::npos)
        return std::nullopt;
    // Positions and sizes here count bytes and not characters, so the length of the word is taken
    // from the string itself.
    std::string rest = text.substr(at + std::string("担保").size());
    // Only the first mark that fits is removed. With the code "12", the text "担保12600" gives 600
    // and not 12600.
    for (const std::string& mark : {std::string("¥"), std::string("￥"), priceCode}) {
        if (!mark.empty() && rest.rfind(mark, 0) == 0) {
            rest.erase(0, mark.size());
            break;
        }
    }
    // Fifteen characters at most keep std::stoll inside its range. Any other character left over,
    // such as a decimal point or a trailing word, means no amount could be read, which the callers
    // count as a mismatch.
    if (rest.empty() || rest.size() > 15 || rest.find_first_not_of("-0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoll(rest);
}

// The whole number a text starts with ("3间担保¥600" -> 3).
int leadingCount(const std::string& text) {
    // Stops after three digits, so std::stoi cannot overflow. A text that starts with no digit
    // gives 0, which the callers take as no room count.
    std::size_t end = 0;
    while (end < text.size() && end < 3 && text[end] >= '0' && text[end] <= '9')
        ++end;
    return end == 0 ? 0 : std::stoi(text.substr(0, end));
}

// Bare digits without currency mark or separators. The labels are compared with this as text, so
// "0600" would not equal 600.
std::string shownAmount(std::int64_t amount) {
    return std::to_string(amount);
}

// The chosen rate plan of a booking form, as the hotel's rooms reply gave it.
core::Value planOf(OrderFormViewController& form) {
    const std::shared_ptr<RoomItem>& room = form.roomTtem();
    // The index is tested for being negative before the cast, which would turn -1 into a huge
    // position. With no room or no valid choice the result is an empty value, which checkForm()
    // recognises with isNull().
    if (!room || form.indexPlan() < 0 || !room->roomPlans.isArray() ||
        static_cast<std::size_t>(form.indexPlan()) >= room->roomPlans.size())
        return {};
    return room->roomPlans.at(static_cast<std::size_t>(form.indexPlan()));
}

// One field of a request's printed form fields ("a=1 b=2").
std::string fieldOf(const std::string& fields, const std::string& name) {
    // A name counts only at the very start or after a space, so looking for "id" does not hit the
    // end of "pid=7".
    std::size_t at = fields.rfind(name + "=", 0) == 0 ? 0 : fields.find(" " + name + "=");
    if (at == std::string::npos)
        return {};
    // A hit after a space points at that space, so it is stepped over. For "b" in "a=1 b=2" the
    // hit is at 3, the name at 4 and the value starts at 6.
    if (at > 0 || fields[0] == ' ')
        ++at;
    const std::size_t start = at + name.size() + 1;
    // For the last field no space follows; the count is then still far larger than the text, and
    // substr takes the rest.
    return fields.substr(start, fields.find(' ', start) - start);
}

} // namespace

// Takes the plan and dates from the controller, but the room count, guarantee mark and amount from
// the labels, since those are what the user sees. The view must be loaded before its labels are
// read.
std::optional<PriceInvariant::FormShown> PriceInvariant::formOnShow() {
    auto form = std::dynamic_pointer_cast<OrderFormViewController>(kit::visibleScreen());
    if (!form || !form->isViewLoaded())
        return std::nullopt;
    FormShown shown;
    shown.planid = core::textOrEmpty(planOf(*form)["planid"]);
    shown.priceCode = core::textOrEmpty(planOf(*form)["priceCode"]);
    shown.startTime = form->startTime();
    shown.endTime = form->endTime();
    shown.rooms = leadingCount(form->numberLabel().text());
    shown.guarantee = !form->guaranteeLabel().isHidden();
    const std::string amount = form->priceView().text();
    // A text that is not a plain number leaves the amount unset, and checkGuaranteeForm() then has
    // nothing to compare. A lone "-" is kept out because std::stoll would throw on it.
    if (!amount.empty() && amount.size() <= 15 &&
        amount.find_first_not_of("-0123456789") == std::string::npos && amount != "-")
        shown.amount = std::stoll(amount);
    return shown;
}

// Ties a guarantee form to the booking form it was opened from. The first call that sees the
// screen stores m_form beside it; later calls return that stored state, even if m_form has moved
// on since.
std::optional<PriceInvariant::FormShown> PriceInvariant::guaranteeFormsOrigin() {
    const std::shared_ptr<ui::ViewController> screen = kit::visibleScreen();
    if (!std::dynamic_pointer_cast<AssureForm1ViewController>(screen) &&
        !std::dynamic_pointer_cast<AssureForm2ViewController>(screen))
        return std::nullopt;
    // The list holds screens weakly, so it does not keep a closed form alive; entries of destroyed
    // screens are dropped before the search.
    std::erase_if(m_guaranteeForms, [](const auto& entry) { return entry.first.expired(); });
    for (const auto& [form, origin] : m_guaranteeForms)
        if (form.lock() == screen)
            return origin;
    // With no booking form seen yet nothing is stored, so a later call can still make the pairing.
    if (!m_form)
        return std::nullopt;
    m_guaranteeForms.emplace_back(screen, *m_form);
    return m_form;
}

void PriceInvariant::beforeStep() {
    if (std::optional<FormShown> shown = formOnShow())
        m_form = shown;
    // A booking sent from a guarantee form belongs to the form it came from, so that origin goes
    // before m_form, which may hold a later form.
    const std::optional<FormShown> origin = guaranteeFormsOrigin();
    m_sending = origin ? origin : m_form;
}

std::optional<std::string> PriceInvariant::afterStep(const std::string& printed) {
    if (std::optional<std::string> broken = checkBooking(printed))
        return broken;
    // Has to come before checkGuaranteeForm(), which may store m_form for a newly opened guarantee
    // form. If the step opened one, formOnShow() gives nothing and m_form still holds the booking
    // form seen before the step.
    if (std::optional<FormShown> shown = formOnShow())
        m_form = shown;
    if (std::optional<std::string> broken = checkDetail())
        return broken;
    if (std::optional<std::string> broken = checkForm())
        return broken;
    return checkGuaranteeForm();
}

// Works out the nightly price of each visible plan row from the plan's total and compares it with
// the label as text.
std::optional<std::string> PriceInvariant::checkDetail() const {
    auto detail = std::dynamic_pointer_cast<HotelDetailViewController>(kit::visibleScreen());
    std::shared_ptr<ui::Window> window = kit::keyWindow();
    if (!detail || !window || !detail->tableView())
        return std::nullopt;
    // At least one night, which also keeps the division below from dividing by zero.
    const std::int64_t nights = detail->days() < 1 ? 1 : detail->days();
    for (const auto& cell : ui::test::findViews<DetailViewCell>(*detail->tableView())) {
        // Rows that are transparent, hidden or scrolled out of sight are passed over, as their
        // text is not on show.
        if (cell->priceLabel().alpha() <= 0 || cell->priceLabel().isHidden() ||
            ui::test::visibleRectOnScreen(cell->priceLabel()).isEmpty())
            continue;
        // The order button's tag is used as the row's index into the plans, so it is checked
        // against the list before use.
        const int row = cell->orderButton().tag();
        if (row < 0 || static_cast<std::size_t>(row) >= detail->roomplansArray().size())
            continue;
        const RoomPlanItem& plan = detail->roomplansArray()[static_cast<std::size_t>(row)];
        const std::int64_t total = plan.totalprice.integerValue();
        if (total < 0 || !ordinary(total))
            continue; // a negative price is the text check's
        // Rounds up: 1000 for 3 nights is 334 a night, while 900 for 3 nights is exactly 300.
        const std::int64_t nightly = total / nights + (total % nights != 0 ? 1 : 0);
        if (cell->priceLabel().text() != shownAmount(nightly))
            return "the plan " + core::textOrEmpty(plan.planname) + " costs " + std::to_string(total) +
                   " for " + std::to_string(nights) + " nights and its row shows " +
                   cell->priceLabel().text() + " a night (" + std::to_string(nightly) + " expected)";
    }
    return std::nullopt;
}

// Recomputes from the plan what the room row, the arrival row and the bar should say, and compares
// them in that order. The room row can be judged without a known arrival option; the other two
// cannot.
std::optional<std::string> PriceInvariant::checkForm() const {
    auto form = std::dynamic_pointer_cast<OrderFormViewController>(kit::visibleScreen());
    if (!form || !form->isViewLoaded())
        return std::nullopt;
    const core::Value plan = planOf(*form);
    if (plan.isNull())
        return std::nullopt;
    const std::string roomRow = form->numberLabel().text();
    const std::string arrivalRow = form->timeLabel().text();
    const int rooms = leadingCount(roomRow);
    if (rooms < 1)
        return std::nullopt;
    const std::int64_t total = plan["totalprice"].integerValue();
    const std::int64_t firstNight = plan["date"].at(0)["price"].integerValue();
    const std::int64_t romms = plan["cardrule"]["romms"].integerValue();
    if (!ordinary(total) || !ordinary(firstNight))
        return std::nullopt;
    // The rule holds from romms rooms upwards: with romms at 3, two rooms are free of it and three
    // or more fall under it. Zero or less means there is no such rule.
    const bool roomRule = romms >= 1 && romms <= rooms;
    // The arrival option on show: the longest key the arrival row starts with. Options whose
    // keys read alike (a reply that sent every key as the same number) cannot be told apart on
    // the screen: of those, the one the form holds is the one on show.
    core::Value option;
    std::vector<std::size_t> alike;
    std::size_t longest = 0;
    const core::Value options = plan["Garantee_Details"];
    for (std::size_t i = 0; options.isArray() && i < options.size(); ++i) {
        const std::string key = core::textOrEmpty(options.at(i)["key"]);
        // A key shorter than the best so far is skipped, a longer one replaces it, and one of
        // equal length joins it. Both are beginnings of the same row, so equal length means equal
        // text. For a row "18:00前担保¥600" the key "18:00前" wins over "18:00".
        if (key.empty() || key.size() < longest || arrivalRow.rfind(key, 0) != 0)
            continue;
        if (key.size() > longest)
            alike.clear();
        alike.push_back(i);
        longest = key.size();
    }
    if (alike.size() == 1)
        option = options.at(alike.front());
    else if (!alike.empty()) {
        const auto held = static_cast<std::size_t>(form->indexGarantee());
        if (form->indexGarantee() < 0 || std::find(alike.begin(), alike.end(), held) == alike.end())
            return std::nullopt;
        option = options.at(held);
    }
    const std::string moneyRule = core::textOrEmpty(option["money_rule"]);
    const std::string priceCode = core::textOrEmpty(plan["priceCode"]);
    // For 2 rooms of a plan at 900 with a first night of 300, the whole stay is 1800 and the first
    // nights are 600. A money_rule of "2" asks for the former, "1" for the latter.
    const std::int64_t wholeStay = rooms * total;
    const std::int64_t firstNights = rooms * firstNight;
    const std::string prefix = "the form for " + std::to_string(rooms) + " rooms of a plan at " +
                               std::to_string(total) + " (first night " + std::to_string(firstNight) + ") ";

    // The room row, once the plan's room rule asks for a guarantee.
    if (roomRow.find("担保") != std::string::npos) {
        // Any rule but "2" means the first nights here, also when no arrival option was
        // recognised. An amount that cannot be read differs from the expected one and is reported.
        const std::int64_t expected = moneyRule == "2" ? wholeStay : firstNights;
        if (guaranteedAmount(roomRow, priceCode) != expected)
            return prefix + "shows \"" + roomRow + "\" (" + std::to_string(expected) + " expected)";
    }
    if (option.isNull())
        return std::nullopt;
    // With any other money_rule the expected amount is not known, so the row is left unjudged.
    if (arrivalRow.find("担保") != std::string::npos && (moneyRule == "1" || moneyRule == "2")) {
        const std::int64_t expected = moneyRule == "2" ? wholeStay : firstNights;
        if (guaranteedAmount(arrivalRow, priceCode) != expected)
            return prefix + "shows \"" + arrivalRow + "\" (" + std::to_string(expected) + " expected)";
    }
    // The bar: a guarantee when the option or the room rule asks for one, and its amount.
    const bool required = core::textOrEmpty(option["garantee"]) == "1" || roomRule;
    const bool barSaysGuarantee = !form->guaranteeLabel().isHidden();
    if (required != barSaysGuarantee)
        return prefix + (required ? "asks for a guarantee and its bar does not say so"
                                  : "asks for no guarantee and its bar says 需担保");
    const std::string barAmount = form->priceView().text();
    // Rule "2" takes the whole stay even when the room rule applies. The value stays unset only
    // when the option asks for a guarantee under an unknown money_rule and no room rule holds; the
    // amount in the bar is then not judged.
    std::optional<std::int64_t> expected;
    if (!required)
        expected = wholeStay;
    else if (moneyRule == "2")
        expected = wholeStay;
    else if (moneyRule == "1" || roomRule)
        expected = firstNights;
    if (!expected || barAmount == shownAmount(*expected))
        return std::nullopt;
    // On arrival the bar shows the plan's own total for one room as it came.
    if (!required && rooms == 1 && barAmount == core::textOrEmpty(plan["totalprice"]))
        return std::nullopt;
    return prefix + "shows " + barAmount + " in its bar (" + std::to_string(*expected) + " expected)";
}

// Compares only when the originating booking form showed a guarantee with a readable amount;
// otherwise there is nothing to hold the total against.
std::optional<std::string> PriceInvariant::checkGuaranteeForm() {
    const std::optional<FormShown> origin = guaranteeFormsOrigin();
    if (!origin || !origin->guarantee || !origin->amount)
        return std::nullopt;
    // The heading is cut off and the short word put in its place so that guaranteedAmount() can
    // read the rest: "担保总额 ¥788" becomes "担保¥788" and gives 788. A total it cannot read counts as
    // a mismatch.
    for (const std::string& text : kit::visibleTexts()) {
        if (text.rfind("担保总额 ", 0) != 0)
            continue;
        // "担保总额 ¥788", or the plan's currency code before the amount.
        if (guaranteedAmount("担保" + text.substr(std::string("担保总额 ").size()), origin->priceCode) !=
            origin->amount)
            return "the booking form showed a guarantee of " + std::to_string(*origin->amount) +
                   " and the guarantee form shows \"" + text + "\"";
    }
    return std::nullopt;
}

// Searches the step's printed lines for booking requests and compares each with the form noted
// before the step. A step that sent none passes.
std::optional<std::string> PriceInvariant::checkBooking(const std::string& printed) const {
    if (!m_sending)
        return std::nullopt;
    const FormShown& form = *m_sending;
    static const std::regex booking("^request: POST /v20/postBook\\.php (.*)$");
    std::istringstream lines(printed);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (!std::regex_match(line, match, booking))
            continue;
        const std::string fields = match[1].str();
        // A room count of 0 means none could be read from the form, so it becomes an empty text,
        // and the loop below skips it.
        const std::pair<const char*, std::string> sent[] = {
            {"pid", form.planid},
            {"tm1", form.startTime},
            {"tm2", form.endTime},
            {"roomNum", form.rooms > 0 ? std::to_string(form.rooms) : std::string()},
        };
        for (const auto& [name, shown] : sent) {
            if (shown.empty())
                continue;
            // A field the request lacks reads as empty, so it is reported whenever the form had a
            // value for it.
            const std::string value = fieldOf(fields, name);
            if (value != shown)
                return std::string("the booking sent ") + name + "=" + value + " and the form had " + shown;
        }
    }
    return std::nullopt;
}

} // namespace lirvo::launcher
