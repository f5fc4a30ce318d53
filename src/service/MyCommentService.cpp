/*
 * Fetches and submits the user's hotel comments and stores what the replies bring. Each operation
 * sets the state first, then builds its request and sends it; when the reply arrives, parseJSON
 * picks the parser from that state, so the state must still be the one of the call being answered.
 * The list call and the single-order call share one comment array, and each reply to either
 * replaces its contents. A submission leaves that array alone and keeps its own result and refusal
 * text.
 */
#include "service/MyCommentService.h"

#include "core/ValueText.h"
#include "foundation/json/Json.h"
#include "service/ReplyFields.h"

namespace lirvo {

namespace {

using core::Value;

const char* const kComeFrom = "iphone";

} // namespace

MyCommentService::MyCommentService()
    : ServiceBase(kMyCommentServiceHandle) {}

// ===================================================================
// Operations
// ===================================================================

void MyCommentService::getMyCommentList(const Value& dic) {
    setMyCommentServiceState(kCommentList);
    InitCommonParamsWithURL(m_constants.myCommentListAPI());
    addParam("userid", dic["userid"], true);
    addParam("page", dic["page"], true);
    addParam("pagesize", dic["pagesize"], true);
    addParam("status", dic["status"], true);
    addParam("key", dic["key"], true);
    // The code is computed over the user id alone, so page, page size and status can change
    // without affecting it.
    addParam("code", requestCode({dic["userid"]}));
    addParam("os", Constants::kDefaultOs);
    sendGet();
}

void MyCommentService::submitMyComment(const Value& dic, std::weak_ptr<ChangeOutcomeDelegate> outcomes) {
    setMyCommentServiceState(kSubmitComment);
    PostInitCommonParamsWithURL(m_constants.myCommentFormAPI());
    markChangesServiceState(std::move(outcomes));
    postaddParam("userid", dic["userid"]);
    postaddParam("key", dic["key"]);
    postaddParam("code", requestCode({dic["userid"]}));
    postaddParam("orderid", dic["orderid"]);
    postaddParam("tm1", dic["tm1"]);
    postaddParam("tm2", dic["tm2"]);
    postaddParam("haoping", dic["haoping"]);
    postaddParam("os", Constants::kDefaultOs);
    postaddParam("comefrom", kComeFrom);
    postaddParam("price", dic["price"]);
    postaddParam("facilities", dic["facilities"]);
    postaddParam("location", dic["location"]);
    postaddParam("health", dic["health"]);
    postaddParam("content", dic["content"]);
    sendPost();
}

void MyCommentService::getMyCommentByOrderId(const Value& dic) {
    setMyCommentServiceState(kCommentOfOrder);
    InitCommonParamsWithURL(m_constants.myCommentByOrderIdAPI());
    addParam("userid", dic["userid"], true);
    addParam("key", dic["key"], true);
    addParam("code", requestCode({dic["userid"]}));
    addParam("orderid", dic["orderid"], true);
    addParam("os", Constants::kDefaultOs);
    sendGet();
}

// ===================================================================
// Replies
// ===================================================================

void MyCommentService::parseJSON(const std::string& text) {
    Value reply = json::JSONValue(text);
    switch (myCommentServiceState()) {
    case kCommentList:
        parseComment(reply);
        break;
    case kSubmitComment:
        parseCommentForm(reply);
        break;
    case kCommentOfOrder:
        parseCommentByOrderId(reply);
        break;
    // The state setter accepts any number; a value outside the three calls leaves every stored
    // result as it was.
    default:
        break;
    }
}

void MyCommentService::parseComment(const Value& reply) {
    // Emptied before the verdict, so a refused reply leaves no comments behind. Pages are not
    // accumulated either: the reply for page 2 replaces the entries of page 1.
    m_myCommentArray.clear();
    const Value& result = reply["result"];
    // A missing "lists" counts as an answer with no comments, while a "lists" of another type,
    // such as a string, makes the whole reply unanswered.
    judgeRead(reply, ReplyFields::isSuccess(reply) && result.isDictionary() &&
                         (result["lists"].isNull() || result["lists"].isArray()));
    if (!readVerdict().isAnswered())
        return;
    // Assigned even when "pages" is absent, so a successful reply without it resets the total to
    // nothing. A refused reply returns above and keeps the old total.
    m_totalPage = ReplyFields::optionalText(result["pages"]);
    for (const Value& entry : result["lists"].itemsView()) {
        // An entry that is not an object carries no comment.
        if (entry.isDictionary())
            m_myCommentArray.push_back(MyCommentItem::fromListEntry(entry));
    }
}

void MyCommentService::parseCommentForm(const Value& reply) {
    m_myCommentFormRefusal.clear();
    // A refusal leaves the result of the last successful submission in place. A reply that is not
    // an object has no "msg" to read, so the refusal text stays empty.
    if (!ReplyFields::isSuccess(reply) || !reply.isDictionary()) {
        if (reply.isDictionary())
            m_myCommentFormRefusal = core::textOrEmpty(reply["msg"]);
        return;
    }
    // Clearing first drops keys that only an earlier reply had: after {"isok":1,"msg":"a"}, a
    // reply of {"isok":1} leaves "isok" alone.
    m_myCommentFormResult.clear();
    for (const auto& [key, value] : reply.entries())
        m_myCommentFormResult.setEntry(key, value);
}

void MyCommentService::parseCommentByOrderId(const Value& reply) {
    // Drops the entries of a list page too; afterwards the array holds one comment or none, while
    // the page total still belongs to the last list.
    m_myCommentArray.clear();
    const Value& result = reply["result"];
    judgeRead(reply, ReplyFields::isSuccess(reply) && result.isDictionary());
    if (readVerdict().isAnswered())
        m_myCommentArray.push_back(MyCommentItem::fromOrderComment(result));
}

} // namespace lirvo
