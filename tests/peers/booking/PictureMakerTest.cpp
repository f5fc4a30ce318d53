// The image host's pictures: which ones the service's own texts name, and
// that a picture made ahead is the one a client gets.

#include "booking/PictureMaker.h"
#include "booking/MediaEndpoints.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace booking::test {
namespace {

using Wanted = PictureMaker::Wanted;

TEST(PictureMakerTest, PicturesNamedInTextsAtAnyDepthEachOnce) {
    struct Case {
        const char* what;
        Json value;
        std::vector<Wanted> named;
    };
    const Case cases[] = {
        {"a banner in an object",
         Json::parse(R"({"pic":"/interface/hotelpic.php?id=banner_spring&s=640"})"),
         {{"banner_spring", 640}}},
        {"deep, in order, each once",
         Json::parse(R"({"apps":[{"icon":"/interface/hotelpic.php?id=app_a&s=57"},
                                 {"icon":"/interface/hotelpic.php?id=app_b&s=57"},
                                 {"icon":"/interface/hotelpic.php?id=app_a&s=57"}],
                         "top":"/interface/hotelpic.php?id=app_a&s=114"})"),
         {{"app_a", 57}, {"app_b", 57}, {"app_a", 114}}},
        {"behind a host, the size first, no size",
         Json::parse(R"(["{server}/interface/hotelpic.php?s=300&id=h1", "/interface/hotelpic.php?id=h2"])"),
         {{"h1", 300}, {"h2", MediaEndpoints::kDefaultPictureWidth}}},
        {"sizes clamped as the address clamps them",
         Json::parse(R"(["/interface/hotelpic.php?id=h1&s=99999", "/interface/hotelpic.php?id=h2&s=2"])"),
         {{"h1", PictureMaker::kMaxWidth}, {"h2", PictureMaker::kMinWidth}}},
        {"lost, unnamed and unsafe ids are not made",
         Json::parse(R"(["/interface/hotelpic.php?id=missing_1&s=640", "/interface/hotelpic.php?s=640",
                         "/interface/hotelpic.php?id=../x&s=640", "/interface/hotelpic.php?id=&s=640"])"),
         {}},
        {"other texts and values", Json::parse(R"({"url":"/topic/spring.php","n":640,"pic":null})"), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MediaEndpoints::picturesNamedIn(c.value), c.named) << c.what;
}

TEST(PictureMakerTest, APictureMadeAheadIsTheOneEveryCallerGets) {
    const PictureMaker::Picture onDemand = PictureMaker().picture("banner_spring", 640);
    ASSERT_EQ(onDemand.contentType, "image/jpeg");

    PictureMaker maker;
    maker.makeAhead({{"banner_spring", 640}, {"app_a", 57}});
    // Callers that come while it is being made wait for it.
    std::vector<PictureMaker::Picture> got(4);
    std::vector<std::thread> callers;
    for (auto& picture : got)
        callers.emplace_back([&maker, &picture] { picture = maker.picture("banner_spring", 640); });
    for (auto& caller : callers)
        caller.join();
    for (const auto& picture : got) {
        EXPECT_EQ(picture.contentType, onDemand.contentType);
        EXPECT_EQ(picture.bytes, onDemand.bytes);
    }
    EXPECT_EQ(maker.picture("app_a", 57).contentType, "image/png");
}

TEST(PictureMakerTest, AMakerThatGoesStopsMakingAhead) {
    auto maker = std::make_unique<PictureMaker>();
    std::vector<Wanted> many;
    for (int i = 0; i < 200; ++i)
        many.push_back({"h" + std::to_string(i), PictureMaker::kMaxWidth});
    maker->makeAhead(many);
    // Returns after at most the picture in hand, and its thread is gone with
    // it (the sanitizer build would see a thread using a freed maker).
    maker.reset();
}

} // namespace
} // namespace booking::test
