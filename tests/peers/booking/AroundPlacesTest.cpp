// The places around the stand-in's hotels that the surroundings map relies
// on: one hotel with places of every category (some without telephone, each
// with its distance), another around which one category has none.

#include "ServiceClient.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace booking::test {
namespace {

class AroundPlacesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.start()); }

    Answer places(double lat, double lng, const std::string& category) {
        char latText[32], lngText[32];
        std::snprintf(latText, sizeof latText, "%f", lat);
        std::snprintf(lngText, sizeof lngText, "%f", lng);
        return client.get("/v20/getAround.php", {{"lat", latText},
                                                 {"lng", lngText},
                                                 {"key", category},
                                                 {"code", client.code({latText, lngText})}});
    }

    BookingServer server;
    ServiceClient client{server};
};

TEST_F(AroundPlacesTest, OneHotelHasPlacesOfEveryCategoryAndAnotherLacksShops) {
    int withoutTelephone = 0;
    for (const char* category : {"餐饮", "娱乐", "景点", "购物", "取款机"}) {
        SCOPED_TRACE(category);
        const Answer answer = places(39.892782, 116.437383, category); // hotel 1001
        ASSERT_TRUE(answer.ok()) << answer.body;
        const auto& result = answer.json["result"];
        ASSERT_TRUE(result.is_array());
        EXPECT_FALSE(result.empty());
        for (const auto& place : result) {
            EXPECT_FALSE(place.value("distance", "").empty());
            withoutTelephone += place.value("telephone", "").empty() ? 1 : 0;
        }
    }
    EXPECT_GT(withoutTelephone, 0);

    const Answer none = places(39.936986, 116.416544, "购物"); // hotel 1033
    ASSERT_TRUE(none.ok()) << none.body;
    EXPECT_TRUE(none.json["result"].empty());
}

} // namespace
} // namespace booking::test
