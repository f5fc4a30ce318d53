#pragma once

#include "core/Value.h"
#include "service/AroundItem.h"
#include "service/CommentItem.h"
#include "service/Constants.h"
#include "service/HotelImageItem.h"
#include "service/HotelIntroduce.h"
#include "service/ItemList.h"
#include "service/RoomItem.h"
#include "service/ServiceBase.h"

#include <string>

namespace lirvo {

// Everything about one hotel that its screens show: rooms with rate plans and
// prices, reviews with scores, photos, the introduction, and the places around.
// Each screen makes its own service and one kind of call. Made with
// std::make_shared.
//
// The room-price call goes to the www API host and marks the service so that
// none of its later failures shows an alert (the detail screen shows its own);
// the screens make their other calls on other services.
class HotelDetailService final : public ServiceBase {
public:
    // detailServiceState values.
    static constexpr unsigned kRoomState = 0;
    static constexpr unsigned kCommentState = 1;
    static constexpr unsigned kHotelImageState = 2; // no operation sets it
    static constexpr unsigned kHotelUserImageState = 3;
    static constexpr unsigned kHotelInfoState = 4;
    static constexpr unsigned kImageClassState = 5;
    static constexpr unsigned kImageByClassState = 6;
    static constexpr unsigned kHotelImagesState = 7;
    static constexpr unsigned kAroundInfoState = 8;
    static constexpr unsigned kAroundOtherInfoState = 9;
    static constexpr unsigned kIntroduceState = 10;

    HotelDetailService();

    // Rooms and prices: "hotelId", "startTime", "endTime" ("yyyy-MM-dd"),
    // optionally "agentId" (sent when 1 or more, else "182") and "ver" ("20").
    void getHotelRoomDetail(const core::Value& dic);
    // One page of reviews: "hotelId", "page"; optionally "os", "code".
    void getHotelComment(const core::Value& dic);
    // The hotel's photos: "hotelId"; optionally "os", "code".
    void getHotelImage(const core::Value& dic);
    // The introduction: "hotelId"; optionally "os", "code".
    void gethotelIntroduce(const core::Value& dic);
    // Places around a position: "lat", "lng", "key" (the category word); optionally "code".
    void gethotelAroundOtherInfo(const core::Value& dic);
    // The older variant of the same call (its places carry ids and both datums).
    void gethotelAroundInfo(const core::Value& dic);

    // ---- the older interface (no screen calls these) ----
    void getHotelInfo(const core::Value& dic);        // "hotelId"
    void getHotelImageClass(const core::Value& dic);  // "hotelId"
    void getHotelClassImage(const core::Value& dic);  // "hotelId", "imageClass"
    void hotelUserImageByDic(const core::Value& dic); // "hid"

    unsigned detailServiceState() const { return static_cast<unsigned>(callState()); }
    void setDetailServiceState(unsigned state) { setCallState(static_cast<int>(state)); }

    const SharedItemList<RoomItem>& roomsArray() const { return m_roomsArray; }
    const SharedItemList<CommentItem>& hotelCommentArray() const { return m_hotelCommentArray; }
    const SharedItemList<HotelImageItem>& hotelImagesArray() const { return m_hotelImagesArray; }
    // At most one introduction.
    const SharedItemList<HotelIntroduce>& hotelIntroduceArray() const { return m_hotelIntroduceArray; }
    const SharedItemList<AroundItem>& hotelAroundInfoArray() const { return m_hotelAroundInfoArray; }
    const SharedItemList<HotelImageItem>& hotelImg_arrs() const { return m_hotelImgArrs; }
    const SharedItemList<HotelImageItem>& hotelUserImg_arrs() const { return m_hotelUserImgArrs; }
    const SharedItemList<HotelImageItem>& imageClassArray() const { return m_imageClassArray; }
    const SharedItemList<HotelImageItem>& hotelImageClassArray() const { return m_hotelImageClassArray; }
    // Never filled.
    core::Value hotelInfoArray() const { return m_hotelInfoArray; }

    // The review page count and the hotel's scores, as the last review reply gave them.
    const core::Value& totalPage() const { return m_totalPage; }
    const core::Value& zongfen() const { return m_zongfen; }
    const core::Value& fuwu() const { return m_fuwu; }
    const core::Value& sheshi() const { return m_sheshi; }
    const core::Value& weisheng() const { return m_weisheng; }
    const core::Value& huanjing() const { return m_huanjing; }
    // Never set.
    const core::Value& ordercount() const { return m_ordercount; }
    const Constants& constants() const { return m_constants; }

protected:
    void parseJSON(const std::string& text) override;

private:
    // The calls that carry the hotel id, the "os" and the code over the hotel id.
    void sendHotelCall(unsigned state, const std::string& path, const core::Value& dic, bool withPage);
    void sendAroundCall(unsigned state, const core::Value& dic);

    void parseRoom(const core::Value& reply);
    void parseComment(const core::Value& reply);
    void parseHotelImages(const core::Value& reply);
    void parseHotelAroundOtherInfo(const core::Value& reply);
    void parseHotelAroundInfo(const core::Value& reply);
    void parseHotelIntroduce(const core::Value& reply);
    void parseHotelUserImage(const core::Value& reply);
    void parseHotelImage(const core::Value& reply);
    void parseImageByClass(const core::Value& reply);
    void parseImageClass(const core::Value& reply);

    Constants m_constants;
    SharedItemList<RoomItem> m_roomsArray{makeItemList<RoomItem>()};
    SharedItemList<CommentItem> m_hotelCommentArray{makeItemList<CommentItem>()};
    SharedItemList<HotelImageItem> m_hotelImagesArray{makeItemList<HotelImageItem>()};
    SharedItemList<HotelIntroduce> m_hotelIntroduceArray{makeItemList<HotelIntroduce>()};
    SharedItemList<AroundItem> m_hotelAroundInfoArray{makeItemList<AroundItem>()};
    SharedItemList<HotelImageItem> m_hotelImgArrs{makeItemList<HotelImageItem>()};
    SharedItemList<HotelImageItem> m_hotelUserImgArrs{makeItemList<HotelImageItem>()};
    SharedItemList<HotelImageItem> m_imageClassArray{makeItemList<HotelImageItem>()};
    SharedItemList<HotelImageItem> m_hotelImageClassArray{makeItemList<HotelImageItem>()};
    core::Value m_hotelInfoArray{core::Value::array()};
    core::Value m_totalPage;
    core::Value m_zongfen;
    core::Value m_fuwu;
    core::Value m_sheshi;
    core::Value m_weisheng;
    core::Value m_huanjing;
    core::Value m_ordercount;
};

} // namespace lirvo
