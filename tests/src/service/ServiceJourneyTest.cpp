/*
 * Walks one booking from the hotel list to the stored order, with each reply supplying the next
 * request. The search pages are gathered into one list, its first hotel fills the dictionary that
 * most detail calls share, and choosePlan picks two plans from that hotel's rooms. Every call goes
 * through run, which waits for the first delegate line that is not a start, so the compared text
 * proves both the kind of ending and the call state. The order of steps matters: plans come from
 * the room reply, and the last status request needs the id of the order made with the card.
 */
#include "ServiceCallTest.h"

#include "service/HomeService.h"
#include "service/HotelDetailService.h"
#include "service/OrderDetailService.h"

#include <set>

namespace lirvo::testing {
namespace {

using core::Value;

// The same two strings go into the search, the detail calls and the bookings, and expectOrder
// compares the stored orders with them, so the whole journey moves together when they change.
const char* const kCheckIn = "2013-05-01";
const char* const kCheckOut = "2013-05-03";

// A guest finds a hotel, looks at everything its screens show, and books two
// rooms: one that needs no guarantee and one guaranteed with a new card. Each
// screen makes its own service, as the application does.
class ServiceJourneyTest : public ServiceCallTest {};

// The room is held by shared pointer, so it stays alive with the choice and choosePlan can
// recognise it by identity when looking for the second plan.
struct PlanChoice {
    std::shared_ptr<RoomItem> room;
    Value plan;
    std::string arrival; // the latest arrival that goes with it
};

// The first plan of a room with rooms left whose guarantee need is `withCard`:
// "iscard" or an arrival option that asks for one. A room already taken for
// `other` must have a second room left.
std::optional<PlanChoice> choosePlan(const ItemList<RoomItem>& rooms, bool withCard,
                                     const std::optional<PlanChoice>& other = std::nullopt) {
    for (const auto& room : rooms) {
        // This compares pointers, not room ids, so both choices have to come from the same room
        // list. A room with one left that `other` already holds is skipped, while one with two
        // left may serve both bookings.
        int wanted = other && other->room == room ? 2 : 1;
        if (room->availableAmount.intValue() < wanted)
            continue;
        for (const Value& plan : room->roomPlans.items()) {
            if (plan["status"] != Value("0"))
                continue;
            // The need is judged per arrival option, so a plan without any options is never
            // chosen, even when its "iscard" is "1".
            for (const Value& arrival : plan["Garantee_Details"].items()) {
                // With "iscard" at "1" every option needs a card. Otherwise each option decides:
                // given options with "garantee" "0" and then "1", a search without card returns
                // the first option's value and a search with card the second's.
                bool needsCard = plan["iscard"] == Value("1") || arrival["garantee"] == Value("1");
                if (needsCard == withCard)
                    return PlanChoice{room, plan, arrival["value"].asString()};
            }
        }
    }
    return std::nullopt;
}

TEST_F(ServiceJourneyTest, SearchACityOpenAHotelAndBookTwoRooms) {
    // ---- the hotel list: every page of the city ----
    auto search = make<HomeService>();
    // The service's array holds just the page last received, so the hotels are gathered here, and
    // the shared pointers keep them alive after the next page replaces it.
    std::vector<std::shared_ptr<HotelItem>> found;
    // The page count is known only after a reply, hence the check at the end of the loop. With 7
    // pages, the seventh pass raises page to 8, 8 <= 7 fails, and exactly seven requests have gone
    // out.
    int page = 1;
    do {
        ASSERT_EQ(
            run([&] {
                search->searchHotelList(Value::dictionary(
                    {{"cityId", "0101"}, {"startTime", kCheckIn}, {"endTime", kCheckOut}, {"page", page}}));
            }),
            "finished 0 state 0");
        ASSERT_FALSE(search->hotelsArray()->empty()) << "page " << page;
        found.insert(found.end(), search->hotelsArray()->begin(), search->hotelsArray()->end());
    } while (++page <= search->totalPage());
    EXPECT_EQ(search->totalPage(), 7);
    EXPECT_EQ(search->hotelsArray()->size(), 4u) << "the last page";
    ASSERT_EQ(found.size(), static_cast<std::size_t>(search->totalHotel()));
    std::set<std::string> ids;
    for (const auto& hotel : found)
        ids.insert(hotel->hotelId.asString());
    // The set drops repeated ids, so equal sizes mean that each gathered hotel has an id of its
    // own.
    EXPECT_EQ(ids.size(), found.size()) << "no hotel on two pages";
    EXPECT_EQ(server.requestCount("/v20/search.php"), 7u);

    // A reference into an element owned by `found`, which must therefore outlive it; the booking
    // lambdas below still read it.
    const HotelItem& hotel = *found.front();
    Value hotelDic = Value::dictionary(
        {{"hotelId", hotel.hotelId}, {"startTime", kCheckIn}, {"endTime", kCheckOut}, {"page", 1}});

    // ---- the hotel detail: rooms and prices ----
    auto prices = make<HotelDetailService>();
    // The detail services share handle 2, so the state is what tells their calls apart: 0 for
    // rooms, 1 for comments, 7 for images, 10 for the introduction and 9 for the surroundings.
    ASSERT_EQ(run([&] { prices->getHotelRoomDetail(hotelDic); }), "finished 2 state 0");
    ASSERT_FALSE(prices->roomsArray()->empty());
    // The guaranteed plan is picked first and handed to the second search, so that the two
    // bookings cannot both count on a room's last unit.
    std::optional<PlanChoice> guaranteed = choosePlan(*prices->roomsArray(), true);
    std::optional<PlanChoice> plain = choosePlan(*prices->roomsArray(), false, guaranteed);
    ASSERT_TRUE(plain && guaranteed) << "the hotel offers both kinds of plan";

    // ---- reviews, photos, introduction and the map ----
    auto reviews = make<HotelDetailService>();
    ASSERT_EQ(run([&] { reviews->getHotelComment(hotelDic); }), "finished 2 state 1");
    EXPECT_FALSE(reviews->hotelCommentArray()->empty());
    EXPECT_TRUE(reviews->zongfen().isString());
    auto photos = make<HotelDetailService>();
    ASSERT_EQ(run([&] { photos->getHotelImage(hotelDic); }), "finished 2 state 7");
    EXPECT_FALSE(photos->hotelImagesArray()->empty());
    auto introduction = make<HotelDetailService>();
    ASSERT_EQ(run([&] { introduction->gethotelIntroduce(hotelDic); }), "finished 2 state 10");
    ASSERT_EQ(introduction->hotelIntroduceArray()->size(), 1u);
    EXPECT_FALSE((*introduction->hotelIntroduceArray())[0]->traffic->empty());
    auto map = make<HotelDetailService>();
    ASSERT_EQ(run([&] {
                  // This call is given the hotel's position and a search word instead of the
                  // shared dictionary, so it relies on the coordinates from the list reply.
                  map->gethotelAroundOtherInfo(
                      Value::dictionary({{"lat", hotel.hotelLat}, {"lng", hotel.hotelLng}, {"key", "餐饮"}}));
              }),
              "finished 2 state 9");
    EXPECT_FALSE(map->hotelAroundInfoArray()->empty());

    // ---- booking without a guarantee ----
    auto bookingDic = [&](const PlanChoice& choice) {
        // Builds a new dictionary on each call, so the card fields added later do not reach the
        // plain booking.
        return Value::dictionary({{"hid", hotel.hotelId},
                                  {"rid", choice.room->roomId},
                                  {"pid", choice.plan["planid"]},
                                  {"tm1", kCheckIn},
                                  {"tm2", kCheckOut},
                                  {"rm", "1"},
                                  {"guest", "林小雨"},
                                  {"mobile", "10012345699"},
                                  {"end", choice.arrival}});
    };
    auto expectOrder = [&](const OrderDetailService& form, const PlanChoice& choice) {
        // ASSERT_EQ returns without a value, so this lambda has to return void. The size is
        // checked first because the next line reads element 0.
        ASSERT_EQ(form.orderArray()->size(), 1u);
        const OrderItem& order = *(*form.orderArray())[0];
        EXPECT_TRUE(order.orderError.isNull()) << order.orderError.description();
        EXPECT_FALSE(order.orderId.asString().empty());
        EXPECT_EQ(order.hotelName, hotel.hotelName);
        EXPECT_EQ(order.xinghao, choice.room->roomName);
        EXPECT_EQ(order.rooms, Value("1"));
        EXPECT_EQ(order.startTime, Value(kCheckIn));
        EXPECT_EQ(order.endTime, Value(kCheckOut));
        // Ties the order to the room reply: the price must equal the chosen plan's total, not a
        // figure written into the test.
        EXPECT_EQ(order.z_price, choice.plan["totalprice"]) << "the price the detail screen showed";
        EXPECT_TRUE(order.key.isString());
        EXPECT_TRUE(order.orderstatus.isString());
    };
    auto plainForm = make<OrderDetailService>();
    // A booking is a change, so its ending is heard as "ended ... done" through the outcome
    // delegate that heardBy supplies, not as "finished" like the reads above.
    ASSERT_EQ(run([&] { plainForm->getOrderDetailList(bookingDic(*plain), heardBy(*plainForm)); }),
              "ended 4 done state 0");
    expectOrder(*plainForm, *plain);

    // ---- booking with a new card ----
    auto cardForm = make<OrderDetailService>();
    Value withCard = bookingDic(*guaranteed);
    // The list type is spelled out because nested braces alone give the loop no type to deduce.
    for (const auto& [key, value] :
         std::initializer_list<std::pair<std::string, Value>>{{"ishold", "0"},
                                                              {"numberCard", "0411111111111116"},
                                                              {"YCard", "2030"},
                                                              {"MCard", "12"},
                                                              {"guestName", "林小雨"},
                                                              {"CFIndex", "0"},
                                                              {"guestNmber", "110101199001011234"},
                                                              {"ccv2", "737"},
                                                              {"bank", "ICBC"}})
        withCard.set(key, value);
    ASSERT_EQ(run([&] { cardForm->getOrderDetailList(withCard, heardBy(*cardForm)); }),
              "ended 4 done state 0");
    expectOrder(*cardForm, *guaranteed);

    // The service holds both orders; the card one as guaranteed.
    std::string cardOrder = (*cardForm->orderArray())[0]->orderId.asString();
    EXPECT_TRUE(server.withState([&](booking::ServiceState& state) {
        const booking::Order* order = state.order(cardOrder);
        return order && order->iscard == "1" && order->latetime == guaranteed->arrival;
    }));
    EXPECT_NE((*plainForm->orderArray())[0]->orderId, (*cardForm->orderArray())[0]->orderId);

    // ---- the order detail: not yet in the pass wallet ----
    ASSERT_EQ(run([&] { cardForm->getHotelOrderPassBookStatus(Value(cardOrder)); }), "finished 4 state 3");
    EXPECT_EQ(cardForm->orderStatus_PK(), Value("0"));
    EXPECT_EQ(cardForm->orderArray()->size(), 1u) << "the booking's outcome stays for the result screen";
}

} // namespace
} // namespace lirvo::testing
