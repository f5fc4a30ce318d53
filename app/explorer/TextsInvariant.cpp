#include "explorer/TextsInvariant.h"
#include "explorer/PriceInvariant.h"
#include "explorer/ScreenTextScan.h"

#include "hotel/DetailViewCell.h"
#include "launcher/KitDriver.h"
#include "shell/MyPriceView.h"
#include "ui/Window.h"
#include "uitest/Reach.h"
#include "uitest/ViewTree.h"

#include <algorithm>
#include <array>

namespace lirvo::explorer {

namespace kit = launcher::kit;

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Why a text's currency mark shows no amount: "" when every mark in it is
// followed by a number (its sign is the number check's), or "--" (an amount the
// app left out), or follows one ("808 ￥", or the mark alone beside the number's own text).
std::string badAmount(const std::string& text, bool amountShown) {
    for (const char* mark : {"￥", "¥"}) {
        const std::string sign(mark);
        for (std::size_t at = text.find(sign); at != std::string::npos; at = text.find(sign, at + 1)) {
            std::size_t next = at + sign.size();
            while (next < text.size() && text[next] == ' ')
                ++next;
            if (next < text.size() && (isDigit(text[next]) || text[next] == '-'))
                continue;
            std::size_t back = at;
            while (back > 0 && text[back - 1] == ' ')
                --back;
            const bool follows = back > 0 ? isDigit(text[back - 1]) : amountShown;
            if (next >= text.size() && follows)
                continue;
            return "a currency mark with no amount";
        }
    }
    return {};
}

} // namespace

std::optional<BrokenInvariant> TextsInvariant::afterStep(const PriceInvariant& price) const {
    // A web page shows what its server sends, whatever it is.
    std::vector<std::string> texts;
    if (kit::webPageLines().empty())
        texts = kit::visibleTexts();
    for (const auto& alert : kit::alerts()) {
        texts.push_back(alert.title);
        texts.push_back(alert.message);
    }
    // A mark alone may stand beside the amount's own text, wherever reading order puts it.
    const bool amountShown = std::any_of(
        texts.begin(), texts.end(), [](const std::string& text) { return ScreenTextScan::isAmount(text); });
    if (std::optional<BrokenInvariant> broken = checkNumbers(texts, price))
        return broken;
    for (const std::string& text : texts) {
        if (const std::string why = badAmount(text, amountShown); !why.empty())
            return BrokenInvariant{"text", why + ": \"" + text + "\""};
    }
    for (const std::string& text : texts) {
        if (text.find("(null)") != std::string::npos || ScreenTextScan::readsNil(text))
            return BrokenInvariant{"text", "the screen reads \"" + text + "\""};
        if (ScreenTextScan::looksLikeJson(text))
            return BrokenInvariant{"text", "the screen shows a raw JSON text: \"" + text + "\""};
    }
    return std::nullopt;
}

std::optional<BrokenInvariant> TextsInvariant::checkNumbers(const std::vector<std::string>& texts,
                                                            const PriceInvariant& price) const {
    // A count or an amount below nothing: "-24个点评", "订单金额: -808", "费用约-20元", "-1" rooms
    // left. A user reads a price they cannot pay or a count that cannot be; the app shows such a
    // reply's number as left out ("" or "--"). Ranges and numbers with a dash inside ("￥150-300",
    // "0000-35827866", "5-11层") are no signs (ScreenTextScan::signAt keeps that rule).
    // The plan's currency code is a mark on the forms that book it; elsewhere a code of digits (a
    // rewritten reply's) would be found in any date or number.
    std::vector<std::string> codes;
    if (const std::string code = price.currencyCode(); !code.empty() && PriceInvariant::bookingFormOnShow())
        codes.push_back(code);
    const auto bareMark = [&codes](const std::string& text) {
        return text == "￥" || text == "¥" || std::find(codes.begin(), codes.end(), text) != codes.end();
    };
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string& text = texts[i];
        if (ScreenTextScan::countsBelowNothing(text))
            return BrokenInvariant{"text", "the screen counts less than nothing: \"" + text + "\""};
        if (const std::string number = ScreenTextScan::negativeCountOrAmount(text, codes); !number.empty())
            return BrokenInvariant{"text",
                                   "a count or amount below nothing (" + number + "): \"" + text + "\""};
        // The amount beside its label or its bare mark, a text of its own in reading order.
        const bool afterLabel = i > 0 && ScreenTextScan::endsWithAmountLabel(texts[i - 1]);
        const bool besideMark =
            (i > 0 && bareMark(texts[i - 1])) || (i + 1 < texts.size() && bareMark(texts[i + 1]));
        if ((afterLabel || besideMark) && ScreenTextScan::signAt(text, text.find_first_not_of(' ')))
            return BrokenInvariant{"text", "a negative amount beside its " +
                                               std::string(afterLabel ? "label" : "currency mark") + ": \"" +
                                               text + "\""};
    }
    // The detail's plan rows: the rooms left, and the price beside its mark or code (drawn apart).
    if (std::shared_ptr<ui::Window> window = kit::keyWindow(); window && kit::webPageLines().empty()) {
        for (const auto& cell : ui::test::findViews<DetailViewCell>(*window)) {
            if (ui::test::visibleRectOnScreen(*cell).isEmpty())
                continue;
            for (const std::string& shown :
                 std::array<std::string, 2>{cell->surplusLabel().text(), cell->priceLabel().text()}) {
                if (ScreenTextScan::signAt(shown, 0))
                    return BrokenInvariant{"text",
                                           "a plan row shows a number below nothing: \"" + shown + "\""};
            }
        }
    }
    return std::nullopt;
}

} // namespace lirvo::explorer
