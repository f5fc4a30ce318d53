#pragma once

#include "core/Value.h"
#include "service/Constants.h"
#include "service/ItemList.h"
#include "service/MyHotelItem.h"
#include "service/MyLirvoItem.h"
#include "service/ServiceBase.h"

#include <string>

namespace lirvo {

// The account service of the older interface ("/utf-8/"): login,
// registration, the member's details, favourite hotels, frequent guests, the
// password reset by text message, order cancellation, changing the member's
// details and password, and the hotels the member stayed in. Every call is a
// GET; no screen makes one today (the user-centre service covers the same
// ground). Made with std::make_shared.
//
// Replies of this interface carry their own fields: a refused call still
// reaches serviceFinished(3) with its texts set, and no parser shows an
// alert. Only a call that never got a reply reaches serviceFailed.
//
// Signing: "code" is the account code (Constants::accountCode, the word of
// the setting "AccountCodeWord" before one field or between two); the
// cancellation's "key" is the cancel key of the order id. Passwords go as the
// wire has them: as given to the login, the registration and the reset, as
// their MD5 to the password change. Nothing of them is logged.
class LogonService final : public ServiceBase {
public:
    // logonServiceState values: the call in flight, which selects the parser.
    enum State : unsigned {
        kLoginState = 0,
        kRegisterState = 1,
        kUserInfoState = 2,
        kAddMyHotelState = 3,
        kDeleteMyHotelState = 4,
        kMyHotelState = 5,
        kCommonGuestState = 6,
        kDeleteCommonGuestState = 7,
        kAddCommonGuestState = 8,
        kGetCodeState = 9,
        kNewPasswordState = 10,
        kCancelOrderState = 11,
        kChangeInfoState = 12,
        kChangePasswordState = 13,
        kLivedHotelState = 14,
    };

    // The separators of the frequent-guest list "name-phone{^}name-phone".
    static constexpr const char* kGuestSeparator = "{^}";
    static constexpr const char* kNamePhoneSeparator = "-";
    // An e-mail address of one space means "none": the change sends no "email".
    static constexpr const char* kNoEmail = " ";

    LogonService();

    unsigned logonServiceState() const { return static_cast<unsigned>(callState()); }
    void setLogonServiceState(unsigned state) { setCallState(static_cast<int>(state)); }

    // ---- operations (a parameter marked "if present" is sent only when the
    // dictionary holds it; the others go out as "(null)" when missing) ----
    // user, pass (if present); code over user and pass.
    void loginByuser(const core::Value& dic);
    // u "182"; m (always "(null)"); mobile, password (if present); code over mobile and password.
    void registerBymobile(const core::Value& dic, std::weak_ptr<ChangeOutcomeDelegate> outcomes);
    // uid, key (if present).
    void getUserInfoByuserId(const core::Value& dic);
    // uid, hid, key (if present).
    void addMyHotelByuserid(const core::Value& dic, std::weak_ptr<ChangeOutcomeDelegate> outcomes);
    void deleteMyHotelByuserid(const core::Value& dic, std::weak_ptr<ChangeOutcomeDelegate> outcomes);
    // uid, key (if present).
    void getMyHotelByUserId(const core::Value& dic);
    void getCommonGuestByUserId(const core::Value& dic);
    // uid; name (percent-encoded); tel; key.
    void deteleCommonGuestByUserId(const core::Value& userId, const core::Value& name, const core::Value& tel,
                                   const core::Value& keys, std::weak_ptr<ChangeOutcomeDelegate> outcomes);
    // The dictionary's "uid"; "name" (percent-encoded); "tel"; "key".
    void addCommonGuestBydic(const core::Value& dic, std::weak_ptr<ChangeOutcomeDelegate> outcomes);
    // mobile (if present); code over mobile.
    void getCodeByphone(const core::Value& dic, std::weak_ptr<ChangeOutcomeDelegate> outcomes);
    // mobile (if present); code over mobile; vcode, newpwd (if present).
    void sendmobile(const core::Value& dic, std::weak_ptr<ChangeOutcomeDelegate> outcomes);
    // fid (if present); key = the cancel key of "fid".
    void cancelOrderByorderId(const core::Value& dic, std::weak_ptr<ChangeOutcomeDelegate> outcomes);
    // mobile; code over mobile; email (none for " "); sex; realname (percent-encoded).
    void changeMyLirvoInfo(const core::Value& mobile, const core::Value& realName, const core::Value& sexs,
                           const core::Value& email, std::weak_ptr<ChangeOutcomeDelegate> outcomes);
    // mobile; code over mobile; old_password and newpwd as their MD5.
    void changePassWordBy(const core::Value& mobile, const core::Value& newword, const core::Value& oldword,
                          std::weak_ptr<ChangeOutcomeDelegate> outcomes);
    // uid, key.
    void getLivedHotelByUserId(const core::Value& userId, const core::Value& key);

