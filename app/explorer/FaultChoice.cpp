#include "explorer/FaultChoice.h"

#include "booking/ReplyRewrite.h"
#include "explorer/Explorer.h"
#include "explorer/WirePaths.h"
#include "launcher/KitDriver.h"

#include <algorithm>

namespace lirvo::explorer {

namespace kit = launcher::kit;

FaultChoice::FaultChoice(std::mt19937_64& random, unsigned long long seed)
    : m_random(random)
    , m_seed(seed) {}

std::size_t FaultChoice::draw(std::size_t count) {
    return count == 0 ? 0 : static_cast<std::size_t>(m_random() % count);
}

void FaultChoice::sent(const std::vector<std::string>& paths, int step) {
    for (const std::string& path : paths)
        m_aimed.erase(path);
    if (m_heldAimed && std::find(paths.begin(), paths.end(), m_held) != paths.end()) {
        m_heldAimed = false;
        m_releaseAt = step + 2 + static_cast<int>(draw(4));
    }
}

std::string FaultChoice::release() {
    const std::string line = "service release " + m_held;
    m_held.clear();
    m_heldAimed = false;
    return line;
}

std::string FaultChoice::anyFault(Walk walk) {
    // One path at a time: "*" would take whichever of two requests under way
    // came first. Mostly a path the screen on show just asked for (its next
    // page, its refresh), else any seen so far.
    // Not the calls a launch makes side by side (the usage report, the update check, the place,
    // the activity, the badge): a rule left on them lands at the next launch, where they race
    // each other and the step may end before one of them is answered.
    static const std::set<std::string> launchCalls{"/v20/app_Tongji.php", "/v20/AppCheckUpdate.php",
                                                   "/v20/getAddressByLatLng.php", "/v20/AppActivity.php",
                                                   "/utf-8/push/clear_badge.php"};
    // Nor a changing call a fault is aimed at: the aimed one stays until its request goes out.
    std::vector<std::string> recent;
    std::vector<std::string> seen;
    for (const std::string& path : walk.recentPaths) {
        if (std::find(walk.paths.begin(), walk.paths.end(), path) != walk.paths.end() &&
            !launchCalls.contains(path) && !m_aimed.contains(path))
            recent.push_back(path);
    }
    for (const std::string& path : walk.paths) {
        if (!launchCalls.contains(path) && !m_aimed.contains(path))
            seen.push_back(path);
    }
    const std::vector<std::string>& from = !recent.empty() && draw(3) != 0 ? recent : seen;
    const std::string path = from.empty() ? std::string("/v20/search.php") : from[draw(from.size())];
    switch (draw(13)) {
    case 0:
        return "service fail " + path + " 500 1";
    case 1:
        return "service fail " + path + " 404 1";
    case 2:
        // One request: a closed connection is its failure, unless a request that may go twice
        // finds its kept-alive connection closed and is sent again (then it is answered).
        return "service drop " + path + " 1";
    case 3:
        return "service delay " + path + " 0.2 1";
    case 4:
        // Held for a few steps (a wait meanwhile runs the app's time-out), then let go.
        // Only a search or booking request of the app's screens: the launcher's
        // step waits on pictures, the usage report and the update check whatever holds them.
        if (m_held.empty()) {
            if (std::string hold = holdBeforeAction(walk); !hold.empty())
                return hold;
        }
        if (m_held.empty() && path.rfind("/v20/", 0) == 0 && path != "/v20/app_Tongji.php" &&
            path != "/v20/AppCheckUpdate.php" && path != "/v20/getAddressByLatLng.php") {
            m_held = path;
            m_releaseAt = walk.step + 2 + static_cast<int>(draw(5));
            return "service hold " + path;
        }
        [[fallthrough]];
    case 9:
        // The service acts, its answer is lost: one request, as a drop (a second rule would
        // wait for a later request of the path and fail it steps after).
        return "service lose " + path + " 1";
    case 5:
        return "service reply " + path + " " + Explorer::commandQuoted("{\"isok\":0}") + " 1";
    case 6:
        return "service reply " + path + " " + Explorer::commandQuoted("{\"isok\":1}") + " 1";
    case 7:
        return "service reply " + path + " \"\" 1";
    case 10:
    case 11:
    case 12: {
        // The service's own reply, rewritten as a faulty service writes its replies.
        const std::vector<std::string>& kinds = booking::ReplyRewrite::kindWords();
        return "service rewrite " + path + " " + kinds[draw(kinds.size())] + " 1";
    }
    default:
        return "service reply " + path + " " +
               Explorer::commandQuoted("{\"isok\":1,\"result\":{\"list\":[{\"id\":\"10") + " 1";
    }
}

const char* FaultChoice::refusalWords(const std::string& path) {
    // A no each changing call meets at the service, as the stand-in words it.
    static const std::map<std::string, const char*> words = {
        {WirePaths::kBooking, "所选房型已满房，请选择其他房型"},
        {"/v20/CancelOrder.php", "该订单当前状态不能取消"},
        {"/v20/passBook.php", "订单不存在"},
        {"/v20/userAddCommonGuest.php", "常用入住人最多20位"},
        {"/v20/userModifyCommonGuest.php", "常用入住人不存在"},
        {"/v20/userDelCommonGuest.php", "常用入住人不存在"},
        {"/v20/feedBack.php", "请填写反馈内容"},
        {"/v20/postUserComment.php", "该订单已点评"},
        {"/v20/postUserImage.php", "图片大小超过服务器限制!"},
        {"/v20/userRegister.php", "该手机号已注册"},
        {"/v20/sendResetPasswordCode.php", "获取验证码次数已达上限，请明天再试"},
        {"/v20/userResetPassword.php", "验证码错误"},
    };
    const auto found = words.find(path);
    return found == words.end() ? nullptr : found->second;
}

const std::map<std::string, std::vector<std::string>>& FaultChoice::changingCalls() {
    // The screens that send a call changing the service, and those calls.
    static const std::map<std::string, std::vector<std::string>> changing = {
        {"OrderFormViewController", {WirePaths::kBooking}},
        {"AssureForm1ViewController", {WirePaths::kBooking}},
        {"AssureForm2ViewController", {WirePaths::kBooking}},
        {"OrderDetailsViewController", {"/v20/CancelOrder.php", "/v20/passBook.php"}},
        {"AddPeopleViewController", {"/v20/userAddCommonGuest.php"}},
        {"ModifPeopleViewController", {"/v20/userModifyCommonGuest.php"}},
        {"MyChangZhuPeopleViewController", {"/v20/userDelCommonGuest.php"}},
        {"CustomerViewController",
         {"/v20/userAddCommonGuest.php", "/v20/userModifyCommonGuest.php", "/v20/userDelCommonGuest.php"}},
        {"FeedBackViewController", {"/v20/feedBack.php"}},
        {"MyCommentFormViewController", {"/v20/postUserComment.php"}},
        {"PUFirstViewController", {"/v20/postUserImage.php"}},
        {"RegisterViewController", {"/v20/userRegister.php"}},
        {"ChoosePassViewController", {"/v20/sendResetPasswordCode.php", "/v20/userResetPassword.php"}},
    };
    return changing;
}

bool FaultChoice::changes(const std::string& screen, const std::string& path) {
    const auto calls = changingCalls().find(screen);
    return calls != changingCalls().end() &&
           std::find(calls->second.begin(), calls->second.end(), path) != calls->second.end();
}

std::string FaultChoice::aimedFault(Walk walk) {
    const std::map<std::string, std::vector<std::string>>& changing = changingCalls();
    // The plain booking form and the feedback, which most walks send from, now and then (else
    // hardly a booking would go through unharmed); the rest before each press of theirs.
    static const std::set<std::string> frequent{"OrderFormViewController", "FeedBackViewController"};
    const std::string screen = kit::visibleScreenName();
    const auto calls = changing.find(screen);
    if (calls == changing.end() || !kit::alerts().empty() || (frequent.contains(screen) && draw(3) != 0))
        return {};
    // The picker's rename takes the fault dealt as its 确定 is next (its name typed), and then no
    // other: one aimed on arriving would wait for whichever rename came next, so hardly one went out
    // unharmed.
    static const std::string modify = "/v20/userModifyCommonGuest.php";
    const bool picker = screen == "CustomerViewController";
    const bool renaming = picker && walk.planned.size() == 1 && walk.planned.front() == "tap \"确定\"";
    std::vector<std::string> free;
    for (const std::string& path : calls->second)
        if (!m_aimed.contains(path) && path != m_held && (!picker || (path == modify) == renaming))
            free.push_back(path);
    if (free.empty())
        return {};
    const std::string path = free[draw(free.size())];
    m_aimed.insert(path);
    // The user centre's delete on its errand: the service's refusal in its own words.
    if (walk.wordedDelete && screen == "MyChangZhuPeopleViewController" &&
        path == "/v20/userDelCommonGuest.php") {
        return "service reply " + path + " " +
               Explorer::commandQuoted("{\"isok\":0,\"msg\":\"" + std::string(refusalWords(path)) + "\"}") +
               " 1";
    }
    // An order's cancel or pass, or a comment, goes out unharmed now and then: the list it was
    // opened from must then show the state the service's answer gave it (the stay off the waiting
    // tab).
    if ((screen == "OrderDetailsViewController" || screen == "MyCommentFormViewController") && draw(4) == 0)
        return {};
    // A guest's rename or delete too, from the user centre and from the booking form's picker alike:
    // the lists must then show the change the service made.
    // (The picker's rename one time in two.)
    if (path == modify || path == "/v20/userDelCommonGuest.php") {
        const std::size_t plain = draw(4);
        if (plain == 0 || (plain == 1 && renaming))
            return {};
    }
    // And the plain path of the calls the walk sends only off its errands: a guest's add (the user
    // centre's and the picker's), the reset code, the saved card's booking and a stay photo's upload
    // now and then; a registration one time in two, where the stand-in refuses a member's number in
    // its own words.
    if ((path == "/v20/userAddCommonGuest.php" || path == "/v20/sendResetPasswordCode.php" ||
         path == "/v20/postUserImage.php" || screen == "AssureForm2ViewController") &&
        draw(4) == 0)
        return {};
    if (path == "/v20/userRegister.php" && draw(2) == 0)
        return {};
    // Every kind the stand-in has: not acted (failed, dropped, a reply in its place, cut), acted
    // (its answer lost, held past the time-out, failed or cut after acting, rewritten).
    // The kinds are dealt in turn on each call, from a place the seed and the call choose: a run
    // of seeds meets each kind on each call about as often, the rare calls too (a draw would
    // leave some kinds unmet on a call a walk seldom sends).
    enum Kind : std::size_t {
        Fail500,
        Fail404,
        FailJson,
        FailHtml,
        FailAfterJson,
        FailAfterHtml,
        Drop,
        Cut,
        CutAfter,
        Refused,
        Empty,
        BareYes,
        Rewrite,
        Hold,
        Lose,
        KindCount
    };
    // (Each screen's call apart: the saved card's booking meets each kind as the plain form's does,
    // and the picker's add as the user centre's.)
    const std::string call = screen + "\t" + path;
    std::size_t callOffset = 0;
    for (char c : call)
        callOffset = callOffset * 31 + static_cast<unsigned char>(c);
    const std::size_t dealt = m_faultsDealt[call]++;
    const auto kind = static_cast<Kind>((static_cast<std::size_t>(m_seed) + callOffset + dealt) % KindCount);
    switch (kind) {
    case Fail500:
        return "service fail " + path + " 500 1";
    case Fail404:
        return "service fail " + path + " 404 1";
    case FailJson:
        return "service fail " + path + " 500 {} 1";
    case FailHtml:
        return "service fail " + path + " 502 html 1";
    case FailAfterJson:
        return "service fail-after " + path + " 500 {} 1";
    case FailAfterHtml:
        return "service fail-after " + path + " 502 html 1";
    case Drop:
        return "service drop " + path + " 1";
    case Cut:
        return "service cut " + path + " 1";
    case CutAfter:
        return "service cut-after " + path + " 1";
    case Refused:
        // In about half the walks, and every other round of the kinds on a call, the refusal in the
        // service's own words (its message beside the no, as the stand-in words it), else a bare no.
        if ((static_cast<std::size_t>(m_seed) / KindCount + dealt / KindCount) % 2 == 1) {
            if (const char* words = refusalWords(path))
                return "service reply " + path + " " +
                       Explorer::commandQuoted("{\"isok\":0,\"msg\":\"" + std::string(words) + "\"}") + " 1";
        }
        return "service reply " + path + " " + Explorer::commandQuoted("{\"isok\":0}") + " 1";
    case Empty:
        return "service reply " + path + " \"\" 1";
    case BareYes:
        // A guest's delete names nothing in its yes either way: there, the service's refusal in its
        // own words (the guest gone already) instead, a refusal the screens must leave the rows for.
        if (path == "/v20/userDelCommonGuest.php")
            return "service reply " + path + " " +
                   Explorer::commandQuoted("{\"isok\":0,\"msg\":\"常用入住人不存在\"}") + " 1";
        return "service reply " + path + " " + Explorer::commandQuoted("{\"isok\":1}") + " 1";
    case Rewrite: {
        const std::vector<std::string>& kinds = booking::ReplyRewrite::kindWords();
        return "service rewrite " + path + " " + kinds[draw(kinds.size())] + " 1";
    }
    case Hold:
        if (m_held.empty()) {
            m_held = path;
            m_heldAimed = true;
            m_releaseAt = walk.step + kAimedHoldSteps;
            return "service hold " + path;
        }
        [[fallthrough]];
    case Lose:
    case KindCount:
        break;
    }
    return "service lose " + path + " 1";
}

std::string FaultChoice::holdBeforeAction(Walk& walk) {
    const std::string screen = kit::visibleScreenName();
    std::vector<std::pair<std::string, std::string>> known; // action, path
    for (const std::string& action : walk.screenActions()) {
        const auto sent = walk.sends.find(screen + "\t" + action);
        if (sent == walk.sends.end())
            continue;
        for (const std::string& path : sent->second) {
            if (path.rfind("/v20/", 0) == 0 && path != "/v20/app_Tongji.php" &&
                path != "/v20/AppCheckUpdate.php" && path != "/v20/getAddressByLatLng.php" &&
                std::find(walk.racing.begin(), walk.racing.end(), path) == walk.racing.end() &&
                !m_aimed.contains(path)) {
                known.emplace_back(action, path);
                break;
            }
        }
    }
    if (known.empty())
        return {};
    const auto& [action, path] = known[draw(known.size())];
    m_held = path;
    m_releaseAt = walk.step + 3 + static_cast<int>(draw(5));
    walk.planned.push_back(action);
    // Now and then the user waits past the app's time-out before the service answers.
    if (draw(3) == 0)
        walk.planned.push_back("wait 70");
    return "service hold " + path;
}

} // namespace lirvo::explorer
