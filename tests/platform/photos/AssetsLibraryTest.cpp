/*
 * Checks how the photo library lists its groups and how assets make and count their images. The
 * groups and the refusal of access are static test settings, made before the enumeration starts
 * and reset around each test. Enumeration answers through callbacks once the main loop runs,
 * either with the groups and a closing null or with a failure. Images can be given up front or
 * made by a function on first read.
 */
#include "photos/AssetsLibrary.h"
#include "uitest/Environment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using photos::AssetsGroup;
using photos::AssetsLibrary;

class AssetsLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::test::resetKit();
        AssetsLibrary::resetForTesting();
    }
    void TearDown() override { AssetsLibrary::resetForTesting(); }

    // The assets have no images, because these tests look only at a group's name, type and number
    // of assets.
    static photos::AssetsGroupPtr group(const std::string& name, int type, int count) {
        std::vector<photos::AssetPtr> assets;
        for (int i = 0; i < count; ++i)
            assets.push_back(photos::Asset::create(nullptr, nullptr, core::Value()));
        return AssetsGroup::create(name, type, std::move(assets));
    }
};

TEST_F(AssetsLibraryTest, GroupsArriveOnePerTurnThenTheEnd) {
    AssetsLibrary::setGroupsForTesting({group("Holidays", AssetsGroup::kTypeAlbum, 2),
                                        group("Camera Roll", AssetsGroup::kTypeSavedPhotos, 3),
                                        group("Faces", AssetsGroup::kTypeFaces, 1)});
    std::vector<std::string> heard;
    auto library = AssetsLibrary::create();
    // The types are flags joined by OR. Album and saved photos are asked for, so "Faces" is left
    // out although it is set.
    library->enumerateGroupsWithTypes(
        AssetsGroup::kTypeAlbum | AssetsGroup::kTypeSavedPhotos,
        [&](const photos::AssetsGroupPtr& g) {
            // A null group marks the end of the list, so it must be tested before its name is
            // read. A group gives its name and size, such as "Holidays 2".
            heard.push_back(g ? g->name() + " " + std::to_string(g->numberOfAssets()) : "end");
        },
        [&](const AssetsLibrary::Failure&) { heard.push_back("failed"); });
    EXPECT_TRUE(heard.empty()) << "nothing before the main loop runs";
    ui::test::settle();
    EXPECT_EQ(heard, (std::vector<std::string>{"Holidays 2", "Camera Roll 3", "end"}));
}

TEST_F(AssetsLibraryTest, RefusedAccessFailsWithDescriptionAndSuggestion) {
    AssetsLibrary::setGroupsForTesting({group("Camera Roll", AssetsGroup::kTypeSavedPhotos, 3)});
    AssetsLibrary::setAccessRefusedForTesting(true);
    std::vector<std::string> heard;
    // The test keeps no handle to this library, so the callbacks have to arrive without the caller
    // holding on to it.
    AssetsLibrary::create()->enumerateGroupsWithTypes(
        AssetsGroup::kTypeAll, [&](const photos::AssetsGroupPtr&) { heard.push_back("group"); },
        [&](const AssetsLibrary::Failure& failure) {
            heard.push_back(failure.localizedDescription);
            heard.push_back(failure.localizedRecoverySuggestion);
        });
    ui::test::settle();
    // One failure call adds exactly two entries, so this also shows that the group callback was
    // not called.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_FALSE(heard[0].empty());
    EXPECT_FALSE(heard[1].empty());
}

TEST_F(AssetsLibraryTest, AssetsCountTheirFullScreenReads) {
    auto asset = photos::Asset::create(nullptr, nullptr, core::Value());
    EXPECT_EQ(asset->fullScreenRequests(), 0);
    // Reads are counted even when there is no image to return.
    asset->fullScreenImage();
    asset->fullScreenImage();
    EXPECT_EQ(asset->fullScreenRequests(), 2);
    auto album = AssetsGroup::create("A", AssetsGroup::kTypeAlbum, {asset, asset, asset});
    int seen = 0;
    album->enumerateAssets([&](const photos::AssetPtr&, int index, bool& stop) {
        ++seen;
        // Stop is set anew on every visit: false at index 0, true at index 1. The walk therefore
        // ends after two of the three entries.
        stop = index == 1;
    });
    EXPECT_EQ(seen, 2);
}

TEST_F(AssetsLibraryTest, AFullScreenImageMadeOnRequestIsMadeOnceWhenFirstRead) {
    int made = 0;
    const auto picture = ui::Image::imageWithColor(ui::Color{1, 0, 0, 1}, {30, 20}, 1);
    // The function captures locals by reference; they are declared before the asset and so outlive
    // it.
    auto asset = photos::Asset::createMadeOnRequest(
        nullptr,
        [&] {
            ++made;
            return picture;
        },
        core::Value());
    EXPECT_EQ(made, 0) << "nothing is made before a screen asks";
    EXPECT_EQ(asset->fullScreenImage(), picture);
    EXPECT_EQ(asset->fullScreenImage(), picture);
    EXPECT_EQ(made, 1);
    // Reads and makings are counted apart: two reads, but one picture made and then kept.
    EXPECT_EQ(asset->fullScreenRequests(), 2);
}

TEST_F(AssetsLibraryTest, AThumbnailMadeOnRequestIsMadeOnceWhenFirstRead) {
    int thumbnails = 0;
    int fullScreens = 0;
    const auto small = ui::Image::imageWithColor(ui::Color{0, 1, 0, 1}, {3, 2}, 1);
    const auto large = ui::Image::imageWithColor(ui::Color{0, 0, 1, 1}, {30, 20}, 1);
    // Each image has its own function, and reading one must not run the other.
    auto asset = photos::Asset::createAllMadeOnRequest(
        [&] {
            ++thumbnails;
            return small;
        },
        [&] {
            ++fullScreens;
            return large;
        },
        core::Value());
    EXPECT_EQ(thumbnails + fullScreens, 0) << "nothing is made before a screen asks";
    EXPECT_EQ(asset->thumbnail(), small);
    EXPECT_EQ(asset->thumbnail(), small);
    EXPECT_EQ(thumbnails, 1);
    EXPECT_EQ(fullScreens, 0) << "a thumbnail makes no full-screen image";
    EXPECT_EQ(asset->fullScreenImage(), large);
    // Two thumbnail reads came before, yet the count is 1, as only full-screen reads are counted.
    EXPECT_EQ(asset->fullScreenRequests(), 1);
}

} // namespace
