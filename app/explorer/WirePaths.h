#pragma once

namespace lirvo::explorer {

// The service's paths as the checks find them in the stand-in's log, each spelled once here. The
// explorer reads the wire on its own: it never takes the client's spelling (src/service/Constants.h),
// so a path the client gets wrong is caught rather than right by construction.
struct WirePaths final {
    // Reads
    static constexpr const char* kGuestsRead = "/v20/userGetCommonGuest.php";
    static constexpr const char* kOrderRead = "/v20/getOrderinfoById.php";
    static constexpr const char* kOrderList = "/v20/userOrderList.php";
    static constexpr const char* kCommentList = "/v20/userCommentList.php";
    static constexpr const char* kSearch = "/v20/search.php";
    static constexpr const char* kFrequentHotels = "/v20/myPermanenHotels.php";
    static constexpr const char* kRooms = "/e/json_app.php";
    static constexpr const char* kHotelComments = "/v20/getCommentByHotelId.php";
    static constexpr const char* kAround = "/v20/getAround.php";
    static constexpr const char* kHotelInfo = "/v20/getHotelInfo.php";
    static constexpr const char* kHotelPictures = "/v20/getHotelPic.php";
    static constexpr const char* kAreas = "/v20/getShaiXuan.php";
    static constexpr const char* kBrands = "/v20/getLiansuoByCity.php";
    static constexpr const char* kKeywordCategories = "/v20/checkByCity.php";
    static constexpr const char* kSuggestions = "/v20/getSuggestKeyOrHotel.php";
    static constexpr const char* kStaysToPhotograph = "/v20/userUpableHotelList.php";
    static constexpr const char* kPhotographedStays = "/v20/userUpedHotelList.php";
    static constexpr const char* kStayPhotos = "/v20/getUpedImageByHotelid.php";
    static constexpr const char* kActivities = "/v20/AppListActivity.php";
    static constexpr const char* kRecommendedApps = "/v20/AppList.php";
    // Changes
    static constexpr const char* kBooking = "/v20/postBook.php";
    static constexpr const char* kCancel = "/v20/CancelOrder.php";
    static constexpr const char* kPass = "/v20/passBook.php";
    static constexpr const char* kGuestAdd = "/v20/userAddCommonGuest.php";
    static constexpr const char* kGuestModify = "/v20/userModifyCommonGuest.php";
    static constexpr const char* kGuestDelete = "/v20/userDelCommonGuest.php";
    static constexpr const char* kCommentPost = "/v20/postUserComment.php";
    static constexpr const char* kPhotoUpload = "/v20/postUserImage.php";
    static constexpr const char* kLogin = "/v20/userLogin.php";
    static constexpr const char* kNewPassword = "/v20/userResetPassword.php";
    // Sent at every launch, whatever the walk does.
    static constexpr const char* kStatistics = "/v20/app_Tongji.php";
    static constexpr const char* kUpdateCheck = "/v20/AppCheckUpdate.php";
    static constexpr const char* kAddressOfPosition = "/v20/getAddressByLatLng.php";
    static constexpr const char* kActivity = "/v20/AppActivity.php";
};

} // namespace lirvo::explorer
