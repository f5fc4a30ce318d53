// A screen's outcome table missing a text its rows need does not compile: a row that reads the
// change again needs the text that says the read found it not made, a row that asks first needs
// its question. Compiled by Shell.AnOutcomeTableNeedsItsNotThereText as it stands (it compiles)
// and with LIRVO_NO_NOT_THERE (it must not), and by Shell.AnOutcomeTableNeedsItsQuestion with
// LIRVO_NO_QUESTION (it must not).
#include "shell/ChangeOutcomeTable.h"

namespace {

constexpr lirvo::ChangeOutcomeTable kDeleteOutcomes{{
    .path = "/v20/userDelCommonGuest.php",
    .done = {.text = "删除成功", .replyFirst = true, .then = lirvo::OutcomeStep::kShowsChange},
    .refused = {.text = "删除失败，请稍后重试", .replyFirst = true, .then = lirvo::OutcomeStep::kReadsAgain},
    .notSent = {.then = lirvo::OutcomeStep::kStays},
    .unknown = {.text = "入住人可能已删除，列表刷新失败，请稍后重试",
                .then = lirvo::OutcomeStep::kReadsAgain},
#ifndef LIRVO_NO_NOT_THERE
    .notThere = "入住人未能删除，请重试",
#endif
    .askAgain = "常用入住人可能已删除，是否再次删除？",
    .againButton = "再次删除",
}};

constexpr lirvo::ChangeOutcomeTable kBookingOutcomes{{
    .path = "/v20/postBook.php",
    .done = {.then = lirvo::OutcomeStep::kShowsResult},
    .refused = {.text = "预订失败", .replyFirst = true, .then = lirvo::OutcomeStep::kShowsResult},
    .notSent = {.then = lirvo::OutcomeStep::kStays},
    .unknown = {.text = "订单可能已提交，请在我的订单中查看或留意确认短信",
                .then = lirvo::OutcomeStep::kAsksFirst},
#ifndef LIRVO_NO_QUESTION
    .askAgain = "订单可能已提交，是否再次预订？",
#endif
    .againButton = "再次预订",
}};

} // namespace

const char* deletePath() {
    return kDeleteOutcomes.path;
}

const char* bookingPath() {
    return kBookingOutcomes.path;
}
