/*
 * Answers the app's calls beside the booking itself: app lists and activities, feedback, crash and
 * usage records, the version check and push devices. addTo() ties each handler to its path,
 * method, required parameters and signature. The lists and version facts come from the catalog's
 * extras, while what the app sends is kept in call.state(). There the two feedback calls share one
 * list, and clearBadge() depends on the tokens that saveDevice() stored.
 */
#include "booking/ExtrasEndpoints.h"
#include "booking/JsonRead.h"

#include "booking/HotelFacts.h"
#include "core/Text.h"

#include <algorithm>

namespace booking {

namespace {

using F = HotelFacts;

Json extrasMessageOnly(int isok, const std::string& msg) {
    Json reply = Json::object();
    reply["isok"] = isok;
    reply["msg"] = msg;
    return reply;
}

Reply activity(Call& call) {
    return Reply::ok(call.withServer(JsonRead::object(call.catalog().extras(), "activity")));
}

Reply appList(Call& call) {
    return Reply::ok(call.withServer(JsonRead::list(call.catalog().extras(), "apps")));
}

Reply about(Call& call) {
    return Reply::ok(call.withServer(JsonRead::object(call.catalog().extras(), "appAppos")));
}

Reply activityList(Call& call) {
    return Reply::ok(call.withServer(JsonRead::list(call.catalog().extras(), "activities")));
}

// The feedback form's texts are encoded by the app and again by the form; the
// service decodes the second level itself.
Reply feedback(Call& call) {
    FormFields stored;
    for (const auto& field : call.request().form.items()) {
        // These four fields are encoded only once, so they are stored as they came; decoding them
        // here would be one time too many.
        bool encodedTwice = field.name != "agent_id" && field.name != "code" && field.name != "os" &&
                            field.name != "soft_version";
        stored.add(field.name, encodedTwice ? FormFields::decode(field.value) : field.value);
    }
    // Tested on the decoded text, so content that is nothing but encoded blanks is refused too,
    // and before anything is stored.
    if (core::text::trimWhitespaceAndNewlines(stored.value("content")).empty())
        return Reply::fail("请填写反馈内容");
    call.state().feedback.push_back(stored);
    return Reply::json(extrasMessageOnly(1, "感谢您的反馈，我们会尽快处理"));
}

Reply crashRecord(Call& call) {
    call.state().crashRecords.push_back(call.request().form);
    return Reply::json(extrasMessageOnly(1, "已收到"));
}

Reply statistics(Call& call) {
    call.state().statistics.push_back(call.request().form);
    return Reply::json(extrasMessageOnly(1, "ok"));
}

// Compares dotted version texts number by number ("2.10" is after "2.9").
int compareVersions(const std::string& a, const std::string& b) {
    // Reads the number at `at` and moves past its dot. Characters other than digits are skipped,
    // so "1b3" reads as 13, and the cap at 1000000 keeps value * 10 within an int however long the
    // part is.
    auto next = [](const std::string& text, std::size_t& at) {
        int value = 0;
        for (; at < text.size() && text[at] != '.'; ++at) {
            if (text[at] >= '0' && text[at] <= '9')
                value = std::min(value * 10 + (text[at] - '0'), 1000000);
        }
        ++at; // past the dot
        return value;
    };
    std::size_t i = 0;
    std::size_t j = 0;
    // Runs until both texts are used up. The shorter one gives 0 for its missing parts, so "2.1"
    // equals "2.1.0"; "2.10" against "2.9" is decided by 10 and 9.
    while (i < a.size() || j < b.size()) {
        int x = next(a, i);
        int y = next(b, j);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

Reply versionCheck(Call& call) {
    const Json& version = JsonRead::object(call.catalog().extras(), "version");
    std::string latest = F::text(version, "latest");
    // An app ahead of the latest version counts as up to date, like one that is equal, and gets no
    // download address.
    bool newer = compareVersions(call.value("version"), latest) < 0;
    Json result = Json::object();
    result["isnew"] = newer ? 1 : 0;
    result["down_url"] = newer ? call.serverText(F::text(version, "down_url")) : std::string();
    // The data holds the text "1" but the reply a number, and an update is forced only when there
    // is a newer version.
    result["ismustbe"] = newer && F::text(version, "ismustbe") == "1" ? 1 : 0;
    result["msg"] = newer ? F::text(version, "msg") : std::string("已是最新版本");
    result["ver"] = latest;
    return Reply::ok(result);
}

Json pushReply(bool accepted, const std::string& apitag) {
    Json reply = Json::object();
    reply["status"] = accepted ? "1" : "0";
    reply["apitag"] = apitag;
    return reply;
}

Reply saveDevice(Call& call) {
    std::string token = call.value("dev_token");
    // A token that is present but empty is not stored and gets status "0". Saving a known token
    // again replaces its device name.
    bool accepted = !token.empty();
    if (accepted)
        call.state().deviceTokens[token] = call.value("dev_name");
    return Reply::json(pushReply(accepted, "saveDevice"));
}

Reply clearBadge(Call& call) {
    std::string token = call.value("dev_token");
    // Only a token already in deviceTokens is accepted; another gets status "0" and leaves no
    // record.
    bool accepted = call.state().deviceTokens.contains(token);
    if (accepted)
        call.state().badgeClears.push_back(token);
    return Reply::json(
        pushReply(accepted, call.has("apitag") ? call.value("apitag") : std::string("clearBadgeApi")));
}

// The older feedback call: a GET signed with the agent id and a fixed suffix.
Reply olderFeedback(Call& call) {
    // The query is kept as it came, without the second decoding that feedback() does.
    FormFields stored = call.request().query;
    call.state().feedback.push_back(stored);
    Json reply = Json::object();
    reply["retmsg"] = "提交成功";
    reply["error"] = "";
    // The id is the length of the shared list after the push: the first record gets "1", and
    // records from feedback() count as well.
    reply["reqdata"] = {{"id", std::to_string(call.state().feedback.size())}};
    return Reply::json(reply);
}

Reply olderAppList(Call& call) {
    Json reply = Json::object();
    reply["status"] = "1";
    reply["message"] = "";
    reply["data"] = call.withServer(JsonRead::list(call.catalog().extras(), "recommendApps"));
    return Reply::json(reply);
}

Signature olderFeedbackSignature() {
    Signature signature;
    signature.param = "m";
    // The signature covers the "u" field followed by the service's suffix key, and is expected in
    // the parameter named above.
    signature.parts = {SignaturePart::field("u"),
                       SignaturePart::serviceKey(&ServiceKeys::feedBackSignSuffix)};
    return signature;
}

} // namespace

void ExtrasEndpoints::addTo(EndpointTable& table) {
    table.get("/v20/AppActivity.php", {}, Signature::codeOverText("ios"), activity);
    table.get("/v20/AppList.php", {}, Signature::codeOverText("ios"), appList);
    table.get("/v20/AppAppos.php", {}, Signature::codeOverText("ios"), about);
    table.get("/v20/AppListActivity.php", {}, Signature::codeOverText("ios"), activityList);
    table.post("/v20/feedBack.php", {"content"}, Signature::code({"agent_id"}), feedback);
    // The same path as the line before with another method; EndpointTable::find() tells the two
    // apart, so each keeps its own signature and required fields.
    table.get("/v20/feedBack.php", {"u", "content"}, olderFeedbackSignature(), olderFeedback);
    table.post("/v20/app_error_feedback.php", {"agent_id"}, Signature::code({"agent_id"}), crashRecord);
    table.post("/v20/app_Tongji.php", {}, Signature::codeOverText("ios"), statistics);
    // std::nullopt registers a call that has no signature, as for the push calls and the older app
    // list below.
    table.get("/v20/AppCheckUpdate.php", {"version"}, std::nullopt, versionCheck);
    table.post("/utf-8/push/save_device.php", {"dev_token"}, std::nullopt, saveDevice);
    table.post("/utf-8/push/clear_badge.php", {"dev_token"}, std::nullopt, clearBadge);
    table.get("/utf-8/app.list.php", {}, std::nullopt, olderAppList);
}

} // namespace booking