    // ---- results ----
    // The member of the last login reply (at most one), the member of the last
    // details reply (at most one), the answer to adding a favourite (one), and
    // the frequent guests as dictionaries {"name", "phone"}.
    const SharedItemList<MyLirvoItem>& userArr() const { return m_userArr; }
    const SharedItemList<MyLirvoItem>& lirvoInfo() const { return m_lirvoInfo; }
    const SharedItemList<MyHotelItem>& myhotelArr() const { return m_myhotelArr; }
    const core::Value& nameArray() const { return m_nameArray; }

    // Texts of the replies, named by the call they answer (null: not in the reply).
    const core::Value& register_error() const { return m_register_error; }
    const core::Value& addCommon_isok() const { return m_addCommon_isok; }
    const core::Value& addCommon_error() const { return m_addCommon_error; }
    const core::Value& deleteCommon_isok() const { return m_deleteCommon_isok; }
    const core::Value& deleteCommon_error() const { return m_deleteCommon_error; }
    const core::Value& commonGuset_isok() const { return m_commonGuset_isok; }
    const core::Value& commonGuset_error() const { return m_commonGuset_error; }
    const core::Value& getCode_isok() const { return m_getCode_isok; }
    const core::Value& getCode_error() const { return m_getCode_error; }
    const core::Value& sendPW_isok() const { return m_sendPW_isok; }
    const core::Value& sendPW_error() const { return m_sendPW_error; }
    const core::Value& cancel_ResultCode() const { return m_cancel_ResultCode; }
    const core::Value& cancel_ResultMessage() const { return m_cancel_ResultMessage; }
    const core::Value& changeInfo_isok() const { return m_changeInfo_isok; }
    const core::Value& changeInfo_error() const { return m_changeInfo_error; }
    const core::Value& changePW_isok() const { return m_changePW_isok; }
    const core::Value& changePW_error() const { return m_changePW_error; }
    const core::Value& delHotel_isok() const { return m_delHotel_isok; }
    const core::Value& delHotel_error() const { return m_delHotel_error; }
    const core::Value& livedHotel_isok() const { return m_livedHotel_isok; }
    const core::Value& livedHotel_error() const { return m_livedHotel_error; }

    const Constants& constants() const { return m_constants; }

protected:
    void parseJSON(const std::string& text) override;

private:
    // Starts the GET of a call on the API host.
    void startGet(State state, const std::string& path);
    // Appends the dictionary's value under `name` when it holds one.
    void addIfPresent(const core::Value& dic, const char* name);

    void parseLoginJSON(const core::Value& reply);
    void parseregisterJSON(const core::Value& reply);
    void parseUserInfo(const core::Value& reply);
    void pareAddMyHotel(const core::Value& reply);
    void pareMyHotel(const core::Value& reply);
    void pareCommonGuest(const core::Value& reply);
    void pareCancelOrder(const core::Value& reply);
    void parseLivedHotel(const core::Value& reply);
    // The calls that answer "isok" and "error" only.
    void parseOutcome(const core::Value& reply, core::Value& isok, core::Value& error);

    Constants m_constants;
    SharedItemList<MyLirvoItem> m_userArr{makeItemList<MyLirvoItem>()};
    SharedItemList<MyLirvoItem> m_lirvoInfo{makeItemList<MyLirvoItem>()};
    SharedItemList<MyHotelItem> m_myhotelArr{makeItemList<MyHotelItem>()};
    core::Value m_nameArray{core::Value::array()};

    core::Value m_register_error;
    core::Value m_addCommon_isok;
    core::Value m_addCommon_error;
    core::Value m_deleteCommon_isok;
    core::Value m_deleteCommon_error;
    core::Value m_commonGuset_isok;
    core::Value m_commonGuset_error;
    core::Value m_getCode_isok;
    core::Value m_getCode_error;
    core::Value m_sendPW_isok;
    core::Value m_sendPW_error;
    core::Value m_cancel_ResultCode;
    core::Value m_cancel_ResultMessage;
    core::Value m_changeInfo_isok;
    core::Value m_changeInfo_error;
    core::Value m_changePW_isok;
    core::Value m_changePW_error;
    core::Value m_delHotel_isok;
    core::Value m_delHotel_error;
    core::Value m_livedHotel_isok;
    core::Value m_livedHotel_error;
};

} // namespace lirvo
