#pragma once

#include "core/Value.h"
#include "service/Constants.h"
#include "service/ServiceBase.h"

#include <string>
#include <string_view>

namespace lirvo {

// The user-centre web service: log in, register, ask for a password-reset
// code and reset the password, list, add, delete and change frequent guests,
// list frequent hotels, list orders, fetch one order, cancel an order, and
// list the hotels open for stay photos.
//
// A screen makes its own instance (std::make_shared), sets itself as delegate,
// calls one operation with a dictionary and, in serviceFinished(13), reads
// myLirvoServiceState() and then that call's result. A reply whose "isok" is 0
// leaves that result null and, for the calls that tell the user, shows the
// alert "提示" with the reply's "msg"; serviceFinished follows either way.
//
// The order lookup and the cancellation carry only the order id (and the
// cancel key): it is the service that must check the order belongs to the
// member signed in, the client has nothing to prove it with.
class MyLirvoService final : public ServiceBase {
public:
    // The call in flight; selects the parser of the reply.
    enum State : unsigned {
        kUserLogin = 0,
        kUserRegister = 1,
        kSendResetPasswordCode = 2,
        kUserResetPassword = 3,
        kUserGetCommonGuest = 4,
        kUserAddCommonGuest = 5,
        kUserDelCommonGuest = 6,
        kUserModifyCommonGuest = 7,
        kMyPermanenHotels = 8,
        kUserOrderList = 9,
        kGetOrderinfoById = 10,
        kCancelOrder = 11,
        kUserUpableHotelList = 12,
    };

    static constexpr const char* kFailureAlertTitle = "提示";

    MyLirvoService();

    unsigned myLirvoServiceState() const { return static_cast<unsigned>(callState()); }

    // ---- operations; each takes the caller's dictionary ----
    // POST mobile, password; code over mobile and password; os.
    void userLogin(const core::Value& dic);
    // POST mobile, password, repassword; code over mobile and password; os.
    void userRegister(const core::Value& dic, std::weak_ptr<ChangeOutcomeDelegate> outcomes);
    // GET mobile; os; code over mobile.
    void sendResetPasswordCode(const core::Value& dic, std::weak_ptr<ChangeOutcomeDelegate> outcomes);
    // POST mobile, password, repassword; code over mobile, password and
    // verifyCode; verifyCode; os.
    void userResetPassword(const core::Value& dic, std::weak_ptr<ChangeOutcomeDelegate> outcomes);
    // GET userid, key; os; code over userid.
    void userGetCommonGuest(const core::Value& dic);
    // POST userid, key, name; os; code over userid; mobile.
    void userAddCommonGuest(const core::Value& dic, std::weak_ptr<ChangeOutcomeDelegate> outcomes);
    // POST userid, key, gid; os; code over userid.
    void userDelCommonGuest(const core::Value& dic, std::weak_ptr<ChangeOutcomeDelegate> outcomes);
    // POST userid, key, gid, newname; os; code over userid; mobile.
    void userModifyCommonGuest(const core::Value& dic, std::weak_ptr<ChangeOutcomeDelegate> outcomes);
    // GET userid; agent_id (the dictionary's, else "182"); page, key; os; code
    // over userid; pagesize.
    void myPermanenHotels(const core::Value& dic);
    // GET userid, key; os; code over userid; status ("on"/"off"), pagesize, page.
    void userOrderList(const core::Value& dic);
    // GET os; code over orderid; orderid.
    void getOrderinfoById(const core::Value& dic);
    // GET orderid; key = the cancel key of the order id (no code, no os).
    void CancelOrder(const core::Value& dic, std::weak_ptr<ChangeOutcomeDelegate> outcomes);
    // GET userid, page, pagesize, key; os; code over userid.
    void userUpableHotelList(const core::Value& dic);

    // ---- results: null until their call succeeds, null again after it fails.
    // Each carries the documented name of its result; the operation of the
    // same name is the overload that takes the dictionary. ----
    const core::Value& loginDictionary() const { return m_loginDictionary; }
    const core::Value& registernDictionary() const { return m_registernDictionary; }
    const core::Value& sendResetPasswordCode() const { return m_sendResetPasswordCode; }
    const core::Value& userResetPassword() const { return m_userResetPassword; }
    // The frequent guests: {"id" (sent back as "gid"), "name", "phone"} each.
    const core::Value& userGetCommonGuestArray() const { return m_userGetCommonGuestArray; }
    // Whether every guest of the last guest read named its id as text or a whole number: a read
    // with an entry that did not (left out, or its id in another form) cannot show a guest there
    // or gone, since that entry may be the very guest.
    bool guestsReadWhole() const { return m_guestsReadWhole; }
    const core::Value& userAddCommonGuest() const { return m_userAddCommonGuest; }
    const core::Value& userDelCommonGuest() const { return m_userDelCommonGuest; }
    const core::Value& userModifyCommonGuest() const { return m_userModifyCommonGuest; }
    // The page's hotels; null when the page asked for lies past the end.
    const core::Value& myPermanenHotelsArray() const { return m_myPermanenHotelsArray; }
    // {"curpage", "pages", "total", "orders"}; null when the page lies past the end.
    const core::Value& userOrderList() const { return m_userOrderList; }
    const core::Value& getOrderinfoById() const { return m_getOrderinfoById; }
    const core::Value& CancelOrder() const { return m_CancelOrder; }
    const core::Value& userUpableHotelList() const { return m_userUpableHotelList; }
    // What the failure alert says when a refusal comes without a "msg": the
    // screen's own failure text (empty until the screen gives one).
    void setFailureMessage(std::string message) { m_failureMessage = std::move(message); }
    // The last reply could not be read as its call's answer (no JSON object,
    // or a guest list that is no list): its result is null, and the service
    // showed no alert of its own, so the screen speaks for it.
    bool replyUnreadable() const { return m_replyUnreadable; }

protected:
    void parseJSON(const std::string& text) override;

private:
    // Sets the call state and starts the GET address or the POST form.
    void startGet(unsigned state, const std::string& path);
    void startPost(unsigned state, const std::string& path);

    // A page of a user-centre list, or null when the page asked for lies past
    // the end of a list that is not empty.
    static core::Value pageOrNothing(const core::Value& result, const core::Value& value);
    // A page's "result": an object whose list under `listKey`, when there, is a list.
    static bool isPage(const core::Value& result, std::string_view listKey);
    static bool guestsNamedById(const core::Value& list);
    // True (and the result left null) when the reply reports failure; shows
    // the alert for the calls that tell the user.
    bool failed(const core::Value& reply, bool alert);

    Constants m_constants;

    core::Value m_loginDictionary;
    core::Value m_registernDictionary;
    core::Value m_sendResetPasswordCode;
    core::Value m_userResetPassword;
    core::Value m_userGetCommonGuestArray;
    bool m_guestsReadWhole{true};
    core::Value m_userAddCommonGuest;
    core::Value m_userDelCommonGuest;
    core::Value m_userModifyCommonGuest;
    core::Value m_myPermanenHotelsArray;
    core::Value m_userOrderList;
    core::Value m_getOrderinfoById;
    core::Value m_CancelOrder;
    core::Value m_userUpableHotelList;
    bool m_replyUnreadable{false};
    std::string m_failureMessage;
};

} // namespace lirvo
