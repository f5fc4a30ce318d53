#include "MemberServiceTestSupport.h"

#include "foundation/json/Json.h"
#include "service/MyCommentService.h"

namespace lirvo::testing {
namespace {

using core::Value;

const std::string kListPath = "/v20/userCommentList.php";
const std::string kFormPath = "/v20/postUserComment.php";
const std::string kOrderPath = "/v20/getCommentByOrderid.php";

// The login in SetUp goes through a service of its own that writes to the same log, so
// log->back(), not the whole log, tells about the call under test.
class MyCommentServiceTest : public MemberServiceTest {
protected:
    // signIn() already sends a request and waits for its answer, so the base fixture has to be set
    // up before it.
    void SetUp() override {
        MemberServiceTest::SetUp();
        member = signIn();
        service = make<MyCommentService>();
    }

    // Works on a copy, so the extras of one call do not show up in the next one; an extra named
    // like a member entry replaces it.
    Value with(std::initializer_list<std::pair<std::string, Value>> extra) const {
        Value dic = member.mutableCopy();
        for (const auto& [name, value] : extra)
            dic.set(name, value);
        return dic;
    }

    // Holds only the userid and key of the login. A call given just this leaves page, page size
    // and status missing.
    Value member;
    std::shared_ptr<MyCommentService> service;
};

// Compares the raw query text, so the order of the parameters counts and not only their values.
// The code depends on the userid alone and is therefore the same for all four calls, whatever else
// they carry.
TEST_F(MyCommentServiceTest, EachCallIsSentWithItsParametersInOrder) {
    const std::string userid = member["userid"].description();
    const std::string code = Constants::requestCode({userid});

    ASSERT_TRUE(finish([&] {
        service->getMyCommentList(with({{"page", 1}, {"pagesize", "10"}, {"status", "off"}}));
    }));
    EXPECT_EQ(lastRequest(kListPath).rawQuery,
              "userid=" + userid + "&page=1&pagesize=10&status=off&key=***&code=" + code + "&os=ios");
    // The state at the end names the call that finished: 0 for the list, 1 for the submission, 2
    // for the lookup by order.
    EXPECT_EQ(log->back(), "finished 15 state 0");

    // The caller's values always carry their name: a missing one goes out as "(null)".
    ASSERT_TRUE(finish([&] { service->getMyCommentList(with({{"status", "on"}})); }));
    EXPECT_EQ(lastRequest(kListPath).rawQuery,
              "userid=" + userid + "&page=(null)&pagesize=(null)&status=on&key=***&code=" + code + "&os=ios");

    ASSERT_TRUE(finish([&] { service->getMyCommentByOrderId(with({{"orderid", "13030100001"}})); }));
    // Here key and code stand before the call's own orderid, while the list call puts them after
    // its page, size and status.
    EXPECT_EQ(lastRequest(kOrderPath).rawQuery,
              "userid=" + userid + "&key=***&code=" + code + "&orderid=13030100001&os=ios");
    EXPECT_EQ(log->back(), "finished 15 state 2");

    ASSERT_TRUE(finish([&] {
        service->submitMyComment(with({{"orderid", "13030100002"},
                                       {"tm1", "2013-02-04"},
                                       {"tm2", "2013-02-05"},
                                       {"haoping", "1"},
                                       {"price", "4"},
                                       {"facilities", "5"},
                                       {"location", "3"},
                                       {"health", "4"},
                                       {"content", "床很舒服 & 早餐丰富"}}),
                                 heardBy(*service));
    }));
    booking::LoggedRequest sent = lastRequest(kFormPath);
    EXPECT_EQ(sent.method, "POST");
    // In the form, os and comefrom stand in the middle, between haoping and price, and not at the
    // end where the two queries have their os.
    EXPECT_EQ(sent.paramNames(),
              (std::vector<std::string>{"userid", "key", "code", "orderid", "tm1", "tm2", "haoping", "os",
                                        "comefrom", "price", "facilities", "location", "health", "content"}));
    // The caller gives neither code nor os nor comefrom; the service adds all three.
    EXPECT_EQ(sent.form.value("code"), code);
    EXPECT_EQ(sent.form.value("os"), "ios");
    EXPECT_EQ(sent.form.value("comefrom"), "iphone");
    // The text has blanks, an & and Chinese characters, so it arrives whole only if the form is
    // encoded: a bare & would end the value after "床很舒服 ".
    EXPECT_EQ(sent.form.value("content"), "床很舒服 & 早餐丰富");
    // A submission reports "ended" where the list reports "finished". outcomes() counts both
    // words, otherwise finish() would wait until its time ran out.
    EXPECT_EQ(log->back(), "ended 15 done state 1");
}

TEST_F(MyCommentServiceTest, TheCommentListFillsItemsAndThePageCount) {
    ASSERT_TRUE(finish([&] {
        service->getMyCommentList(with({{"page", 1}, {"pagesize", "10"}, {"status", "off"}}));
    }));
    // Held by reference over the second call on purpose: after it, this name shows the three
    // waiting stays and no longer the six written comments.
    const std::vector<MyCommentItem>& written = service->myCommentArray();
    ASSERT_EQ(written.size(), 6u);
    EXPECT_EQ(service->totalPage(), "1");
    for (const MyCommentItem& item : written) {
        EXPECT_TRUE(item.hotelName && !item.hotelName->empty());
        EXPECT_TRUE(item.orderId && !item.orderId->empty());
        // This asks only whether the fields are set. An empty text would pass, unlike in the two
        // checks above.
        EXPECT_TRUE(item.haoping && item.shenhe && item.time && item.jiangjin && item.rztm1);
        EXPECT_FALSE(item.content) << "a list entry's text is not taken";
    }

    // Stays waiting for a comment carry no review yet.
    ASSERT_TRUE(finish([&] {
        service->getMyCommentList(with({{"page", 1}, {"pagesize", "10"}, {"status", "on"}}));
    }));
    ASSERT_EQ(service->myCommentArray().size(), 3u);
    EXPECT_FALSE(service->myCommentArray()[0].haoping);
    EXPECT_FALSE(service->myCommentArray()[0].shenhe);
    EXPECT_EQ(&service->myCommentArray(), &written) << "the same list, refilled in place";
}

// Each body meets a service that holds one item and the page count "3", so a row shows what the
// reply changes. A refused or unreadable reply empties the list and leaves the count; an accepted
// one takes the count from "pages", and unsets it when the result has no "pages".
TEST_F(MyCommentServiceTest, ListRepliesByTheirVerdict) {
    struct Case {
        std::string body;
        std::size_t items;
        std::optional<std::string> totalPage; // after the reply; "3" was there before
    };
    // The second row has a list but no isok and is turned down, whereas the user centre's service
    // accepts a reply without a verdict. In the row with "pages":"4" the bare 7 is skipped and the
    // two dictionaries around it count, which gives 2 items.
    const std::vector<Case> cases = {
        {R"({"isok":0,"msg":"登录已失效"})", 0, "3"},
        {R"({"msg":"no verdict","result":{"pages":9,"lists":[{"orderid":"1"}]}})", 0, "3"},
        {R"({"isok":"1","result":{"pages":2,"lists":[]}})", 0, "2"},
        {R"({"isok":1,"result":{"pages":5}})", 0, "5"},
        {R"({"isok":1,"result":[1,2]})", 0, "3"},
        {R"({"isok":1,"result":{"lists":[{"orderid":"1"}]}})", 1, std::nullopt},
        {R"({"isok":1,"result":{"pages":"4","lists":[{"hotelname":"A"},7,{"orderid":13030100001}]}})", 2,
         "4"},
        {"not json", 0, "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        service->setTotalPage("3");
        // A list with one empty dictionary still gives one item. Without it, an empty list after a
        // refused reply would prove nothing.
        server.replaceReply(kListPath, R"({"isok":1,"result":{"lists":[{}]}})", 1);
        ASSERT_TRUE(finish([&] { service->getMyCommentList(member); }));
        ASSERT_EQ(service->myCommentArray().size(), 1u);
        // The reply just taken had no "pages" and so unset the count; it has to be put back for
        // the rows that expect "3" to be left alone.
        service->setTotalPage("3");

        server.replaceReply(kListPath, c.body, 1);
        ASSERT_TRUE(finish([&] { service->getMyCommentList(member); }));
        EXPECT_EQ(service->myCommentArray().size(), c.items);
        EXPECT_EQ(service->totalPage(), c.totalPage);
        // The log line is the same for an accepted, a refused and an unreadable reply, so the
        // verdict has to be read from the list and not from the delegate.
        EXPECT_EQ(log->back(), "finished 15 state 0");
    }
    EXPECT_TRUE(ui::test::alerts().empty()) << "this service never alerts on a reply";
}

TEST_F(MyCommentServiceTest, AListEntryGivesItsTextsAndNothingForWhatItLacks) {
    // One orderid is a number and the other a text, and shenhe is a number too; the items hold all
    // of them as texts.
    server.replaceReply(kListPath, R"({"isok":1,"result":{"pages":1,"lists":[
        {"hotelname":"曦湾度假","orderid":13030100001,"rztm1":"2013-01-01","shenhe":1,"time":"2013-01-03",
         "yuanyin":"","haoping":"好评","content":"not taken from a list"},
        {"orderid":"13030100002","jiangjin":null}]}})");
    ASSERT_TRUE(finish([&] { service->getMyCommentList(member); }));
    ASSERT_EQ(service->myCommentArray().size(), 2u);
    const MyCommentItem& first = service->myCommentArray()[0];
    EXPECT_EQ(first.hotelName, "曦湾度假");
    EXPECT_EQ(first.orderId, "13030100001");
    EXPECT_EQ(first.shenhe, "1");
    // An empty text in the reply stays an empty text, which is different from a missing or null
    // entry: that one stays unset.
    EXPECT_EQ(first.yuanyin, "");
    EXPECT_EQ(first.haoping, "好评");
    EXPECT_FALSE(first.jiangjin);
    EXPECT_FALSE(first.content);
    const MyCommentItem& second = service->myCommentArray()[1];
    EXPECT_FALSE(second.hotelName);
    EXPECT_EQ(second.orderId, "13030100002");
    EXPECT_FALSE(second.jiangjin) << "a JSON null is no value";
}

