// A screen's outcome table missing a text its rows need does not compile: a row that reads the
// change again needs the text that says the read found it not made, a row that asks first needs
// its question. Nor does one that closes its screen on an outcome other than done (what was typed
// would go). Compiled by Shell.AnOutcomeTableNeedsItsNotThereText as it stands (it compiles)
// and with LIRVO_NO_NOT_THERE (it must not), by Shell.AnOutcomeTableNeedsItsQuestion with
// LIRVO_NO_QUESTION (it must not), and by Shell.AnOutcomeTableClosesOnlyOnDone with
// LIRVO_UNKNOWN_CLOSES (it must not).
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

constexpr lirvo::ChangeOutcomeTable kFeedbackOutcomes{{
    .path = "/v20/feedBack.php",
    .done = {.text = "感谢您的反馈", .replyFirst = true, .then = lirvo::OutcomeStep::kCloses},
    .refused = {.text = "提交失败，请稍后重试", .replyFirst = true, .then = lirvo::OutcomeStep::kStays},
    .notSent = {.text = "提交失败，请稍后重试", .then = lirvo::OutcomeStep::kStays},
#ifdef LIRVO_UNKNOWN_CLOSES
    .unknown = {.text = "反馈可能已提交，感谢您的反馈", .then = lirvo::OutcomeStep::kCloses},
#else
    .unknown = {.text = "反馈可能已提交，感谢您的反馈", .then = lirvo::OutcomeStep::kAsksFirst},
#endif
    .askAgain = "反馈可能已提交，是否再次提交？",
    .againButton = "再次提交",
}};

} // namespace

const char* feedbackPath() {
    return kFeedbackOutcomes.path;
}

const char* deletePath() {
    return kDeleteOutcomes.path;
}

const char* bookingPath() {
    return kBookingOutcomes.path;
}
