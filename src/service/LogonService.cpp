/*
 * Makes the member account calls, from sign-in and registration to favourites, guests, passwords
 * and order cancelling, and turns their replies into items or result fields. Each call starts with
 * startGet, which records the state; calls given an outcome delegate mark themselves as changing
 * the service next, then the parameters are added and sendGet comes last. parseJSON uses the
 * recorded state to choose the parser. The replies for adding a favourite, listing favourites and
 * listing past stays share m_myhotelArr, so one of them can clear what another left there.
 */
#include "service/LogonService.h"

#include "core/ValueText.h"

#include "foundation/encoding/Digests.h"
#include "foundation/encoding/UrlEncoding.h"
#include "foundation/json/Json.h"
#include "service/ReplyFields.h"

#include <string_view>
#include <vector>

namespace lirvo {

namespace {

using R = ReplyFields;

// The MD5 of a password as the password change sends it; none for a missing
// or empty one.
core::Value md5Of(const core::Value& value) {
    std::optional<std::string> digest = encoding::stringFromMD5(core::textOrEmpty(value));
    return digest ? core::Value(*digest) : core::Value();
}

// Returns at least one piece, and an empty one wherever separators meet or end the text. With
// "{^}", the 12 characters "a-1{^}b-2{^}" are cut at 3 and 9, giving "a-1", "b-2" and "". The
// pieces are views into `text`, which must outlive them, and the separator must not be empty or
// the search would stop advancing.
std::vector<std::string_view> splitAt(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + separator.size();
    }
}

// Used for both the sign-in and the profile reply, so the two give items of the same shape. The
// reply's key is "Email" with a capital, unlike the field it fills.
std::shared_ptr<MyLirvoItem> memberOf(const core::Value& info) {
    auto item = std::make_shared<MyLirvoItem>();
    item->error = R::stringOnly(info, "error");
    item->uid = R::textOrNull(info, "uid");
    item->username = R::textOrNull(info, "username");
    item->RealName = R::textOrNull(info, "RealName");
    item->RegTime = R::textOrNull(info, "RegTime");
    item->Money = R::textOrNull(info, "Money");
    item->txMoney = R::textOrNull(info, "txMoney");
    item->key = R::textOrNull(info, "key");
    item->checked = R::textOrNull(info, "checked");
    item->sex = R::textOrNull(info, "sex");
    item->MemberLevel = R::textOrNull(info, "MemberLevel");
    item->email = R::stringOnly(info, "Email");
    return item;
}

} // namespace

LogonService::LogonService()
    : ServiceBase(kLogonServiceHandle) {}

// ---- the calls -----------------------------------------------------------

void LogonService::startGet(State state, const std::string& path) {
    // This state decides which parser reads the reply, so a new call needs both its own state and
    // a case in parseJSON.
    setCallState(static_cast<int>(state));
    InitCommonParamsWithURL(path);
}

void LogonService::addIfPresent(const core::Value& dic, const char* name) {
    // A key the dictionary lacks adds no parameter at all, whereas the calls using addParam
    // directly name the parameter whatever its value.
    if (R::has(dic, name))
        addParam(name, dic[name], true);
}

void LogonService::loginByuser(const core::Value& dic) {
    startGet(kLoginState, m_constants.loginAPI());
    addIfPresent(dic, "user");
    addIfPresent(dic, "pass");
    // The code is made from the same user and password entries. A missing one counts as empty text
    // here, so the code goes out even when its parameter is left out.
    addParam("code", Constants::accountCode(core::textOrEmpty(dic["user"]), core::textOrEmpty(dic["pass"])),
             true);
    sendGet();
}

void LogonService::registerBymobile(const core::Value& dic, std::weak_ptr<ChangeOutcomeDelegate> outcomes) {
    startGet(kRegisterState, m_constants.registerAPI());
    markChangesServiceState(std::move(outcomes));
    addParam("u", Constants::kAgentId, true);
    // Named in the request with a null value, not left out.
    addParam("m", core::Value(), true);
    addIfPresent(dic, "mobile");
    addIfPresent(dic, "password");
    addParam("code",
             Constants::accountCode(core::textOrEmpty(dic["mobile"]), core::textOrEmpty(dic["password"])),
             true);
    sendGet();
}

