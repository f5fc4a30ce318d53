#include "explorer/PriceInvariant.h"

#include "explorer/FieldKind.h"
#include "explorer/ListStateInvariant.h"
#include "explorer/OutcomeInvariant.h"
#include "explorer/StrictAmount.h"

#include "core/Value.h"
#include "core/ValueText.h"
#include "explorer/WirePaths.h"
#include "foundation/json/JsonParser.h"
#include "hotel/AssureForm1ViewController.h"
#include "hotel/AssureForm2ViewController.h"
#include "hotel/DetailViewCell.h"
#include "hotel/HotelDetailViewController.h"
#include "hotel/OrderDetailsViewController.h"
#include "hotel/OrderFormViewController.h"
#include "hotel/OrderViewController.h"
#include "launcher/KitDriver.h"
#include "service/RoomItem.h"
#include "shell/CustomUITextField.h"
#include "shell/MyPriceView.h"
#include "shell/ReadableAmount.h"
#include "shell/UncertainChange.h"
#include "ui/AlertView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/TextField.h"
#include "ui/Window.h"
#include "uitest/Alerts.h"
#include "uitest/Reach.h"
#include "uitest/ViewTree.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <sstream>
#include <vector>

namespace lirvo::explorer {

namespace kit = launcher::kit;

namespace {

// Amounts past this are not compared: products this large are held at the
// integer range's edge, and no plan costs that much.
constexpr std::int64_t kLargestAmount = 1'000'000'000'000;

bool ordinary(std::int64_t amount) {
    return amount > -kLargestAmount && amount < kLargestAmount;
}

// The amount after "担保" and its currency mark ("2间担保¥600", "18:00前担保HKD600" -> 600); the
// mark may be a code of digits, so it is taken off before the number is read.
std::optional<std::int64_t> guaranteedAmount(const std::string& text, const std::string& priceCode) {
    const std::size_t at = text.find("担保");
    if (at == std::string::npos)
        return std::nullopt;
    std::string rest = text.substr(at + std::string("担保").size());
    for (const std::string& mark : {std::string("¥"), std::string("￥"), priceCode}) {
        if (!mark.empty() && rest.rfind(mark, 0) == 0) {
            rest.erase(0, mark.size());
            break;
        }
    }
    if (rest.empty() || rest.size() > 15 || rest.find_first_not_of("-0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoll(rest);
}

// The whole number a text starts with ("3间担保¥600" -> 3).
int leadingCount(const std::string& text) {
    std::size_t end = 0;
    while (end < text.size() && end < 3 && text[end] >= '0' && text[end] <= '9')
        ++end;
    return end == 0 ? 0 : std::stoi(text.substr(0, end));
}

std::string shownAmount(std::int64_t amount) {
    return std::to_string(amount);
}

// The chosen rate plan of a booking form, as the hotel's rooms reply gave it.
core::Value planOf(OrderFormViewController& form) {
    const std::shared_ptr<RoomItem>& room = form.roomTtem();
    if (!room || form.indexPlan() < 0 || !room->roomPlans.isArray() ||
        static_cast<std::size_t>(form.indexPlan()) >= room->roomPlans.size())
        return {};
    return room->roomPlans.at(static_cast<std::size_t>(form.indexPlan()));
}

// One field of a request's printed form fields ("a=1 b=2").
std::string fieldOf(const std::string& fields, const std::string& name) {
    std::size_t at = fields.rfind(name + "=", 0) == 0 ? 0 : fields.find(" " + name + "=");
    if (at == std::string::npos)
        return {};
    if (at > 0 || fields[0] == ' ')
        ++at;
    const std::size_t start = at + name.size() + 1;
    return fields.substr(start, fields.find(' ', start) - start);
}

// The text after `caption` in reading order, "" when the next is another caption or none follows;
// nullopt when the caption does not show.
std::optional<std::string> shownAfter(const std::vector<std::string>& texts, const std::string& caption,
                                      const std::vector<std::string>& captions) {
    const auto at = std::find(texts.begin(), texts.end(), caption);
    if (at == texts.end())
        return std::nullopt;
    if (at + 1 == texts.end() || std::find(captions.begin(), captions.end(), *(at + 1)) != captions.end())
        return std::string();
    return *(at + 1);
}

std::string replyText(const core::Value& record, const char* key) {
    return core::textOrEmpty(record[key]);
}

// The arrival option on show: the longest key the arrival row starts with (null when it starts with
// none). Options whose keys read alike (a reply that sent every key as the same number) cannot be
// told apart on the screen: of those, the one the form holds is the one on show; none when it holds
// none of them.
std::optional<core::Value> optionOnShow(OrderFormViewController& form) {
    const std::string row = form.timeLabel().text();
    const core::Value options = planOf(form)["Garantee_Details"];
    std::vector<std::size_t> alike;
    std::size_t longest = 0;
    for (std::size_t i = 0; options.isArray() && i < options.size(); ++i) {
        const std::string key = core::textOrEmpty(options.at(i)["key"]);
        if (key.empty() || key.size() < longest || row.rfind(key, 0) != 0)
            continue;
        if (key.size() > longest)
            alike.clear();
        alike.push_back(i);
        longest = key.size();
    }
    if (alike.empty())
        return core::Value();
    if (alike.size() == 1)
        return options.at(alike.front());
    const auto held = static_cast<std::size_t>(form.indexGarantee());
    if (form.indexGarantee() < 0 || std::find(alike.begin(), alike.end(), held) == alike.end())
        return std::nullopt;
    return options.at(held);
}

// The value of the arrival option on show; none when the row names none or it cannot be told.
std::optional<std::string> arrivalOnShow(OrderFormViewController& form) {
    const std::optional<core::Value> option = optionOnShow(form);
    if (!option || option->isNull())
        return std::nullopt;
    return core::textOrEmpty((*option)["value"]);
}

} // namespace

std::optional<PriceInvariant::FormShown> PriceInvariant::formOnShow() {
    auto form = std::dynamic_pointer_cast<OrderFormViewController>(kit::visibleScreen());
    if (!form)
        return std::nullopt;
    return formShownBy(*form);
}

std::optional<PriceInvariant::FormShown> PriceInvariant::formBelow(const ui::ViewController& screen) {
    const ui::NavigationController* stack = screen.navigationController();
    if (!stack)
        return std::nullopt;
    const auto& screens = stack->viewControllers();
    const auto at = std::find_if(screens.begin(), screens.end(),
                                 [&screen](const auto& entry) { return entry.get() == &screen; });
    for (auto below = std::make_reverse_iterator(at); below != screens.rend(); ++below)
        if (auto form = std::dynamic_pointer_cast<OrderFormViewController>(*below))
            return formShownBy(*form);
    return std::nullopt;
}

std::optional<PriceInvariant::FormShown> PriceInvariant::formShownBy(OrderFormViewController& form) {
    if (!form.isViewLoaded())
        return std::nullopt;
    FormShown shown;
    shown.planid = core::textOrEmpty(planOf(form)["planid"]);
    shown.priceCode = core::textOrEmpty(planOf(form)["priceCode"]);
    shown.startTime = form.startTime();
    shown.endTime = form.endTime();
    shown.rooms = leadingCount(form.numberLabel().text());
    shown.guarantee = !form.guaranteeLabel().isHidden();
    shown.hotel = form.hotelId();
    shown.room = form.roomTtem() ? core::textOrEmpty(form.roomTtem()->roomId) : std::string();
    shown.guest = form.guestField().text();
    shown.mobile = form.mobileField().text();
    shown.arrival = arrivalOnShow(form);
    const std::string amount = form.priceView().text();
    if (!amount.empty() && amount.size() <= 15 &&
        amount.find_first_not_of("-0123456789") == std::string::npos && amount != "-")
        shown.amount = std::stoll(amount);
    return shown;
}

core::Value PriceInvariant::replyOf(const booking::LoggedRequest& request) {
    JsonParser parser;
    return parser.objectWithString(request.replyBody).value_or(core::Value());
}

bool PriceInvariant::showsQuoted(const core::Value& quoted, const std::string& shown) {
    const std::optional<std::string> amount = strictAmount::of(quoted);
    return amount ? strictAmount::ofText(shown) == amount : !strictAmount::ofText(shown);
}

bool PriceInvariant::bookingFormOnShow() {
    const std::shared_ptr<ui::ViewController> screen = kit::visibleScreen();
    return std::dynamic_pointer_cast<OrderFormViewController>(screen) ||
           std::dynamic_pointer_cast<AssureForm1ViewController>(screen) ||
           std::dynamic_pointer_cast<AssureForm2ViewController>(screen);
}

std::shared_ptr<ui::ViewController>
PriceInvariant::guaranteeForm(std::shared_ptr<ui::ViewController> screen) {
    if (!std::dynamic_pointer_cast<AssureForm1ViewController>(screen) &&
        !std::dynamic_pointer_cast<AssureForm2ViewController>(screen))
        return nullptr;
    return screen;
}

std::shared_ptr<ui::ViewController> PriceInvariant::guaranteeFormSending() {
    if (std::shared_ptr<ui::ViewController> onShow = guaranteeForm(kit::visibleScreen()))
        return onShow;
    // A screen pushed over the form (an order's detail a push opened) leaves its question up, and
    // its 再次预订 sends the booking of the form that asked.
    const auto question = std::dynamic_pointer_cast<ui::AlertView>(ui::test::topAlert());
    if (!question || question->tag() != UncertainChange::kAskAgainAlertTag)
        return nullptr;
    return guaranteeForm(std::dynamic_pointer_cast<ui::ViewController>(question->delegate()));
}

std::optional<PriceInvariant::FormShown>
PriceInvariant::guaranteeFormsOrigin(const std::shared_ptr<ui::ViewController>& screen) {
    if (!screen)
        return std::nullopt;
    std::erase_if(m_guaranteeForms, [](const auto& entry) { return entry.first.expired(); });
    for (const auto& [form, origin] : m_guaranteeForms)
        if (form.lock() == screen)
            return origin;
    // The booking form it came from lies below it: a result's 重新预订 goes back to that form,
    // which sends its guarantee form on at once, not always the form shown last.
    std::optional<FormShown> origin = formBelow(*screen);
    if (!origin)
        origin = m_form;
    if (!origin)
        return std::nullopt;
    m_guaranteeForms.emplace_back(screen, *origin);
    return origin;
}

void PriceInvariant::beforeStep() {
    if (std::optional<FormShown> shown = formOnShow())
        m_form = shown;
    const std::shared_ptr<ui::ViewController> guarantee = guaranteeFormSending();
    const std::optional<FormShown> origin = guaranteeFormsOrigin(guarantee);
    m_sending = origin ? origin : m_form;
    m_cardSending.reset();
    if (guarantee && guarantee->isViewLoaded()) {
        for (const auto& field : ui::test::findViews<ui::TextField>(*guarantee->view())) {
            const FieldKind::Kind kind = FieldKind::of(*field);
            if (kind == FieldKind::CardTail || kind == FieldKind::CardNumber)
                m_cardSending = CardShown{kind == FieldKind::CardNumber, field->text()};
        }
    }
}

std::optional<std::string> PriceInvariant::afterStep(const std::string& printed) {
    if (std::optional<std::string> broken = checkBooking(printed))
        return broken;
    if (std::optional<FormShown> shown = formOnShow())
        m_form = shown;
    if (std::optional<std::string> broken = checkResult())
        return broken;
    if (std::optional<std::string> broken = checkOrderDetail(printed))
        return broken;
    if (std::optional<std::string> broken = checkDetail())
        return broken;
    if (std::optional<std::string> broken = checkForm())
        return broken;
    return checkGuaranteeForm();
}

std::optional<std::string> PriceInvariant::checkDetail() const {
    auto detail = std::dynamic_pointer_cast<HotelDetailViewController>(kit::visibleScreen());
    std::shared_ptr<ui::Window> window = kit::keyWindow();
    if (!detail || !window || !detail->tableView())
        return std::nullopt;
    const std::int64_t nights = detail->days() < 1 ? 1 : detail->days();
    for (const auto& cell : ui::test::findViews<DetailViewCell>(*detail->tableView())) {
        if (cell->priceLabel().alpha() <= 0 || cell->priceLabel().isHidden() ||
            ui::test::visibleRectOnScreen(cell->priceLabel()).isEmpty())
            continue;
        const int row = cell->orderButton().tag();
        if (row < 0 || static_cast<std::size_t>(row) >= detail->roomplansArray().size())
            continue;
        const RoomPlanItem& plan = detail->roomplansArray()[static_cast<std::size_t>(row)];
        const std::int64_t total = plan.totalprice.integerValue();
        if (total < 0 || !ordinary(total))
            continue; // a negative price is the text check's
        const std::int64_t nightly = total / nights + (total % nights != 0 ? 1 : 0);
        if (cell->priceLabel().text() != shownAmount(nightly))
            return "the plan " + core::textOrEmpty(plan.planname) + " costs " + std::to_string(total) +
                   " for " + std::to_string(nights) + " nights and its row shows " +
                   cell->priceLabel().text() + " a night (" + std::to_string(nightly) + " expected)";
    }
    return std::nullopt;
}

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
    const bool roomRule = romms >= 1 && romms <= rooms;
    const std::optional<core::Value> shownOption = optionOnShow(*form);
    if (!shownOption)
        return std::nullopt;
    const core::Value option = *shownOption;
    const std::string moneyRule = core::textOrEmpty(option["money_rule"]);
    const std::string priceCode = core::textOrEmpty(plan["priceCode"]);
    const std::int64_t wholeStay = rooms * total;
    const std::int64_t firstNights = rooms * firstNight;
    const std::string prefix = "the form for " + std::to_string(rooms) + " rooms of a plan at " +
                               std::to_string(total) + " (first night " + std::to_string(firstNight) + ") ";

    // The room row, once the plan's room rule asks for a guarantee.
    if (roomRow.find("担保") != std::string::npos) {
        const std::int64_t expected = moneyRule == "2" ? wholeStay : firstNights;
        if (guaranteedAmount(roomRow, priceCode) != expected)
            return prefix + "shows \"" + roomRow + "\" (" + std::to_string(expected) + " expected)";
    }
    if (option.isNull())
        return std::nullopt;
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

std::optional<std::string> PriceInvariant::checkGuaranteeForm() {
    const std::optional<FormShown> origin = guaranteeFormsOrigin(guaranteeForm(kit::visibleScreen()));
    if (!origin || !origin->guarantee || !origin->amount)
        return std::nullopt;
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

std::optional<std::string> PriceInvariant::checkBooking(const std::string& printed) const {
    if (!m_sending)
        return std::nullopt;
    const FormShown& form = *m_sending;
    // (Read by hand: a request line may hold long typed texts, which the library's matcher takes a
    // stack frame per character for.)
    static const std::string booking = std::string("request: POST ") + WirePaths::kBooking + " ";
    std::istringstream lines(printed);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(booking, 0) != 0)
            continue;
        const std::string fields = line.substr(booking.size());
        const std::pair<const char*, std::string> sent[] = {
            {"pid", form.planid},
            {"tm1", form.startTime},
            {"tm2", form.endTime},
            {"roomNum", form.rooms > 0 ? std::to_string(form.rooms) : std::string()},
        };
        for (const auto& [name, shown] : sent) {
            if (shown.empty())
                continue;
            const std::string value = fieldOf(fields, name);
            if (value != shown)
                return std::string("the booking sent ") + name + "=" + value + " and the form had " + shown;
        }
        // The fields a text may hold blanks in are read from the service's log of the booking.
        const std::vector<booking::LoggedRequest> logged =
            m_requests ? m_requests(WirePaths::kBooking) : std::vector<booking::LoggedRequest>();
        if (logged.empty())
            continue;
        const booking::LoggedRequest& last = logged.back();
        const std::pair<const char*, std::optional<std::string>> typed[] = {
            {"hid", form.hotel},     {"rid", form.room},         {"guestname", form.guest},
            {"mobile", form.mobile}, {"latetime", form.arrival},
        };
        for (const auto& [name, shown] : typed) {
            if (shown && last.param(name) != *shown)
                return std::string("the booking sent ") + name + "=" + last.param(name) +
                       " and the form showed \"" + *shown + "\"";
        }
        // The card: the saved one's last four as typed; a new one's number, whose last four the
        // stand-in's log keeps.
        if (m_cardSending && !m_cardSending->digits.empty()) {
            const std::string& digits = m_cardSending->digits;
            const bool newCard = m_cardSending->newCard;
            const std::string sent = last.param(newCard ? "pucardno" : "last_four");
            const std::string tail = digits.size() > 4 ? digits.substr(digits.size() - 4) : digits;
            const std::string sentTail = sent.size() > 4 ? sent.substr(sent.size() - 4) : sent;
            if (last.has(newCard ? "pucardno" : "last_four") && (newCard ? sentTail != tail : sent != digits))
                return std::string("the booking sent ") +
                       (newCard ? "a card number ending " + sentTail : "last_four=" + sent) +
                       " and the form's " + (newCard ? "card number ends " + tail : "后四位 held " + digits);
        }
    }
    return std::nullopt;
}

std::optional<booking::LoggedRequest> PriceInvariant::bookedInThisWalk(const std::string& orderid) const {
    if (!m_requests || orderid.empty())
        return std::nullopt;
    const std::vector<booking::LoggedRequest> bookings = m_requests(WirePaths::kBooking);
    for (auto it = bookings.rbegin(); it != bookings.rend(); ++it) {
        if (it->status == 200 && it->scriptMarks.empty() &&
            replyText(replyOf(*it)["result"], "order_id") == orderid)
            return *it;
    }
    return std::nullopt;
}

std::optional<std::string> PriceInvariant::checkResult() const {
    // The result screen after 提交订单: "订单ID:" and its number, "订单金额:" and the amount, and
    // the bonus as "¥N" where the reply grants one. A user reads the amount they will pay there: one
    // the service did not quote (the bonus added in, another booking's) is a wrong bill.
    // (Under a loading overlay its text stands between a caption and its value.)
    const auto screen = std::dynamic_pointer_cast<OrderViewController>(kit::visibleScreen());
    if (!screen || !screen->isViewLoaded() || !m_requests || !kit::loadingOverlays().empty())
        return std::nullopt;
    const std::vector<std::string> texts = ui::test::visibleTexts(*screen->view());
    const std::vector<std::string> captions = {"订单ID:", "订单金额:"};
    const std::optional<std::string> orderid = shownAfter(texts, "订单ID:", captions);
    const std::optional<std::string> amount = shownAfter(texts, "订单金额:", captions);
    if (!orderid || orderid->empty() || !amount)
        return std::nullopt;
    // The booking reply that named this order (the last one: a second booking's reply names its own).
    const std::vector<booking::LoggedRequest> bookings = m_requests(WirePaths::kBooking);
    for (auto it = bookings.rbegin(); it != bookings.rend(); ++it) {
        const core::Value result = replyOf(*it)["result"];
        if (it->status != 200 || replyText(result, "order_id") != *orderid)
            continue;
        // Read by the checks' own reader: a fault in the app's reading must show as another amount.
        // (An amount that does not read shows as none: the text after the caption is then the next one.)
        if (!showsQuoted(result["z_price"], *amount))
            return "the result screen shows the amount " + *amount + " for the order " + *orderid +
                   " and the booking reply quoted z_price " + replyText(result, "z_price");
        // A bonus is granted when it reads as a whole amount of at least 1. One too long to read as an
        // amount (more digits than any sum of money has) is left out, as every amount that does not
        // read is: neither shown nor missing.
        const std::string bonus = strictAmount::of(result["Jiangjin"]).value_or(std::string());
        const std::optional<std::int64_t> granted = strictAmount::wholeOf(result["Jiangjin"]);
        const bool bonusShown = std::any_of(texts.begin(), texts.end(),
                                            [](const std::string& text) { return text.rfind("¥", 0) == 0; });
        if (!bonus.empty() && granted.value_or(0) >= 1 &&
            std::none_of(texts.begin(), texts.end(), [&bonus](const std::string& text) {
                const std::string mark = "¥";
                return text.rfind(mark, 0) == 0 && strictAmount::ofText(text.substr(mark.size())) == bonus;
            }))
            return "the result screen does not show the bonus ¥" + bonus +
                   " the booking reply granted (Jiangjin)";
        if (!bonus.empty() && granted && *granted < 1 && bonusShown)
            return "the result screen shows a bonus the booking reply did not grant (Jiangjin " + bonus + ")";
        // The service's own reply repeats the booking: its stay and rooms are those sent.
        if (it->scriptMarks.empty()) {
            const std::pair<const char*, const char*> same[] = {
                {"tm1", "tm1"}, {"tm2", "tm2"}, {"rooms", "roomNum"}};
            for (const auto& [replied, sent] : same) {
                if (replyText(result, replied) != it->param(sent))
                    return std::string("the booking reply's ") + replied + " " + replyText(result, replied) +
                           " is not the booking's " + sent + " " + it->param(sent);
            }
        }
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::string> PriceInvariant::checkDetailState(ui::ViewController& screen) const {
    // The order on show, by the id its first row shows.
    const std::vector<std::string> texts = ui::test::visibleTexts(*screen.view());
    const std::string caption = "订单ID：";
    const auto idRow = std::find_if(texts.begin(), texts.end(), [&caption](const std::string& text) {
        return text.rfind(caption, 0) == 0;
    });
    if (idRow == texts.end() || idRow + 1 == texts.end())
        return std::nullopt;
    const std::string orderid = idRow->substr(caption.size());
    // The newest cancel this detail sent for it whose answer said yes and named the state it left
    // the order in, with no read of the order since: that is the state on show.
    std::optional<booking::LoggedRequest> told;
    std::string state;
    for (const booking::LoggedRequest& cancel : m_requests(WirePaths::kCancel)) {
        std::string named;
        if (cancel.sequence > m_detailCancelsFrom && cancel.param("orderid") == orderid &&
            !OutcomeInvariant::heldAtTheService(cancel) &&
            ListStateInvariant::orderStateOf(cancel, orderid, &named) == ListStateInvariant::Read::kTaken) {
            told = cancel;
            state = named;
        }
    }
    if (!told || told->sequence < m_detailRequest)
        return std::nullopt;
    for (const booking::LoggedRequest& read : m_requests(WirePaths::kOrderRead))
        if (read.sequence > told->sequence)
            return std::nullopt;
    if (*(idRow + 1) == state)
        return std::nullopt;
    return "the order detail of " + orderid + " shows the state " + *(idRow + 1) +
           " after the service cancelled it and its answer said " + state + " (request " +
           std::to_string(told->sequence) + ")";
}

std::optional<std::string> PriceInvariant::checkOrderDetail(const std::string& printed) {
    // The order detail the result screen opens asks the service for the order (getOrderinfoById)
    // and shows its reply: the amount a user pays, their stay, rooms, name, number and arrival time.
    static const std::string path = WirePaths::kOrderRead;
    const auto screen = std::dynamic_pointer_cast<OrderDetailsViewController>(kit::visibleScreen());
    if (!screen || !m_requests) {
        if (!screen)
            m_detailScreen.reset();
        return std::nullopt;
    }
    const bool readInStep = printed.find("request: GET " + path) != std::string::npos ||
                            printed.find("request: POST " + path) != std::string::npos;
    if (m_detailScreen.lock() != screen) {
        // A detail new on show: the order-detail request its step sent, if any (else it shows a
        // record the order list handed it).
        m_detailScreen = screen;
        m_detailRequest = 0;
        const std::vector<booking::LoggedRequest> cancels = m_requests(WirePaths::kCancel);
        m_detailCancelsFrom = cancels.empty() ? 0 : cancels.back().sequence;
    }
    // The detail's own read, and a read again (after a cancel whose outcome it was not told): the
    // record it shows is the newest one's.
    if (readInStep) {
        const std::vector<booking::LoggedRequest> asked = m_requests(path);
        if (!asked.empty())
            m_detailRequest = asked.back().sequence;
    }
    if (!screen->isViewLoaded() || !kit::loadingOverlays().empty())
        return std::nullopt;
    if (std::optional<std::string> broken = checkDetailState(*screen))
        return broken;
    if (m_detailRequest == 0)
        return std::nullopt;
    std::optional<booking::LoggedRequest> reply;
    for (const booking::LoggedRequest& request : m_requests(path))
        if (request.sequence == m_detailRequest)
            reply = request;
    if (!reply || reply->status != 200)
        return std::nullopt;
    const core::Value record = replyOf(*reply)["result"];
    if (!record.isDictionary())
        return std::nullopt;
    const std::string orderid = replyText(record, "orderid");
    // After the read, a cancel of the order the service said yes to, naming the state it left the
    // order in: the record on show is the read with that state.
    core::Value expected = record;
    for (const booking::LoggedRequest& cancel : m_requests(WirePaths::kCancel)) {
        std::string told;
        if (cancel.sequence > reply->sequence && cancel.param("orderid") == orderid &&
            !OutcomeInvariant::heldAtTheService(cancel) &&
            ListStateInvariant::orderStateOf(cancel, orderid, &told) == ListStateInvariant::Read::kTaken) {
            expected = record.mutableCopy();
            expected.set("orderstatus", core::Value(told));
        }
    }
    // The screen took the read unless it kept what it had (a refusal, an unreadable reply); a copy that
    // moved from the read by the state a cancel's answer named, whatever order that cancel named, is
    // the read on show, and what the screen shows of it is judged.
    bool tookTheRead = screen->detailDic() == record || screen->detailDic() == expected;
    for (const booking::LoggedRequest& cancel : m_requests(WirePaths::kCancel)) {
        std::string told;
        if (tookTheRead || cancel.sequence <= reply->sequence || OutcomeInvariant::heldAtTheService(cancel) ||
            ListStateInvariant::orderStateOf(cancel, cancel.param("orderid"), &told) !=
                ListStateInvariant::Read::kTaken)
            continue;
        core::Value moved = expected.mutableCopy();
        moved.set("orderstatus", core::Value(told));
        tookTheRead = screen->detailDic() == moved;
    }
    if (!tookTheRead)
        return std::nullopt;
    const std::vector<std::string> texts = ui::test::visibleTexts(*screen->view());
    const std::vector<std::string> captions = {"订单金额：", "预订日期：", "入住日期：", "离店日期：",
                                               "入住姓名：", "手机号码：", "到店时间：", "返："};
    const auto idRow = std::find(texts.begin(), texts.end(), "订单ID：" + orderid);
    if (orderid.empty() || idRow == texts.end())
        return std::nullopt; // its rows not built yet, or scrolled away
    std::vector<std::string> wrong;
    // The order's state beside its id: the read's, or the one a cancel since said yes with.
    if (const std::string state = replyText(expected, "orderstatus");
        !state.empty() && expected["orderstatus"].isString() &&
        (idRow + 1 == texts.end() || *(idRow + 1) != state))
        wrong.push_back("the state " + (idRow + 1 == texts.end() ? std::string("(none)") : *(idRow + 1)) +
                        " (the " + (expected == record ? "reply's" : "cancel's answer's") + " orderstatus " +
                        state + ")");
    // The cash back: shown as its amount when the reply gives a whole one of at least 1, else not at
    // all (an amount of more digits than any stay costs is left out: no reader need take it).
    if (const std::optional<std::string> back = strictAmount::of(record["fanxian"]);
        back && back->find('.') == std::string::npos && back->size() <= 9) {
        const std::optional<std::string> shown = shownAfter(texts, "返：", captions);
        const bool owed = *back != "0";
        if (owed ? (!shown || shown->rfind("￥", 0) != 0 ||
                    strictAmount::ofText(shown->substr(std::string("￥").size())) != back)
                 : shown.has_value())
            wrong.push_back("返 " + (shown ? *shown : std::string("(none)")) + " (the reply's fanxian " +
                            replyText(record, "fanxian") + ")");
    }
    if (const std::optional<std::string> amount = shownAfter(texts, "订单金额：", captions)) {
        const std::optional<std::string> quoted = strictAmount::of(record["z_price"]);
        // An amount the reply gave no readable number for is left out (nothing, or "--").
        const std::string mark = "￥";
        const bool shownAsAmount = amount->rfind(mark, 0) == 0 && *amount != "￥--";
        if (!quoted ? shownAsAmount
                    : !shownAsAmount || strictAmount::ofText(amount->substr(mark.size())) != quoted)
            wrong.push_back("the amount " + *amount + " (the reply's z_price " +
                            replyText(record, "z_price") + ")");
    }
    const std::pair<const char*, const char*> pairs[] = {{"入住日期：", "rzTm1"},
                                                         {"离店日期：", "rzTm2"},
                                                         {"入住姓名：", "rzname"},
                                                         {"手机号码：", "rzmobile"},
                                                         {"到店时间：", "arrivelatetime"}};
    for (const auto& [caption, key] : pairs) {
        // (An empty value's label shows no text: only a value the reply gave is looked for.)
        const std::optional<std::string> shown = shownAfter(texts, caption, captions);
        if (shown && !replyText(record, key).empty() && *shown != replyText(record, key))
            wrong.push_back(std::string(caption) + *shown + " (the reply's " + key + " " +
                            replyText(record, key) + ")");
    }
    const std::string rooms = replyText(record, "rooms");
    if (!rooms.empty() && readableAmount::ofText(rooms) == rooms &&
        std::none_of(texts.begin(), texts.end(), [&](const std::string& text) {
            return text.size() >= rooms.size() + 5 &&
                   text.compare(text.size() - rooms.size() - 5, std::string::npos, "  " + rooms + "间") == 0;
        }))
        wrong.push_back("no row reads " + rooms + " rooms (the reply's rooms)");
    if (!wrong.empty())
        return "the order detail of " + orderid + " shows " + wrong.front() + ", not what the service sent";
    // An order booked in this walk, both replies the service's own: the order is the booking sent.
    if (const std::optional<booking::LoggedRequest> booked = bookedInThisWalk(orderid);
        booked && reply->scriptMarks.empty()) {
        const std::pair<const char*, const char*> same[] = {
            {"rzTm1", "tm1"},        {"rzTm2", "tm2"},       {"rooms", "roomNum"},
            {"rzname", "guestname"}, {"rzmobile", "mobile"}, {"arrivelatetime", "latetime"}};
        for (const auto& [replied, sent] : same) {
            if (replyText(record, replied) != booked->param(sent))
                return std::string("the order detail reply's ") + replied + " " + replyText(record, replied) +
                       " is not the booking's " + sent + " " + booked->param(sent) + " (order " + orderid +
                       ")";
        }
    }
    return std::nullopt;
}

} // namespace lirvo::explorer
