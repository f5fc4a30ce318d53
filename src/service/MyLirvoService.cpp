/*
 * Sends the user-centre calls as GET addresses or POST forms and turns each reply into the result
 * field of its own call. An operation records its call state first, then adds its parameters and
 * sends. When the reply text arrives, parseJSON reads that state back, filters the lists and
 * stores either the answer or null. The read calls also pass a judgement to the base class, while
 * refusals of the other calls raise an alert through failed(). Because the state is a single
 * value, the operation started last decides how a reply is read.
 */
#include "service/MyLirvoService.h"

#include "core/Text.h"
#include "foundation/json/Json.h"
#include "service/ReplyFields.h"
#include "ui/AlertView.h"

namespace lirvo {

using core::Value;

MyLirvoService::MyLirvoService()
    : ServiceBase(kMyLirvoServiceHandle) {}

// Runs before any parameter is added: it records the state that parseJSON later picks its branch
// by, then starts the address that addParam and sendGet work on. A GET operation pairs it with
// those two, a POST operation pairs startPost with postaddParam and sendPost.
void MyLirvoService::startGet(unsigned state, const std::string& path) {
    setCallState(static_cast<int>(state));
    InitCommonParamsWithURLNew(path);
}

void MyLirvoService::startPost(unsigned state, const std::string& path) {
    setCallState(static_cast<int>(state));
    PostInitCommonParamsWithURL(path);
}

// ===================================================================
// Operations
// ===================================================================

void MyLirvoService::userLogin(const Value& dic) {
    startPost(kUserLogin, m_constants.userLogin());
    postaddParam("mobile", dic["mobile"]);
    postaddParam("password", dic["password"]);
    // The code is made from the same dictionary entries that go out as fields, so a change to how
    // either is sent has to be made in both places.
    postaddParam("code", requestCode({dic["mobile"], dic["password"]}));
    postaddParam("os", Constants::kDefaultOs);
    sendPost();
}

void MyLirvoService::userRegister(const Value& dic, std::weak_ptr<ChangeOutcomeDelegate> outcomes) {
    startPost(kUserRegister, m_constants.userRegister());
    // In each operation that takes outcomes, this call stands between the start of the request and
    // its send, so the call is already marked as a change when it leaves.
    markChangesServiceState(std::move(outcomes));
    postaddParam("mobile", dic["mobile"]);
    postaddParam("password", dic["password"]);
    postaddParam("repassword", dic["repassword"]);
    postaddParam("code", requestCode({dic["mobile"], dic["password"]}));
    postaddParam("os", Constants::kDefaultOs);
    sendPost();
}

void MyLirvoService::sendResetPasswordCode(const Value& dic, std::weak_ptr<ChangeOutcomeDelegate> outcomes) {
    startGet(kSendResetPasswordCode, m_constants.sendResetPasswordCode());
    // Asking for a code goes out as a GET but is still marked as a change, so the mark follows
    // what the call does and not its HTTP method.
    markChangesServiceState(std::move(outcomes));
    addParam("mobile", dic["mobile"]);
    addParam("os", Constants::kDefaultOs);
    addParam("code", requestCode({dic["mobile"]}));
    sendGet();
}

void MyLirvoService::userResetPassword(const Value& dic, std::weak_ptr<ChangeOutcomeDelegate> outcomes) {
    startPost(kUserResetPassword, m_constants.userResetPassword());
    markChangesServiceState(std::move(outcomes));
    postaddParam("mobile", dic["mobile"]);
    postaddParam("password", dic["password"]);
    postaddParam("repassword", dic["repassword"]);
    // Three values feed this code, with verifyCode last; repassword is sent as a field but takes
    // no part in it.
    postaddParam("code", requestCode({dic["mobile"], dic["password"], dic["verifyCode"]}));
    postaddParam("verifyCode", dic["verifyCode"]);
    postaddParam("os", Constants::kDefaultOs);
    sendPost();
}

// Whether every entry of a guest list is a guest whose id reads as the id a change sends back:
// text or a whole number. Another entry (no id, an id of another type) may be any guest.
bool MyLirvoService::guestsNamedById(const Value& list) {
    // With no list there is no entry that could hide a guest, so the answer is true. Whether a
    // missing list is acceptable is settled separately in parseJSON.
    if (!list.isArray())
        return true;
    for (const Value& entry : list.itemsView()) {
        const Value& id = entry["id"];
        // One unnamed entry decides for the whole list: ids "17" and 17 both pass, but a third
        // entry with "" or no id makes the answer false.
        if (!(id.isString() && !id.stringValue().empty()) && !id.isInteger())
            return false;
    }
    return true;
}

void MyLirvoService::userGetCommonGuest(const Value& dic) {
    startGet(kUserGetCommonGuest, m_constants.userGetCommonGuest());
    addParam("userid", dic["userid"]);
    addParam("key", dic["key"]);
    addParam("os", Constants::kDefaultOs);
    // Only the userid goes into the code of the guest calls; the login key travels as a field of
    // its own.
    addParam("code", requestCode({dic["userid"]}));
    sendGet();
}

void MyLirvoService::userAddCommonGuest(const Value& dic, std::weak_ptr<ChangeOutcomeDelegate> outcomes) {
    startPost(kUserAddCommonGuest, m_constants.userAddCommonGuest());
    markChangesServiceState(std::move(outcomes));
    postaddParam("userid", dic["userid"]);
    postaddParam("key", dic["key"]);
    postaddParam("name", dic["name"]);
    postaddParam("os", Constants::kDefaultOs);
    postaddParam("code", requestCode({dic["userid"]}));
    postaddParam("mobile", dic["mobile"]);
    sendPost();
}

void MyLirvoService::userDelCommonGuest(const Value& dic, std::weak_ptr<ChangeOutcomeDelegate> outcomes) {
    startPost(kUserDelCommonGuest, m_constants.userDelCommonGuest());
    markChangesServiceState(std::move(outcomes));
    postaddParam("userid", dic["userid"]);
    postaddParam("key", dic["key"]);
    postaddParam("gid", dic["gid"]);
    postaddParam("os", Constants::kDefaultOs);
    postaddParam("code", requestCode({dic["userid"]}));
    sendPost();
}

void MyLirvoService::userModifyCommonGuest(const Value& dic, std::weak_ptr<ChangeOutcomeDelegate> outcomes) {
    startPost(kUserModifyCommonGuest, m_constants.userModifyCommonGuest());
    markChangesServiceState(std::move(outcomes));
    postaddParam("userid", dic["userid"]);
    postaddParam("key", dic["key"]);
    postaddParam("gid", dic["gid"]);
    postaddParam("newname", dic["newname"]);
    postaddParam("os", Constants::kDefaultOs);
    postaddParam("code", requestCode({dic["userid"]}));
    postaddParam("mobile", dic["mobile"]);
    sendPost();
}

void MyLirvoService::myPermanenHotels(const Value& dic) {
    startGet(kMyPermanenHotels, m_constants.myPermanenHotels());
    addParam("userid", dic["userid"]);
    // The one parameter here with a fallback: a caller may leave out agent_id, while the other
    // entries are taken from the dictionary as they are.
    addParam("agent_id", ReplyFields::valueOr(dic, "agent_id", Value(Constants::kAgentId)));
    addParam("page", dic["page"]);
    addParam("key", dic["key"]);
    addParam("os", Constants::kDefaultOs);
    addParam("code", requestCode({dic["userid"]}));
    addParam("pagesize", dic["pagesize"]);
    sendGet();
}

void MyLirvoService::userOrderList(const Value& dic) {
    startGet(kUserOrderList, m_constants.userOrderList());
    addParam("userid", dic["userid"]);
    addParam("key", dic["key"]);
    addParam("os", Constants::kDefaultOs);
    addParam("code", requestCode({dic["userid"]}));
    addParam("status", dic["status"]);
    addParam("pagesize", dic["pagesize"]);
    addParam("page", dic["page"]);
    sendGet();
}

void MyLirvoService::getOrderinfoById(const Value& dic) {
    startGet(kGetOrderinfoById, m_constants.getOrderinfoById());
    addParam("os", Constants::kDefaultOs);
    addParam("code", requestCode({dic["orderid"]}));
    addParam("orderid", dic["orderid"]);
    sendGet();
}

void MyLirvoService::CancelOrder(const Value& dic, std::weak_ptr<ChangeOutcomeDelegate> outcomes) {
    startGet(kCancelOrder, m_constants.CancelOrder());
    markChangesServiceState(std::move(outcomes));
    addParam("orderid", dic["orderid"]);
    // The cancel key is computed from the order id's text form, so an id held as a number and one
    // held as text are both turned to text first.
    addParam("key", Constants::cancelKey(ReplyFields::text(dic["orderid"])));
    sendGet();
}

void MyLirvoService::userUpableHotelList(const Value& dic) {
    startGet(kUserUpableHotelList, m_constants.userUpableHotelList());
    addParam("userid", dic["userid"]);
    addParam("page", dic["page"]);
    addParam("pagesize", dic["pagesize"]);
    addParam("key", dic["key"]);
    addParam("os", Constants::kDefaultOs);
    addParam("code", requestCode({dic["userid"]}));
    sendGet();
}

// ===================================================================
// Replies
// ===================================================================

bool MyLirvoService::failed(const Value& reply, bool alert) {
    // Decides by the reply alone and stores nothing: the callers in parseJSON put null in their
    // result field when this answers true. With alert false the refusal stays silent and is left
    // to the screen.
    if (!ReplyFields::isFailure(reply))
        return false;
    if (alert) {
        // Noted only on the path that shows the alert, so a silent refusal is not recorded as one
        // the user has seen.
        noteRefusalShown();
        // An alert with nothing to say says what the screen would.
        std::string message = ReplyFields::text(reply["msg"]);
        // The trimmed copy serves the test alone: a msg of three blanks is replaced, while " Sold
        // out " is shown with its blanks intact.
        if (core::text::trimWhitespaceAndNewlines(message).empty())
            message = m_failureMessage;
        ui::AlertView::create(kFailureAlertTitle, message, {}, std::string(kAlertButtonTitle))->show();
    }
    return true;
}

// A missing list still counts as a page, so a reply that leaves out an empty list is accepted; a
// list key holding text or an object is not.
bool MyLirvoService::isPage(const Value& result, std::string_view listKey) {
    return result.isDictionary() && (result[listKey].isNull() || result[listKey].isArray());
}

Value MyLirvoService::pageOrNothing(const Value& result, const Value& value) {
    // Page 2 of 2 passes here. Page 3 of 2 with a total of 25 goes on to the next test and becomes
    // null, while page 1 of 0 with a total of 0 is returned as it came.
    if (result["curpage"].integerValue() <= result["pages"].integerValue())
        return value;
    // Past the last page: nothing more to show, unless the list is empty,
    // which arrives as a value so the screen can say so.
    if (result["total"].integerValue() != 0)
        return {};
    return value;
}

void MyLirvoService::parseJSON(const std::string& text) {
    Value reply = json::JSONValue(text);
    // Every reply of this service is an object; anything else is no reply.
    if (!reply.isDictionary())
        reply = Value();
    // Set anew on each reply, so an unreadable one does not mark the next. The guest branch below
    // may still raise it for a reply that was an object.
    m_replyUnreadable = reply.isNull();
    Value result = reply["result"];
    // The lists the screens show keep only their entries that are objects,
    // and of guests, hotels and orders only those naming their id.
    switch (myLirvoServiceState()) {
    case kUserGetCommonGuest:
        // Has to run before the filter on the next line, which removes the very entries this looks
        // for. Of three guests with one lacking an id, the list keeps two and the flag is false.
        m_guestsReadWhole = guestsNamedById(result);
        result = ReplyFields::objectsOnly(result, "id");
        break;
    case kMyPermanenHotels:
        ReplyFields::keepObjectsOnly(result, "hotels", "id");
        break;
    case kUserUpableHotelList:
        ReplyFields::keepObjectsOnly(result, "hotels");
        break;
    case kUserOrderList:
        ReplyFields::keepObjectsOnly(result, "orders", "orderid");
        break;
    default:
        break;
    }

    switch (myLirvoServiceState()) {
    case kUserLogin:
        // Failure overwrites the field with null, so a result from an earlier success on the same
        // instance does not outlive it. An unreadable reply is already null here and leaves null
        // too.
        m_loginDictionary = failed(reply, true) ? Value() : reply;
        break;
    case kUserRegister:
        m_registernDictionary = failed(reply, true) ? Value() : reply;
        break;
    case kSendResetPasswordCode:
        m_sendResetPasswordCode = failed(reply, true) ? Value() : reply;
        break;
    case kUserResetPassword:
        m_userResetPassword = failed(reply, true) ? Value() : reply;
        break;
    case kUserGetCommonGuest:
        // A "result" that is there but is not a list is no answer the
        // screens could show (none at all stays "no list").
        if (failed(reply, false)) {
            m_userGetCommonGuestArray = Value();
        } else if (!result.isNull() && !result.isArray()) {
            // Raised before judgeRead below, which reads the flag, so this reply is not passed on
            // as an answer.
            m_replyUnreadable = true;
            m_userGetCommonGuestArray = Value();
        } else {
            m_userGetCommonGuestArray = result;
        }
        // An empty list is an answer, namely that there are no guests. A reply without any list
        // stores null without raising the flag, yet is not judged an answer.
        judgeRead(reply, !m_replyUnreadable && !ReplyFields::isFailure(reply) && result.isArray());
        break;
    case kUserAddCommonGuest:
        m_userAddCommonGuest = failed(reply, true) ? Value() : reply;
        break;
    case kUserDelCommonGuest:
        m_userDelCommonGuest = failed(reply, true) ? Value() : reply;
        break;
    case kUserModifyCommonGuest:
        m_userModifyCommonGuest = failed(reply, true) ? Value() : reply;
        break;
    case kMyPermanenHotels:
        // Only the hotels are kept; the page counts are used for the past-the-end test and then
        // dropped.
        m_myPermanenHotelsArray = failed(reply, false) ? Value() : pageOrNothing(result, result["hotels"]);
        // Judges the result and not the stored field: a page past the end leaves the field null
        // but is still a proper answer.
        judgeRead(reply, !m_replyUnreadable && !ReplyFields::isFailure(reply) && isPage(result, "hotels"));
        break;
    case kUserOrderList:
        // The result is passed twice, as the source of the counts and as the value to keep,
        // because readers of the order list get the counts along with the orders.
        m_userOrderList = failed(reply, false) ? Value() : pageOrNothing(result, result);
        judgeRead(reply, !m_replyUnreadable && !ReplyFields::isFailure(reply) && isPage(result, "orders"));
        break;
    case kGetOrderinfoById:
        m_getOrderinfoById = failed(reply, false) ? Value() : result;
        // The object test feeds the judgement only; the field above takes the result in whatever
        // form it came.
        judgeRead(reply, !m_replyUnreadable && !ReplyFields::isFailure(reply) && result.isDictionary());
        break;
    case kCancelOrder:
        m_CancelOrder = failed(reply, true) ? Value() : reply;
        break;
    case kUserUpableHotelList:
        // Unlike the other reads, this one shows the alert itself when the service refuses.
        m_userUpableHotelList = failed(reply, true) ? Value() : reply;
        judgeRead(reply, !m_replyUnreadable && !ReplyFields::isFailure(reply) && isPage(result, "hotels"));
        break;
    default:
        break;
    }
}

} // namespace lirvo
