/*
 * Tests choosing photos from the library for the upload screen: the sheet opens the album list, a
 * row opens that album's grid, taps select photos, and the "over" action adds them to the upload
 * screen's list. Albums are built in memory and set on the shared library before the album list
 * opens. The grid reads its album on the background queue, which the fixture holds, so a grid
 * stays empty until a test runs the held work and lets the result settle. The last two tests use
 * that gap, and the one before the library answers, to pop a screen too early.
 */
#include "src/review/PhotoUploadTestSupport.h"

#include "core/GlobalQueue.h"
#include "photos/AssetsLibrary.h"
#include "review/LibraryAssetCell.h"
#include "review/PhotoFirstViewController.h"
#include "review/PhotoSecondViewController.h"
#include "ui/TableView.h"

#include <gtest/gtest.h>

namespace lirvo::testing {
namespace {

// The upload screen with the library picker: the stand-in library is built
// here, and the album grid's background read is held so each test runs it
// when it wants.
class PhotoLibraryPickerTest : public PhotoUploadTest {
protected:
    void SetUp() override {
        PhotoUploadTest::SetUp();
        PhotoFirstViewController::registerScreen();
        PhotoSecondViewController::registerScreen();
        photos::AssetsLibrary::resetForTesting();
        // Set before any test opens an album, so no read can start on its own.
        core::GlobalQueue::holdForTesting(true);
    }
    void TearDown() override {
        // Work that a test left held is dropped before the hold ends, so it cannot run once the
        // hold is off or reach the next test.
        core::GlobalQueue::discardHeldWork();
        core::GlobalQueue::holdForTesting(false);
        photos::AssetsLibrary::resetForTesting();
        PhotoUploadTest::TearDown();
    }

    // Asset i: a 60 x 40 + i picture, metadata naming it, none for every third.
    static photos::AssetPtr asset(int i) {
        // Asset 4 gets latitude "31.24", longitude "121.44", day 05 and model "Cam4". Assets 2, 5
        // and 8 get no metadata. The day is i % 9 + 1, which keeps it one digit after the zero.
        core::Value meta = i % 3 == 2 ? core::Value()
                                      : metadata("31.2" + std::to_string(i), "121.4" + std::to_string(i),
                                                 "2013:02:0" + std::to_string(i % 9 + 1) + " 10:00:00",
                                                 "Cam" + std::to_string(i));
        // The height 40 + i marks the asset: a record whose image is 44 high came from asset 4.
        return photos::Asset::create(picture(8, 8, static_cast<std::uint8_t>(i)), picture(60, 40 + i), meta);
    }
    static photos::AssetsGroupPtr album(const std::string& name, int type, int count) {
        std::vector<photos::AssetPtr> assets;
        for (int i = 0; i < count; ++i)
            assets.push_back(asset(i));
        return photos::AssetsGroup::create(name, type, std::move(assets));
    }

