#pragma once

#include "core/Value.h"
#include "service/CommentHotelItem.h"
#include "service/Constants.h"
#include "service/ItemList.h"
#include "service/MyOrderItem.h"
#include "service/OrderItem.h"
#include "service/ServiceBase.h"
#include "service/UploadImageItem.h"
#include "service/UserCardsItem.h"

#include <string>

namespace lirvo {

// Booking: submitting a booking with or without a card guarantee, the saved
// cards of the signed-in user, and whether an order is in the pass wallet;
// also six calls of the older interface that no screen makes. A screen reads
// orderDetailState in serviceFinished to know which call answered. Made with
// std::make_shared.
//
// The booking form carries card data and identity numbers: nothing of a
// booking's fields is ever logged.
class OrderDetailService final : public ServiceBase {
public:
    // orderDetailState values.
    static constexpr unsigned kBookingState = 0;
    static constexpr unsigned kOrderByIdState = 1;
    static constexpr unsigned kMyOrdersState = 2;
    static constexpr unsigned kPassBookState = 3;
    static constexpr unsigned kOrdersByIdsState = 4;
    static constexpr unsigned kCommentHotelListState = 5;
    static constexpr unsigned kPostCommentState = 6;
    static constexpr unsigned kUploadImageState = 7;
    static constexpr unsigned kUserCardsState = 8;

    // The user defaults that carry the device's push token into a booking.
    static constexpr const char* kDeviceTokenDefault = "token_no";
    static constexpr const char* kDeviceNameDefault = "dev_name";
    // orderError of a refusal that came without any text of its own.
    static constexpr const char* kBookingRefusedMessage = "预订失败，请稍后再试";

    OrderDetailService();

    // Submits a booking (POST "/v20/postBook.php"). `dic` is the booking form's
    // dictionary: "hid", "rid", "pid", "tm1", "tm2", "rm", "guest", "mobile",
    // "uid" (signed in), "end" (latest arrival); a saved-card guarantee adds
    // "last_four", "bank" (and "has_card"); a new-card guarantee adds "ishold",
    // "numberCard", "YCard", "MCard", "guestName", "CFIndex", "guestNmber",
    // "ccv2", "bank" (and "has_card"). "os" and "code" replace the defaults.
    void getOrderDetailList(const core::Value& dic, std::weak_ptr<ChangeOutcomeDelegate> outcomes);
    // The signed-in user's saved cards: "uid", "key"; optionally "os", "code".
    void getUserCards(const core::Value& dic);
    // Whether the order is in the pass wallet (POST, the order's id).
    void getHotelOrderPassBookStatus(const core::Value& orderId);

    // ---- the older interface (no screen calls these) ----
    void getHotelOrderById(const core::Value& orderId, const core::Value& key);
    void getMyHotelOrderByUser(const core::Value& userId, const core::Value& userKey,
                               const core::Value& months, const core::Value& pageSize);
    void getDataBaseOrderByids(const core::Value& orderIds, const core::Value& key);
    void getCommentHotelList(const core::Value& userId, const core::Value& key, const core::Value& pageSize,
                             const core::Value& page);
    void postComment(const core::Value& dic, std::weak_ptr<ChangeOutcomeDelegate> outcomes);
    void getUploadImageNamesByUid(const core::Value& userId, const core::Value& orderId);

    unsigned orderDetailState() const { return static_cast<unsigned>(callState()); }
    void setOrderDetailState(unsigned state) { setCallState(static_cast<int>(state)); }

    // The booking's outcome: at most one item, the order or the refusal;
    // empty after a reply that names no order (a yes without an order
    // number, or no JSON object), whose outcome is unknown.
    const SharedItemList<OrderItem>& orderArray() const { return m_orderArray; }
    // A yes to a booking names its order: an "order_id" that is not empty or blank.
    static bool namesAnOrder(const core::Value& reply);
    const SharedItemList<UserCardsItem>& userCardsArray() const { return m_userCardsArray; }
    // The pass wallet status ("1" added, "0" not or unknown) and the reply's message.
    const core::Value& orderStatus_PK() const { return m_orderStatusPK; }
    void setOrderStatus_PK(core::Value status) { m_orderStatusPK = std::move(status); }
    const core::Value& orderMeg() const { return m_orderMeg; }
    void setOrderMeg(core::Value message) { m_orderMeg = std::move(message); }

    const SharedItemList<MyOrderItem>& hotelOrderArr() const { return m_hotelOrderArr; }
    const SharedItemList<MyOrderItem>& myOrderArr() const { return m_myOrderArr; }
    const SharedItemList<CommentHotelItem>& commentHotelArr() const { return m_commentHotelArr; }
    int commentHoteltotalPg() const { return m_commentHoteltotalPg; }
    const core::Value& postCommentIsOk() const { return m_postCommentIsOk; }
    const core::Value& postCommentMsg() const { return m_postCommentMsg; }
    const SharedItemList<UploadImageItem>& uploadImageName() const { return m_uploadImageName; }
    const core::Value& imageMsg() const { return m_imageMsg; }
    const Constants& constants() const { return m_constants; }

protected:
    void parseJSON(const std::string& text) override;
    bool replyNamesWhatTheCallNeeds(int state, const core::Value& reply) const override;

private:
    void parseOrderJSON(const core::Value& reply);
    void parseUserCards(const core::Value& reply);
    void parsePassBookStatus(const core::Value& reply);
    void parseHotelOrder(const core::Value& reply);
    void parseMyHotelOrder(const core::Value& reply);
    void parseDataBaseOrder(const core::Value& reply);
    void parseCommentHotelList(const core::Value& reply);
    void parsePostComment(const core::Value& reply);
    void parseUploadImage(const core::Value& reply);

    Constants m_constants;
    SharedItemList<OrderItem> m_orderArray{makeItemList<OrderItem>()};
    SharedItemList<UserCardsItem> m_userCardsArray{makeItemList<UserCardsItem>()};
    core::Value m_orderStatusPK;
    core::Value m_orderMeg;
    SharedItemList<MyOrderItem> m_hotelOrderArr{makeItemList<MyOrderItem>()};
    SharedItemList<MyOrderItem> m_myOrderArr{makeItemList<MyOrderItem>()};
    SharedItemList<CommentHotelItem> m_commentHotelArr{makeItemList<CommentHotelItem>()};
    int m_commentHoteltotalPg{0};
    core::Value m_postCommentIsOk;
    core::Value m_postCommentMsg;
    SharedItemList<UploadImageItem> m_uploadImageName{makeItemList<UploadImageItem>()};
    core::Value m_imageMsg;
};

} // namespace lirvo