void LogonService::getUserInfoByuserId(const core::Value& dic) {
    startGet(kUserInfoState, m_constants.myUserInfo());
    addIfPresent(dic, "uid");
    addIfPresent(dic, "key");
    sendGet();
}

void LogonService::addMyHotelByuserid(const core::Value& dic, std::weak_ptr<ChangeOutcomeDelegate> outcomes) {
    startGet(kAddMyHotelState, m_constants.addMyHotel());
    markChangesServiceState(std::move(outcomes));
    addIfPresent(dic, "uid");
    addIfPresent(dic, "hid");
    addIfPresent(dic, "key");
    sendGet();
}

void LogonService::deleteMyHotelByuserid(const core::Value& dic,
                                         std::weak_ptr<ChangeOutcomeDelegate> outcomes) {
    startGet(kDeleteMyHotelState, m_constants.delMyhotel());
    // The reply to this call sets only the m_delHotel fields; m_myhotelArr keeps its items.
    markChangesServiceState(std::move(outcomes));
    addIfPresent(dic, "uid");
    addIfPresent(dic, "hid");
    addIfPresent(dic, "key");
    sendGet();
}

void LogonService::getMyHotelByUserId(const core::Value& dic) {
    startGet(kMyHotelState, m_constants.myHotel());
    addIfPresent(dic, "uid");
    addIfPresent(dic, "key");
    sendGet();
}

void LogonService::getCommonGuestByUserId(const core::Value& dic) {
    startGet(kCommonGuestState, m_constants.myCommonGuest());
    addIfPresent(dic, "uid");
    addIfPresent(dic, "key");
    sendGet();
}

void LogonService::deteleCommonGuestByUserId(const core::Value& userId, const core::Value& name,
                                             const core::Value& tel, const core::Value& keys,
                                             std::weak_ptr<ChangeOutcomeDelegate> outcomes) {
    startGet(kDeleteCommonGuestState, m_constants.deleteCommonGuest());
    markChangesServiceState(std::move(outcomes));
    addParam("uid", userId, true);
    // The name is escaped here, so callers pass it plain. The other three values are handed over
    // as given.
    addParam("name", R::percentEncoded(name), true);
    addParam("tel", tel, true);
    addParam("key", keys, true);
    sendGet();
}

void LogonService::addCommonGuestBydic(const core::Value& dic,
                                       std::weak_ptr<ChangeOutcomeDelegate> outcomes) {
    startGet(kAddCommonGuestState, m_constants.addCommonGuest());
    markChangesServiceState(std::move(outcomes));
    addParam("uid", dic["uid"], true);
    addParam("name", R::percentEncoded(dic["name"]), true);
    addParam("tel", dic["tel"], true);
    addParam("key", dic["key"], true);
    sendGet();
}

void LogonService::getCodeByphone(const core::Value& dic, std::weak_ptr<ChangeOutcomeDelegate> outcomes) {
    startGet(kGetCodeState, m_constants.getCode());
    markChangesServiceState(std::move(outcomes));
    addIfPresent(dic, "mobile");
    addParam("code", Constants::accountCode(core::textOrEmpty(dic["mobile"])), true);
    sendGet();
}

void LogonService::sendmobile(const core::Value& dic, std::weak_ptr<ChangeOutcomeDelegate> outcomes) {
    startGet(kNewPasswordState, m_constants.setPassword());
    markChangesServiceState(std::move(outcomes));
    addIfPresent(dic, "mobile");
    // Made from the mobile number alone, as in getCodeByphone; "vcode" and "newpwd" do not enter
    // it.
    addParam("code", Constants::accountCode(core::textOrEmpty(dic["mobile"])), true);
    addIfPresent(dic, "vcode");
    addIfPresent(dic, "newpwd");
    sendGet();
}

void LogonService::cancelOrderByorderId(const core::Value& dic,
                                        std::weak_ptr<ChangeOutcomeDelegate> outcomes) {
    startGet(kCancelOrderState, m_constants.cancelOrder());
    markChangesServiceState(std::move(outcomes));
    addIfPresent(dic, "fid");
    // Not the member's key that other calls send under this name: it is worked out from the
    // order's "fid", with a missing one counted as empty text.
    addParam("key", Constants::cancelKey(core::textOrEmpty(dic["fid"])), true);
    sendGet();
}