TEST_F(MyCommentServiceTest, ASubmissionKeepsTheWholeReplyAndAFailedOneLeavesItAsItWas) {
    const Value comment = with({{"orderid", "13030100002"},
                                {"tm1", "2013-02-04"},
                                {"tm2", "2013-02-05"},
                                {"haoping", "1"},
                                {"price", "4"},
                                {"facilities", "5"},
                                {"location", "3"},
                                {"health", "4"},
                                {"content", "前台服务热情。"}});
    const Value& result = service->myCommentFormResult();
    // Before the first submission the result is an empty dictionary and not null, so "nothing yet"
    // is told by empty().
    ASSERT_TRUE(result.isDictionary());
    EXPECT_TRUE(result.empty());

    // The same order twice: the service takes the first and refuses the second.
    ASSERT_TRUE(finish([&] { service->submitMyComment(comment, heardBy(*service)); }));
    EXPECT_EQ(result["isok"].intValue(), 1);
    EXPECT_EQ(result["orderid"].description(), "13030100002");
    // A copy, because `result` refers to the service's own value: compared with itself it would be
    // equal whatever the second reply did.
    const Value accepted = result.mutableCopy();
    ASSERT_TRUE(finish([&] { service->submitMyComment(comment, heardBy(*service)); }));
    EXPECT_EQ(result, accepted);
    EXPECT_TRUE(result.isSameObject(service->myCommentFormResult()));

    // The comment is there to read back for its order.
    ASSERT_TRUE(finish([&] { service->getMyCommentByOrderId(with({{"orderid", "13030100002"}})); }));
    // The lookup fills the same array as the list, so a single comment arrives as an array of one.
    ASSERT_EQ(service->myCommentArray().size(), 1u);
    const MyCommentItem& item = service->myCommentArray()[0];
    EXPECT_EQ(item.content, "前台服务热情。");
    EXPECT_EQ(item.haoping, "1");
    EXPECT_EQ(item.price, "4");
    EXPECT_EQ(item.facilities, "5");
    EXPECT_EQ(item.location, "3");
    EXPECT_EQ(item.health, "4");
    EXPECT_EQ(item.tm1, "2013-02-04");
    EXPECT_TRUE(item.hotelName && !item.hotelName->empty());
    EXPECT_FALSE(item.orderId) << "the order's comment reply has no order id";

    // A fresh service keeps its empty result through a failed submission,
    // and an order without a comment gives no item.
    auto fresh = make<MyCommentService>();
    ASSERT_TRUE(finish([&] { fresh->submitMyComment(comment, heardBy(*fresh)); }));
    EXPECT_TRUE(fresh->myCommentFormResult().empty());
    ASSERT_TRUE(finish([&] { fresh->getMyCommentByOrderId(with({{"orderid", "13030100006"}})); }));
    EXPECT_TRUE(fresh->myCommentArray().empty());
    EXPECT_TRUE(ui::test::alerts().empty());
}

} // namespace
} // namespace lirvo::testing
