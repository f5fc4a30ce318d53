/*
 * Holds the strings a request is built from and computes the digests some requests carry. A
 * service keeps a table as a member, starts a request with a path from it, then adds parameters
 * whose fixed values and signatures come from the static members, which need no instance. Paths
 * and parameter names are set by the initialisers at the bottom of the class, while the complete
 * addresses depend on settings and are filled when the table is made. Where a member's path must
 * also match other code, it is initialised from a named constant, so the two cannot drift apart.
 */
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace lirvo {

// The web API's endpoint table: the paths of every call, the few complete
// addresses, the request parameter names, the fixed parameter values and the
// signing rules. Every service keeps its own instance; the entries never change
// after construction. Hosts and signing keys are deployment settings
// (core::Settings) with the shipped values as defaults: the complete addresses
// take the hosts when the table is made, the static getters read the settings
// on each call, so a test or the launcher can point the client elsewhere.
class Constants final {
public:
    // The hosts are read once here, so a host setting has to be in place before a service, and
    // with it the table, is constructed. Changing it later reaches the static getters but leaves
    // the complete addresses of existing tables as they were.
    Constants();

    // --- Settings: keys and shipped values ----------------------------------
    static constexpr const char* kAPIHostKey = "APIHost";
    // In this section a kDefault value belongs to the Key constant declared just before it. The
    // default stands in when that setting is not given, so a stored setting outranks an edit made
    // here. kDefaultVer and kDefaultOs further down are plain parameter values and have no key.
    static constexpr const char* kDefaultAPIHost = "http://api.lirvo.example";
    static constexpr const char* kWWWAPIHostKey = "WWWAPIHost";
    // Keep the host defaults without a trailing slash. The paths in this table begin with one, so
    // a host followed by "/e/json_app.php" has exactly one slash at the join; a slash here would
    // make it two.
    static constexpr const char* kDefaultWWWAPIHost = "http://www.lirvo.example";
    static constexpr const char* kOpenGatewayHostKey = "OpenGatewayHost";
    // Static constexpr members are implicitly inline from C++17 on, which string_view already
    // requires, so binding one of these to a reference parameter needs no separate definition in a
    // .cpp file.
    static constexpr const char* kDefaultOpenGatewayHost = "http://open.lirvo.example";
    static constexpr const char* kUnionAPIHostKey = "UnionAPIHost";
    static constexpr const char* kDefaultUnionAPIHost = "http://union.lirvo.example";
    static constexpr const char* kImageHostKey = "ImageHost";
    static constexpr const char* kDefaultImageHost = "http://img.lirvo.example";
    static constexpr const char* kRequestCodeSaltKey = "RequestCodeSalt";
    // requestCode puts this after the joined fields. {"12", "", "3"} hashes "123" and the salt,
    // {"3", "12"} hashes "312" and the salt, so the order of the fields is part of the signature
    // and an empty field adds nothing. The service has to hash the same text, so a change on one
    // side alone makes the codes differ.
    static constexpr const char* kDefaultRequestCodeSalt = "portalkey&*!#@%vbnmq";
    static constexpr const char* kPictureDigestSuffixKey = "PictureDigestSuffix";
    // Belongs to pictureDigest alone. The request salt takes no part there, so a new
    // RequestCodeSalt leaves the digests of the older picture calls unchanged.
    static constexpr const char* kDefaultPictureDigestSuffix = "TeroMo.kv";
    static constexpr const char* kCancelKeyPrefixKey = "CancelKeyPrefix";
    static constexpr const char* kDefaultCancelKeyPrefix = "QZ#";
    static constexpr const char* kAccountCodeWordKey = "AccountCodeWord";
    static constexpr const char* kDefaultAccountCodeWord = "Vexum";
    static constexpr const char* kUploadListKeyPrefixKey = "UploadListKeyPrefix";
    // A prefix is hashed ahead of the id, as with the cancel key, while the salt, the picture
    // suffix and the feedback suffix come after their fields. Swapping the same two pieces gives a
    // different digest.
    static constexpr const char* kDefaultUploadListKeyPrefix = "QVertex@";
    static constexpr const char* kFeedBackSignSuffixKey = "FeedBackSignSuffix";
    // The leading dot is part of the hashed text; dropping it changes the signature.
    static constexpr const char* kDefaultFeedBackSignSuffix = ".feedback";
    static constexpr const char* kBookingHotlineKey = "BookingHotline";
    static constexpr const char* kDefaultBookingHotline = "400-000-0000";
    static constexpr const char* kMobileWebHostKey = "MobileWebHost";
    static constexpr const char* kDefaultMobileWebHost = "http://m.lirvo.example";
    static constexpr const char* kContactTelephoneKey = "ContactTelephone";
    static constexpr const char* kDefaultContactTelephone = "400-000-0001";

    // Base addresses (scheme and host, no trailing slash).
    static std::string apiHost();
    // The host comes back by value because the setting may change between calls. Keep the returned
    // string when several addresses must agree on one host.
    static std::string wwwApiHost();
    static std::string openGatewayHost();
    static std::string unionApiHost();
    static std::string imageHost();
    // The booking hotline named in failure alerts and called from the screens.
    static std::string bookingHotline();
    // The mobile web pages (the hotel share link).
    static std::string mobileWebHost();
    // The service's number in the text of a shared hotel.
    static std::string contactTelephone();

    // --- Fixed parameter values ---------------------------------------------
    static constexpr const char* kAgentId = "182";        // "agent_id", "orderfrom", "agentid"
    // The fixed values are text because they go out as text in the request; this one, with its two
    // dots, could not be held as a number at all.
    static constexpr const char* kUnionId = "2.1.1";      // "unionid" of the booking
    static constexpr const char* kDefaultVer = "20";      // "ver" of the room prices
    // A fallback in the searches of HomeService: it is sent when the caller's dictionary has no
    // "os" of its own. kAgentId serves "agent_id" there in the same way.
    static constexpr const char* kDefaultOs = "ios";      // "os"
    static constexpr const char* kGatewayClassId = "399"; // "classid" of the gateway's label call

    // --- Paths spelled once ----------------------------------------------------
    // The changes a screen tells the outcome of (its `ChangeOutcomeTable::path`):
    // the members below, the screens' tables and the screens that send them
    // name these.
    static constexpr const char* kPostBookPath = "/v20/postBook.php";
    static constexpr const char* kCancelOrderPath = "/v20/CancelOrder.php";
    // No member of the table carries this path, so code that needs it names the constant itself.
    // orderPassBookStaus() returns a different one, "/v20/is_addToPassbook.php".
    static constexpr const char* kPassBookPath = "/v20/passBook.php";
    static constexpr const char* kUserRegisterPath = "/v20/userRegister.php";
    static constexpr const char* kSendResetPasswordCodePath = "/v20/sendResetPasswordCode.php";
    static constexpr const char* kUserResetPasswordPath = "/v20/userResetPassword.php";
    static constexpr const char* kUserAddCommonGuestPath = "/v20/userAddCommonGuest.php";
    static constexpr const char* kUserModifyCommonGuestPath = "/v20/userModifyCommonGuest.php";
    static constexpr const char* kUserDelCommonGuestPath = "/v20/userDelCommonGuest.php";
    static constexpr const char* kFeedBackPath = "/v20/feedBack.php";
    static constexpr const char* kPostUserCommentPath = "/v20/postUserComment.php";
    // Has no member below either. userImageAPI() is not a substitute: it returns
    // "/utf-8/hotel_upfile.php", a path of the older interface.
    static constexpr const char* kPostUserImagePath = "/v20/postUserImage.php";
    // Paths two members share.
    static constexpr const char* kHotelInfoPath = "/v20/getHotelInfo.php";
    static constexpr const char* kAppActivityPath = "/v20/AppActivity.php";
    // Initialises both m_hotelAPI and m_hotelInfo. The getters return equal text from two separate
    // strings, so an edit here changes both calls; to move just one of them, give its member a
    // path of its own.
    static constexpr const char* kOldHotelInfoPath = "/utf-8/hotelinfo.php";
    static constexpr const char* kTrafficPath = "/utf-8/traffic.php";

    // --- Signing -------------------------------------------------------------
    // The request code: lower-case hexadecimal MD5 of the fields written one
    // after the other, followed by the salt. A missing field is passed as "".
    static std::string requestCode(std::initializer_list<std::string_view> fields);
    // "md" of the older picture calls: MD5 of the hotel id and the picture suffix.
    static std::string pictureDigest(std::string_view hotelId);
    // The order-cancel key: MD5 of the cancel prefix and the order id (no salt).
    static std::string cancelKey(std::string_view orderId);
    // The older account interface's code: MD5 of word+x, or of x+word+y.
    static std::string accountCode(std::string_view field);
    // Not the one-field form with an extra argument, because the word moves from the front to the
    // middle. accountCode("a") hashes the word and then "a"; accountCode("a", "b") hashes "a", the
    // word, "b". Passing "" as the second field therefore hashes "a" followed by the word, which
    // is not the digest the one-field call gives.
    static std::string accountCode(std::string_view first, std::string_view second);
    // The older uploaded-photo list's key: MD5 of the upload prefix and the user id.
    static std::string uploadListKey(std::string_view userId);
    // "m" of the older feedback call: MD5 of the agent id and the signing suffix.
    static std::string feedBackSign(std::string_view agentId);

    // --- Complete addresses (hosts as set when the table was made) ---------------
    const std::string& apiHostNameNew() const { return m_apiHostNameNew; }
    // The instance getters return references into the table, valid as long as the table lives.
    // Hold the table as a member, as FeedBackService does, and copy a string that has to outlast
    // it; a reference taken from a temporary Constants dangles once the statement ends.
    const std::string& apiTrainHost() const { return m_apiTrainHost; }
    // The getters of this group return whole addresses, so no host goes in front of them. The path
    // getters further down return the part that follows a host.
    const std::string& apiNewHotelImage() const { return m_apiNewHotelImage; }
    const std::string& apiNewHotelTraffic() const { return m_apiNewHotelTraffic; }

    // --- Paths of the current interface ("/v20/") -------------------------------
    const std::string& searchAPI() const { return m_searchAPI; }
    // A script of its own, "/v20/search_test.php". The hotel search in HomeService uses
    // searchAPI(), so an edit to this entry does not affect it.
    const std::string& searchAPI2() const { return m_searchAPI2; }
    const std::string& searchCommendAPI() const { return m_searchCommendAPI; }
    const std::string& orderAPI() const { return m_orderAPI; }
    const std::string& orderPassBookStaus() const { return m_orderPassBookStaus; }
    const std::string& userCards() const { return m_userCards; }
    // Equals getHotelInfo(), since both members start from kHotelInfoPath. A request made with one
    // cannot be told from the other by its path; the service's own state or the parameters have to
    // do that.
    const std::string& hotelIntroduce() const { return m_hotelIntroduce; }
    const std::string& hotelAroundInfo() const { return m_hotelAroundInfo; }
    // Equals AppActivity() in the same way, through kAppActivityPath.
    const std::string& activityImage() const { return m_activityImage; }
    const std::string& hotelCommentApi() const { return m_hotelCommentApi; }
    const std::string& hotelImages() const { return m_hotelImages; }
    const std::string& getAddressByLatLng() const { return m_getAddressByLatLng; }
    const std::string& getCitylists() const { return m_getCitylists; }
    // The path is "/v20/checkByCity.php". Nothing in it resembles the getter's name, so search for
    // the path when tracing a request back to its caller.
    const std::string& getJianChe() const { return m_getJianChe; }
    const std::string& getSuggestKeyOrHotel() const { return m_getSuggestKeyOrHotel; }
    const std::string& getHotelInfo() const { return m_getHotelInfo; }
    // The path spells "PinPai" with two capitals, and getSaixuan() likewise leads to
    // "getShaiXuan.php". Take a path from its member instead of rebuilding it from the getter's
    // name, because paths in a URL are case-sensitive.
    const std::string& checkPinpaiByCity() const { return m_checkPinpaiByCity; }
    const std::string& getLiansuoByCity() const { return m_getLiansuoByCity; }
    const std::string& checkSqDibiao() const { return m_checkSqDibiao; }
    const std::string& getSaixuan() const { return m_getSaixuan; }
    const std::string& userLogin() const { return m_userLogin; }
    const std::string& userRegister() const { return m_userRegister; }
    const std::string& sendResetPasswordCode() const { return m_sendResetPasswordCode; }
    const std::string& userResetPassword() const { return m_userResetPassword; }
    const std::string& userGetCommonGuest() const { return m_userGetCommonGuest; }
    const std::string& userAddCommonGuest() const { return m_userAddCommonGuest; }
    const std::string& userDelCommonGuest() const { return m_userDelCommonGuest; }
    const std::string& userModifyCommonGuest() const { return m_userModifyCommonGuest; }
    const std::string& myPermanenHotels() const { return m_myPermanenHotels; }
    const std::string& userOrderList() const { return m_userOrderList; }
    // Easily confused with myPhotoHotelListAPI(): this path ends in "userUpableHotelList.php",
    // that one in "userUpedHotelList.php".
    const std::string& userUpableHotelList() const { return m_userUpableHotelList; }
    const std::string& feedBack() const { return m_feedBack; }
    const std::string& AppList() const { return m_AppList; }
    const std::string& AppAppos() const { return m_AppAppos; }
    const std::string& getOrderinfoById() const { return m_getOrderinfoById; }
    // Differs from cancelOrder() by one capital letter. This returns "/v20/CancelOrder.php", the
    // text of kCancelOrderPath; the other returns "/utf-8/a.CancelOrder.php". The compiler accepts
    // either, so a slip shows up only in the request, and an outcome looked up by kCancelOrderPath
    // would not match the older path.
    const std::string& CancelOrder() const { return m_CancelOrder; }
    const std::string& AppActivity() const { return m_AppActivity; }
    const std::string& AppListActivity() const { return m_AppListActivity; }
    const std::string& app_error_feedback() const { return m_app_error_feedback; }
    const std::string& myCommentListAPI() const { return m_myCommentListAPI; }
    const std::string& myCommentFormAPI() const { return m_myCommentFormAPI; }
    const std::string& myCommentByOrderIdAPI() const { return m_myCommentByOrderIdAPI; }
    const std::string& myPhotoHotelListAPI() const { return m_myPhotoHotelListAPI; }
    const std::string& myPhotoWallListAPI() const { return m_myPhotoWallListAPI; }

    // Room prices, on the www API host.
    const std::string& roomAPI() const { return m_roomAPI; }

    // --- Paths of the older interface ("/utf-8/") --------------------------------
    const std::string& cityAPI() const { return m_cityAPI; }
    const std::string& brandAPI() const { return m_brandAPI; }
    const std::string& hotelAPI() const { return m_hotelAPI; }
    const std::string& commentAPI() const { return m_commentAPI; }
    // The older script, where getHotelInfo() gives the "/v20/" one. Several names in this group
    // sit close to those of the current interface, so look at the prefix before replacing one with
    // the other: equal names do not promise equal parameters or replies.
    const std::string& hotelInfo() const { return m_hotelInfo; }
    const std::string& hotelImageAPI() const { return m_hotelImageAPI; }
    const std::string& userImageAPI() const { return m_userImageAPI; }
    const std::string& registerAPI() const { return m_registerAPI; }
    const std::string& loginAPI() const { return m_loginAPI; }
    const std::string& myOrderInfo() const { return m_myOrderInfo; }
    const std::string& myOrder() const { return m_myOrder; }
    const std::string& dataBaseOrderAPI() const { return m_dataBaseOrderAPI; }
    const std::string& myUserInfo() const { return m_myUserInfo; }
    const std::string& addMyHotel() const { return m_addMyHotel; }
    const std::string& delMyhotel() const { return m_delMyhotel; }
    const std::string& myHotel() const { return m_myHotel; }
    const std::string& livedHotel() const { return m_livedHotel; }
    const std::string& myCommonGuest() const { return m_myCommonGuest; }
    const std::string& deleteCommonGuest() const { return m_deleteCommonGuest; }
    const std::string& addCommonGuest() const { return m_addCommonGuest; }
    const std::string& getCode() const { return m_getCode; }
    const std::string& setPassword() const { return m_setPassword; }
    const std::string& cancelOrder() const { return m_cancelOrder; }
    const std::string& changeMyLirvoInfo() const { return m_changeMyLirvoInfo; }
    // Leads to "user.rest.password.php", while setPassword() leads to "u.resetPassword.php". Both
    // paths speak of a password, so choose by the getter and not by a glance at the path.
    const std::string& changePassWord() const { return m_changePassWord; }
    const std::string& recommendApp() const { return m_recommendApp; }
    const std::string& hotelImageClass() const { return m_hotelImageClass; }
    const std::string& hotelImageByClass() const { return m_hotelImageByClass; }
    const std::string& commentHotelList() const { return m_commentHotelList; }
    const std::string& postComment() const { return m_postComment; }
    const std::string& areaApi() const { return m_areaApi; }
    const std::string& subwayStationApi() const { return m_subwayStationApi; }
    const std::string& subwayLineApi() const { return m_subwayLineApi; }
    const std::string& trafficApi() const { return m_trafficApi; }
    const std::string& uploadImageName() const { return m_uploadImageName; }
    const std::string& searchAuto() const { return m_searchAuto; }

    // --- Paths under "/wireless/v1.0/" ----------------------------------------
    const std::string& stationApi() const { return m_stationApi; }
    const std::string& cbdApi() const { return m_cbdApi; }
    const std::string& liansuoApi() const { return m_liansuoApi; }

    // --- Parameter names -------------------------------------------------------
    const std::string& cityList() const { return m_cityList; }
    // These getters give the name of a parameter, not a value: cityId() is "cityid" whatever city
    // is asked for. HomeService and FeedBackService write their parameter names as literals, so
    // renaming one here does not change what they send.
    const std::string& cityId() const { return m_cityId; }
    const std::string& brandId() const { return m_brandId; }
    const std::string& userPhone() const { return m_userPhone; }
    const std::string& userPass() const { return m_userPass; }
    const std::string& userCode() const { return m_userCode; }
    // "mobile" here and "user" from userPhone() are separate parameters; one cannot stand in for
    // the other in a call that expects a particular name.
    const std::string& userMobile() const { return m_userMobile; }
    const std::string& userVerifyCode() const { return m_userVerifyCode; }
    // Three names lie close together: "code" from userCode(), "verifycode" from userVerifyCode()
    // and "vcode" from this one. A call has to use the spelling its script reads.
    const std::string& userVCode() const { return m_userVCode; }
    const std::string& userNewPass() const { return m_userNewPass; }
    const std::string& userName() const { return m_userName; }
    const std::string& hotelId() const { return m_hotelId; }
    // The name is "pg", whereas the hotel search in HomeService sends its page as "page".
    const std::string& hotelpage() const { return m_hotelpage; }

private:
    // The four address members have no initialiser because the hosts are known only at run time. A
    // further complete address has to be filled by the constructor as well, or it stays an empty
    // string.
    std::string m_apiHostNameNew;
    std::string m_apiTrainHost;
    std::string m_apiNewHotelImage;
    std::string m_apiNewHotelTraffic;
    // From here on the initialisers supply the text, so a new entry needs a member with its value
    // and a getter, and no line in the constructor. The strings belong to the instance: each
    // service's table holds its own copies.
    std::string m_searchAPI{"/v20/search.php"};
    std::string m_searchAPI2{"/v20/search_test.php"};
    std::string m_searchCommendAPI{"/v20/getRecommendHotelByCityId.php"};
    // Taken from the constant so that the path a service sends and the path a screen looks for
    // stay the same text. A literal here could be changed without the other.
    std::string m_orderAPI{kPostBookPath};
    std::string m_orderPassBookStaus{"/v20/is_addToPassbook.php"};
    std::string m_userCards{"/v20/getUserCards.php"};
    std::string m_hotelIntroduce{kHotelInfoPath};
    std::string m_hotelAroundInfo{"/v20/getAround.php"};
    std::string m_activityImage{kAppActivityPath};
    std::string m_hotelCommentApi{"/v20/getCommentByHotelId.php"};
    std::string m_hotelImages{"/v20/getHotelPic.php"};
    std::string m_getAddressByLatLng{"/v20/getAddressByLatLng.php"};
    std::string m_getCitylists{"/v20/getCitylists.php"};
    std::string m_getJianChe{"/v20/checkByCity.php"};
    std::string m_getSuggestKeyOrHotel{"/v20/getSuggestKeyOrHotel.php"};
    std::string m_getHotelInfo{kHotelInfoPath};
    std::string m_checkPinpaiByCity{"/v20/checkPinPaiByCity.php"};
    std::string m_getLiansuoByCity{"/v20/getLiansuoByCity.php"};
    std::string m_checkSqDibiao{"/v20/checkSqDibiao.php"};
    std::string m_getSaixuan{"/v20/getShaiXuan.php"};
    std::string m_userLogin{"/v20/userLogin.php"};
    std::string m_userRegister{kUserRegisterPath};
    std::string m_sendResetPasswordCode{kSendResetPasswordCodePath};
    std::string m_userResetPassword{kUserResetPasswordPath};
    std::string m_userGetCommonGuest{"/v20/userGetCommonGuest.php"};
    std::string m_userAddCommonGuest{kUserAddCommonGuestPath};
    std::string m_userDelCommonGuest{kUserDelCommonGuestPath};
    std::string m_userModifyCommonGuest{kUserModifyCommonGuestPath};
    std::string m_myPermanenHotels{"/v20/myPermanenHotels.php"};
    std::string m_userOrderList{"/v20/userOrderList.php"};
    std::string m_userUpableHotelList{"/v20/userUpableHotelList.php"};
    std::string m_feedBack{kFeedBackPath};
    std::string m_AppList{"/v20/AppList.php"};
    std::string m_AppAppos{"/v20/AppAppos.php"};
    std::string m_getOrderinfoById{"/v20/getOrderinfoById.php"};
    std::string m_CancelOrder{kCancelOrderPath};
    std::string m_AppActivity{kAppActivityPath};
    std::string m_AppListActivity{"/v20/AppListActivity.php"};
    std::string m_app_error_feedback{"/v20/app_error_feedback.php"};
    std::string m_myCommentListAPI{"/v20/userCommentList.php"};
    std::string m_myCommentFormAPI{kPostUserCommentPath};
    std::string m_myCommentByOrderIdAPI{"/v20/getCommentByOrderid.php"};
    std::string m_myPhotoHotelListAPI{"/v20/userUpedHotelList.php"};
    std::string m_myPhotoWallListAPI{"/v20/getUpedImageByHotelid.php"};
    std::string m_roomAPI{"/e/json_app.php"};
    std::string m_cityAPI{"/utf-8/city.php"};
    std::string m_brandAPI{"/utf-8/chain.php"};
    std::string m_hotelAPI{kOldHotelInfoPath};
    std::string m_commentAPI{"/utf-8/hotel.comment.php"};
    std::string m_hotelInfo{kOldHotelInfoPath};
    std::string m_hotelImageAPI{"/utf-8/hotelpic.php"};
    std::string m_userImageAPI{"/utf-8/hotel_upfile.php"};
    std::string m_registerAPI{"/utf-8/u.reg.php"};
    std::string m_loginAPI{"/utf-8/u.login.php"};
    std::string m_myOrderInfo{"/utf-8/u.myOrderInfo.php"};
    std::string m_myOrder{"/utf-8/u.myOrder.php"};
    std::string m_dataBaseOrderAPI{"/utf-8/u.myOrderByIds.php"};
    std::string m_myUserInfo{"/utf-8/u.info.php"};
    std::string m_addMyHotel{"/utf-8/u.addmyhotel.php"};
    std::string m_delMyhotel{"/utf-8/u.delmyhotel.php"};
    std::string m_myHotel{"/utf-8/u.myhotel.php"};
    std::string m_livedHotel{"/utf-8/user.permanent.hotel.php"};
    std::string m_myCommonGuest{"/utf-8/u.myCommonGuest.php"};
    std::string m_deleteCommonGuest{"/utf-8/u.myCommonGuestDel.php"};
    std::string m_addCommonGuest{"/utf-8/u.myCommonGuestAdd.php"};
    std::string m_getCode{"/utf-8/u.sendGetPWDsms.php"};
    std::string m_setPassword{"/utf-8/u.resetPassword.php"};
    std::string m_cancelOrder{"/utf-8/a.CancelOrder.php"};
    std::string m_changeMyLirvoInfo{"/utf-8/user.rest.info.php"};
    std::string m_changePassWord{"/utf-8/user.rest.password.php"};
    std::string m_recommendApp{"/utf-8/app.list.php"};
    std::string m_hotelImageClass{"/utf-8/hotel.room.type.php"};
    std::string m_hotelImageByClass{"/utf-8/hotel.picture.xinghao.php"};
    std::string m_commentHotelList{"/utf-8/u.allowCorderList.php"};
    std::string m_postComment{"/utf-8/u.allowComment.php"};
    std::string m_areaApi{"/utf-8/getArea.php"};
    std::string m_subwayStationApi{"/utf-8/getSubwayStation.php"};
    std::string m_subwayLineApi{"/utf-8/getSubwayLine.php"};
    std::string m_trafficApi{kTrafficPath};
    std::string m_uploadImageName{"/utf-8/u.uploadPicList.php"};
    std::string m_searchAuto{"/utf-8/suggestion.php"};
    std::string m_stationApi{"/wireless/v1.0/abcd.TrainHotCity.php"};
    std::string m_cbdApi{"/wireless/v1.0/abcd.e_cbd.php"};
    std::string m_liansuoApi{"/wireless/v1.0/abcd.liansuo.php"};
    // HomeService also sends a "px", written as a literal there and filled from the caller's
    // "sequence" entry.
    std::string m_cityList{"px"};
    std::string m_cityId{"cityid"};
    // The same text as the "lsid" that HomeService adds as a literal; the two have to be changed
    // together.
    std::string m_brandId{"lsid"};
    std::string m_userPhone{"user"};
    std::string m_userPass{"pass"};
    std::string m_userCode{"code"};
    std::string m_userMobile{"mobile"};
    std::string m_userVerifyCode{"verifycode"};
    std::string m_userVCode{"vcode"};
    std::string m_userNewPass{"newpwd"};
    std::string m_userName{"realname"};
    std::string m_hotelId{"hid"};
    std::string m_hotelpage{"pg"};
};

} // namespace lirvo