void LogonService::changeMyLirvoInfo(const core::Value& mobile, const core::Value& realName,
                                     const core::Value& sexs, const core::Value& email,
                                     std::weak_ptr<ChangeOutcomeDelegate> outcomes) {
    startGet(kChangeInfoState, m_constants.changeMyLirvoInfo());
    markChangesServiceState(std::move(outcomes));
    addParam("mobile", mobile, true);
    addParam("code", Constants::accountCode(core::textOrEmpty(mobile)), true);
    // Only a string equal to kNoEmail leaves the parameter out. Anything else, a null included, is
    // passed on as the email.
    if (!(email.isString() && email.asString() == kNoEmail))
        addParam("email", email, true);
    addParam("sex", sexs, true);
    addParam("realname", R::percentEncoded(realName), true);
    sendGet();
}

void LogonService::changePassWordBy(const core::Value& mobile, const core::Value& newword,
                                    const core::Value& oldword,
                                    std::weak_ptr<ChangeOutcomeDelegate> outcomes) {
    startGet(kChangePasswordState, m_constants.changePassWord());
    markChangesServiceState(std::move(outcomes));
    addParam("mobile", mobile, true);
    addParam("code", Constants::accountCode(core::textOrEmpty(mobile)), true);
    // Callers pass both passwords as typed, since the digest is made here; handing over a digest
    // would have it digested again. The code covers the mobile number only.
    addParam("old_password", md5Of(oldword), true);
    addParam("newpwd", md5Of(newword), true);
    sendGet();
}

void LogonService::getLivedHotelByUserId(const core::Value& userId, const core::Value& key) {
    startGet(kLivedHotelState, m_constants.livedHotel());
    addParam("uid", userId, true);
    addParam("key", key, true);
    sendGet();
}

// ---- the replies -----------------------------------------------------------

void LogonService::parseJSON(const std::string& text) {
    const unsigned state = logonServiceState();
    // Leaves before the text is parsed, so results already held stay as they are. A negative state
    // is caught too, as it turns into a very large unsigned number. A new state numbered above
    // kLivedHotelState would be ignored until this bound is moved.
    if (state > kLivedHotelState)
        return;
    core::Value reply = json::JSONValue(text);
    switch (state) {
    case kLoginState:
        parseLoginJSON(reply);
        break;
    case kRegisterState:
        parseregisterJSON(reply);
        break;
    case kUserInfoState:
        parseUserInfo(reply);
        break;
    case kAddMyHotelState:
        pareAddMyHotel(reply);
        break;
    case kDeleteMyHotelState:
        parseOutcome(reply, m_delHotel_isok, m_delHotel_error);
        break;
    case kMyHotelState:
        pareMyHotel(reply);
        break;
    case kCommonGuestState:
        pareCommonGuest(reply);
        break;
    case kDeleteCommonGuestState:
        parseOutcome(reply, m_deleteCommon_isok, m_deleteCommon_error);
        break;
    case kAddCommonGuestState:
        parseOutcome(reply, m_addCommon_isok, m_addCommon_error);
        break;
    case kGetCodeState:
        parseOutcome(reply, m_getCode_isok, m_getCode_error);
        break;
    case kNewPasswordState:
        parseOutcome(reply, m_sendPW_isok, m_sendPW_error);
        break;
    case kCancelOrderState:
        pareCancelOrder(reply);
        break;
    case kChangeInfoState:
        parseOutcome(reply, m_changeInfo_isok, m_changeInfo_error);
        break;
    case kChangePasswordState:
        parseOutcome(reply, m_changePW_isok, m_changePW_error);
        break;
    case kLivedHotelState:
        parseLivedHotel(reply);
        break;
    default:
        break;
    }
}

void LogonService::parseLoginJSON(const core::Value& reply) {
    // Emptied before the reply is looked at, so the list ends with one item or none. A "userinfo"
    // that carries an "error" still makes an item, so a filled list alone does not mean the
    // sign-in succeeded.
    m_userArr->clear();
    const core::Value& info = reply["userinfo"];
    if (info.isDictionary())
        m_userArr->push_back(memberOf(info));
}