    // The upload screen with `existing` camera photos, its library button
    // tapped: the albums on top.
    std::shared_ptr<PhotoFirstViewController> openAlbums(PUFirstViewController& upload) {
        // EXPECT is used because ASSERT only works in a function that returns nothing. The cast
        // below gives null when another screen is on top, so callers check the result.
        EXPECT_TRUE(ui::test::tap(*upload.addCell()));
        finishSlides();
        EXPECT_TRUE(tapAction(upload, "addPhotoAction"));
        finishSlides();
        return std::dynamic_pointer_cast<PhotoFirstViewController>(top());
    }
    std::shared_ptr<PhotoSecondViewController> openAlbum(PhotoFirstViewController& albums, int row) {
        // The row is chosen through the table's delegate call, not by a touch. The grid is pushed
        // and its slide finished first; only then does the held read run, and settleApp() brings
        // the photos to the grid.
        albums.didSelectRowAtIndexPath(*albums.tableView(), ui::IndexPath::indexPathForRow(row, 0));
        finishSlides();
        core::GlobalQueue::runHeldWork();
        settleApp();
        return std::dynamic_pointer_cast<PhotoSecondViewController>(top());
    }
    // A finger on photo `index` of the grid.
    void tapPhoto(PhotoSecondViewController& grid, int index) {
        // Rows hold four photos, so index 6 is row 1, column 2.
        const auto path = ui::IndexPath::indexPathForRow(index / 4, 0);
        // A row outside the visible part has no cell to tap, so it is scrolled into view first.
        // Without animation it is in place by the next step.
        grid.tableView()->scrollToRowAtIndexPath(path, ui::TableViewScrollPosition::Middle, false);
        settleApp();
        auto cell =
            std::dynamic_pointer_cast<LibraryAssetCell>(grid.tableView()->cellForRowAtIndexPath(path));
        ASSERT_TRUE(cell);
        // The frame depends on how many photos the row holds, because a short last row is centred
        // and its first photo does not sit where a full row's does.
        const ui::Rect frame = LibraryAssetCell::frameAt(
            index % 4, static_cast<int>(cell->rowAssets().size()), cell->bounds().size.width);
        // Converts the middle of the thumbnail to window coordinates, so that the tap goes through
        // normal touch handling.
        ASSERT_TRUE(ui::test::tapAt(cell->convertPointToView({frame.midX(), frame.midY()}, nullptr)));
        settleApp();
    }
};

TEST_F(PhotoLibraryPickerTest, AlbumsListSavedPhotosFirstWithCounts) {
    signIn();
    // Two albums share a name and Holidays comes first, so the check on entry 0 passes only if the
    // list is ordered by type. The counts 9 and 1 tell the two Camera Rolls apart.
    photos::AssetsLibrary::setGroupsForTesting(
        {album("Holidays", photos::AssetsGroup::kTypeAlbum, 3),
         album("Camera Roll", photos::AssetsGroup::kTypeSavedPhotos, 9),
         album("Camera Roll", photos::AssetsGroup::kTypeAlbum, 1)});
    auto upload = pushUploadScreen("9");
    auto albums = openAlbums(*upload);
    ASSERT_TRUE(albums);
    // The album list is handed the number of photos that may still be chosen: 9 with an allowance
    // of "9" and an empty list.
    EXPECT_EQ(9, albums->Ke_());
    ASSERT_EQ(3u, albums->assetGroups().size());
    EXPECT_EQ(photos::AssetsGroup::kTypeSavedPhotos, albums->assetGroups()[0]->type());
    EXPECT_TRUE(screenShowsText("Camera Roll (9)"));
    EXPECT_TRUE(screenShowsText("Holidays (3)"));
    EXPECT_TRUE(screenShowsText("我的照片"));
}

TEST_F(PhotoLibraryPickerTest, RefusedLibraryShowsAlbumError) {
    signIn();
    // Has to be set before the album list opens, since that screen asks for the library as it
    // appears.
    photos::AssetsLibrary::setAccessRefusedForTesting(true);
    auto upload = pushUploadScreen("9");
    auto albums = openAlbums(*upload);
    ASSERT_TRUE(albums);
    EXPECT_TRUE(albums->assetGroups().empty());
    ASSERT_EQ(1u, ui::test::alerts().size());
    EXPECT_EQ("Album Error: User denied access - This app does not have access to your photos or videos.",
              ui::test::alerts()[0].message);
    ASSERT_TRUE(ui::test::pressAlertButton("Ok"));
}

TEST_F(PhotoLibraryPickerTest, GridOfNineIsRowsOfFourFourOneCentred) {
    signIn();
    photos::AssetsLibrary::setGroupsForTesting(
        {album("Camera Roll", photos::AssetsGroup::kTypeSavedPhotos, 9)});
    auto upload = pushUploadScreen("9");
    auto albums = openAlbums(*upload);
    auto grid = openAlbum(*albums, 0);
    ASSERT_TRUE(grid);
    // Nine photos at four to a row make rows of 4, 4 and 1.
    EXPECT_EQ(3, grid->tableView()->numberOfRowsInSection(0));
    EXPECT_EQ(4u, grid->assetsForIndexPath(ui::IndexPath::indexPathForRow(0, 0)).size());
    EXPECT_EQ(1u, grid->assetsForIndexPath(ui::IndexPath::indexPathForRow(2, 0)).size());
    auto last = std::dynamic_pointer_cast<LibraryAssetCell>(
        grid->tableView()->cellForRowAtIndexPath(ui::IndexPath::indexPathForRow(2, 0)));
    ASSERT_TRUE(last); // the newest row is in view
    const double width = last->bounds().size.width;
    // A thumbnail is 75 wide, so a lone one starts at half of what is left: 122.5 in a cell 320
    // wide.
    EXPECT_DOUBLE_EQ((width - 75) / 2, last->imageViewArray()[0]->frame().origin.x);
    auto first = std::dynamic_pointer_cast<LibraryAssetCell>(
        grid->tableView()->cellForRowAtIndexPath(ui::IndexPath::indexPathForRow(0, 0)));
    // The grid opens at its newest row, so the first row may be out of view and have no cell.
    if (first) {
        // Four thumbnails of 75 with gaps of 4 take 312, and each starts 79 after the one before.
        // In a cell 320 wide the fourth starts at 4 + 237 = 241.
        EXPECT_DOUBLE_EQ((width - 312) / 2 + 79 * 3, first->imageViewArray()[3]->frame().origin.x);
    }
    // A tap between two thumbnails hits none.
    const ui::Rect frame = LibraryAssetCell::frameAt(0, 1, width);
    // Two points left of the thumbnail must miss, and two points inside its left edge, at the same
    // height, must select it.
    last->tapAt({frame.origin.x - 2, 30});
    EXPECT_TRUE(grid->arr().empty());
    last->tapAt({frame.origin.x + 2, 30});
    EXPECT_EQ(1u, grid->arr().size());
    EXPECT_FALSE(last->overlayViewArray()[0]->isHidden());
}

// allowed is how many library photos may be selected when existing photos are already in the
// upload list.
struct LimitCase {
    std::string picnums;
    int existing;
    int allowed;
};

TEST_F(PhotoLibraryPickerTest, SelectionLimitIsTheAllowanceLessPhotosInTheList) {
    // 9 - 2 gives 7 and 4 - 1 gives 3. An allowance of 12 counts as nine, so an empty list gives
    // 9.
    for (const LimitCase& c : {LimitCase{"9", 2, 7}, LimitCase{"4", 1, 3}, LimitCase{"12", 0, 9}}) {
        SCOPED_TRACE(c.picnums);
        signIn();
        // Twelve photos leave one more to tap in every case, even after nine are selected.
        photos::AssetsLibrary::setGroupsForTesting(
            {album("Camera Roll", photos::AssetsGroup::kTypeSavedPhotos, 12)});
        auto upload = pushUploadScreen(c.picnums);
        for (int i = 0; i < c.existing; ++i)
            takePhoto(*upload, picture(30, 20));
        auto albums = openAlbums(*upload);
        auto grid = openAlbum(*albums, 0);
        ASSERT_TRUE(grid);
        for (int i = 0; i < c.allowed; ++i)
            tapPhoto(*grid, i);
        EXPECT_EQ(static_cast<std::size_t>(c.allowed), grid->arr().size());
        EXPECT_TRUE(ui::test::alerts().empty());
        tapPhoto(*grid, c.allowed);
        EXPECT_EQ(static_cast<std::size_t>(c.allowed), grid->arr().size());
        // The refused photo must not be marked either, or the grid would show a choice that arr()
        // does not hold.
        EXPECT_FALSE(grid->libraryAssets()[static_cast<std::size_t>(c.allowed)]->selected());
        ASSERT_EQ(std::vector<std::string>{"最多选取9张照片"}, alertMessages());
        pressOk();
        // The alert is closed first. Photo 0 is then given up and the photo refused before takes
        // its place, which leaves the number unchanged.
        tapPhoto(*grid, 0); // deselect one: another may be taken
        tapPhoto(*grid, c.allowed);
        EXPECT_EQ(static_cast<std::size_t>(c.allowed), grid->arr().size());
        EXPECT_TRUE(ui::test::alerts().empty());
        // Pops the stack directly, since back() on an upload screen with photos would ask first.
        stack->popToRootViewControllerAnimated(false);
        settleApp();
    }
}

TEST_F(PhotoLibraryPickerTest, DoneAddsRecordsInSelectionOrderAndReturns) {
    signIn();
    // The album is kept so that its assets can be asked at the end how often their full-screen
    // image was requested.
    auto roll = album("Camera Roll", photos::AssetsGroup::kTypeSavedPhotos, 6);
    photos::AssetsLibrary::setGroupsForTesting({roll});
    auto upload = pushUploadScreen("9");
    // This camera photo takes index 0, so the library photos start at index 1.
    takePhoto(*upload, picture(30, 20));
    auto albums = openAlbums(*upload);
    auto grid = openAlbum(*albums, 0);
    ASSERT_TRUE(grid);
    for (int index : {4, 1, 2})
        tapPhoto(*grid, index);
    ASSERT_TRUE(tapAction(*grid, "over"));
    finishSlides();
    EXPECT_EQ(upload, top());
    const PhotoList& list = *upload->allArray();
    ASSERT_EQ(4u, list.size());
    // 4 then 1 then 2; asset 2 has no metadata.
    EXPECT_EQ(44, list[1]->image->size().height);
    EXPECT_EQ("31.24", list[1]->Latitude);
    EXPECT_EQ("121.44", list[1]->Longitude);
    EXPECT_EQ("2013:02:05 10:00:00", list[1]->DateTime);
    EXPECT_EQ("Cam4", list[1]->Model);
    EXPECT_EQ(41, list[2]->image->size().height);
    EXPECT_EQ(42, list[3]->image->size().height);
    EXPECT_EQ("", list[3]->Latitude);
    EXPECT_EQ("", list[3]->Model);
    EXPECT_EQ(PhotoRecord::kNoCategoryTitle, list[3]->title);
    // Full-screen images only for the selected photos.
    int requests = 0;
    // Goes through all six assets, so a request for a photo that was not selected would show, as
    // would a second one for a selected photo.
    roll->enumerateAssets([&](const photos::AssetPtr& a, int index, bool&) {
        requests += a->fullScreenRequests();
        EXPECT_EQ(index == 4 || index == 1 || index == 2 ? 1 : 0, a->fullScreenRequests()) << index;
    });
    EXPECT_EQ(3, requests);
    EXPECT_TRUE(upload->tileAt(3));
}

TEST_F(PhotoLibraryPickerTest, DoneWithNothingSelectedJustReturns) {
    signIn();
    photos::AssetsLibrary::setGroupsForTesting(
        {album("Camera Roll", photos::AssetsGroup::kTypeSavedPhotos, 2)});
    auto upload = pushUploadScreen("9");
    auto grid = openAlbum(*openAlbums(*upload), 0);
    ASSERT_TRUE(grid);
    ASSERT_TRUE(tapAction(*grid, "over"));
    finishSlides();
    EXPECT_EQ(upload, top());
    EXPECT_TRUE(upload->allArray()->empty());
}

TEST_F(PhotoLibraryPickerTest, GridPoppedBeforeTheAlbumIsReadHearsNothing) {
    signIn();
    photos::AssetsLibrary::setGroupsForTesting(
        {album("Camera Roll", photos::AssetsGroup::kTypeSavedPhotos, 5)});
    auto upload = pushUploadScreen("9");
    auto albums = openAlbums(*upload);
    // openAlbum() is not used because it would run the held read, which has to wait until the grid
    // has been popped.
    albums->didSelectRowAtIndexPath(*albums->tableView(), ui::IndexPath::indexPathForRow(0, 0));
    finishSlides();
    // A weak pointer, so that the test itself does not keep the grid alive.
    std::weak_ptr<PhotoSecondViewController> weak =
        std::dynamic_pointer_cast<PhotoSecondViewController>(top());
    ASSERT_TRUE(weak.lock());
    EXPECT_EQ(1u, core::GlobalQueue::heldCount()); // the read is held
    stack->popViewControllerAnimated(false);
    finishSlides();
    EXPECT_EQ(albums, top());
    EXPECT_EQ(1u, core::GlobalQueue::runHeldWork()); // it ends after the screen has gone
    settleApp();
    // Checked after the read has run, so neither the stack nor the finished work may still hold
    // the grid.
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(albums, top());
}

TEST_F(PhotoLibraryPickerTest, AlbumsPoppedBeforeTheLibraryAnswersHearNothing) {
    signIn();
    photos::AssetsLibrary::setGroupsForTesting(
        {album("Camera Roll", photos::AssetsGroup::kTypeSavedPhotos, 5)});
    // With access refused, an answer that still reached the screen would raise the album error,
    // which makes a late callback visible.
    photos::AssetsLibrary::setAccessRefusedForTesting(true);
    auto upload = pushUploadScreen("9");
    ASSERT_TRUE(ui::test::tap(*upload->addCell()));
    finishSlides();
    // Created and pushed by hand, because openAlbums() lets the app settle and the library would
    // answer before the pop.
    auto albums = ScreenFactory::shared().create(PhotoFirstViewController::kClassName);
    stack->pushViewController(albums, false);
    stack->popViewControllerAnimated(false);
    // Gives up the test's own reference before anything runs, so the screen can go before the
    // answer comes.
    albums.reset();
    finishSlides();
    EXPECT_TRUE(ui::test::alerts().empty());
}

} // namespace
} // namespace lirvo::testing
