/*
 * Checks the one request of HotelService, for hotel details: the id goes out as hid, the reply
 * empties the list the service shares with its screens, and a dropped connection ends in failure
 * with an alert.
 */
#include "ServiceCallTest.h"

#include "service/HotelService.h"

namespace lirvo::testing {
namespace {

using core::Value;

const char* const kHotelInfoPath = "/utf-8/hotelinfo.php";

class HotelServiceTest : public ServiceCallTest {
protected:
    std::shared_ptr<HotelService> service = make<HotelService>();
};

TEST_F(HotelServiceTest, TheOlderHotelInformationIsAskedAndNothingOfItKept) {
    auto hotels = service->hotelArray(); // a screen keeps the list
    // Gives the reply something to remove. Seeing the list empty through this handle means the
    // service clears the shared list instead of putting a new one in its place.
    hotels.append(Value("left from before"));
    EXPECT_EQ(run([&] { service->getHotelDetails(Value("1001")); }), "finished 1 state 0");
    booking::LoggedRequest sent = lastRequest(kHotelInfoPath);
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.rawQuery, "hid=1001");
    EXPECT_EQ(service->hotelServiceState(), HotelService::kHotelDetailsState);
    EXPECT_TRUE(hotels.empty()) << "the reply empties the list";

    hotels.append(Value("left from before"));
    // A null id does not stop the request; it is sent as the text (null).
    EXPECT_EQ(run([&] { service->getHotelDetails(Value()); }), "finished 1 state 0");
    EXPECT_EQ(lastRequest(kHotelInfoPath).rawQuery, "hid=(null)");
    EXPECT_TRUE(service->hotelArray().empty());
    EXPECT_TRUE(alertMessages().empty());
}

TEST_F(HotelServiceTest, ADroppedConnectionFailsWithTheConnectionAlert) {
    server.dropConnection(kHotelInfoPath);
    EXPECT_EQ(run([&] { service->getHotelDetails(Value("1001")); }), "failed 1");
    // Comparing the whole list also proves that there was exactly one alert.
    EXPECT_EQ(alertMessages(), std::vector<std::string>{
                                   std::string(ServiceBase::kConnectionFailedMessageStart) +
                                   Constants::bookingHotline() + ServiceBase::kConnectionFailedMessageEnd});
}

} // namespace
} // namespace lirvo::testing