void LogonService::parseUserInfo(const core::Value& reply) {
    // Kept apart from m_userArr, so asking for the profile does not disturb the item from the
    // sign-in.
    m_lirvoInfo->clear();
    const core::Value& info = reply["userinfo"];
    if (info.isDictionary())
        m_lirvoInfo->push_back(memberOf(info));
}

void LogonService::parseregisterJSON(const core::Value& reply) {
    // Only a string is taken over; any other reply leaves m_register_error with the value it had.
    const core::Value& error = reply["reginfo"]["error"];
    if (error.isString())
        m_register_error = error;
}

void LogonService::pareAddMyHotel(const core::Value& reply) {
    // The list is replaced by a single item describing the outcome, made for a refusal as well as
    // a success. After this call it is not the member's list of favourites; addhotel_isok and
    // addhotel_error tell how the call went.
    m_myhotelArr->clear();
    auto item = std::make_shared<MyHotelItem>();
    item->addhotel_isok = R::textOrNull(reply, "isok");
    item->addhotel_uid = R::textOrNull(reply, "uid");
    item->addhotel_hid = R::textOrNull(reply, "hid");
    item->addhotel_note = R::textOrNull(reply, "note");
    item->addhotel_error = R::stringOnly(reply, "error");
    m_myhotelArr->push_back(std::move(item));
}

void LogonService::pareMyHotel(const core::Value& reply) {
    // How the list's entries would become items was never settled: the list
    // is emptied and nothing of it kept.
    const core::Value& hotels = reply["reqdata"];
    // A reply whose "reqdata" is neither an array nor a dictionary leaves the items in place.
    if (hotels.isArray() || hotels.isDictionary())
        m_myhotelArr->clear();
}

void LogonService::pareCommonGuest(const core::Value& reply) {
    // Both fields are set before the early return below, so a reply without guests still updates
    // them. The error text comes from "msg" here, not from "error" as in parseOutcome.
    m_commonGuset_isok = R::textOrNull(reply, "isok");
    m_commonGuset_error = R::textOrNull(reply, "msg");
    const core::Value& joined = reply["rzr"];
    if (!joined.isString() || joined.asString().empty())
        return;
    // Reached only with a non-empty guest text; without one the earlier guests stay. Clearing
    // first keeps a second reply from adding its guests after those of the first.
    m_nameArray.items().clear();
    for (std::string_view piece : splitAt(joined.asString(), kGuestSeparator)) {
        // "a-b{^}" ends in an empty piece: no guest.
        if (piece.empty())
            continue;
        // For "a-1{^}b{^}" the loop sees "a-1", "b" and "": the first gives name "a" and phone
        // "1", the second name "b" and an empty phone, and the third is skipped. The parts are
        // views, so they are copied into strings before being stored.
        std::vector<std::string_view> parts = splitAt(piece, kNamePhoneSeparator);
        // A guest written without "-" keeps the name and an empty telephone.
        m_nameArray.append(core::Value::dictionary(
            {{"name", std::string(parts[0])}, {"phone", std::string(parts.size() > 1 ? parts[1] : "")}}));
    }
}

// Shared by the calls whose reply is just "isok" and "error"; the caller passes the two fields to
// fill. Both are written each time, so an error from an earlier reply does not outlast a later
// one.
void LogonService::parseOutcome(const core::Value& reply, core::Value& isok, core::Value& error) {
    isok = R::textOrNull(reply, "isok");
    error = R::textOrNull(reply, "error");
}

void LogonService::pareCancelOrder(const core::Value& reply) {
    // This reply names its outcome "ResultCode" and "ResultMessage", so parseOutcome cannot read
    // it.
    m_cancel_ResultCode = R::textOrNull(reply, "ResultCode");
    m_cancel_ResultMessage = R::textOrNull(reply, "ResultMessage");
}

void LogonService::parseLivedHotel(const core::Value& reply) {
    // The reply's "status" and "message" fill the isok and error fields. They are stored whatever
    // "data" holds, while the shared hotel list is cleared only when "data" is an array.
    m_livedHotel_isok = R::textOrNull(reply, "status");
    m_livedHotel_error = R::textOrNull(reply, "message");
    // As with the favourite list, the entries are not kept.
    if (reply["data"].isArray())
        m_myhotelArr->clear();
}

} // namespace lirvo
