/*
 * Drives an image picker without a real camera: a test presents it, hands it a picture with pick()
 * and checks what the delegate received. Screen is both the presenter and the delegate, and it
 * dismisses the picker from inside the callback. The available sources, the current picker and the
 * event log are static, so the fixture resets them around each test.
 */
#include "photos/ImagePickerController.h"
#include "support/ManualClock.h"
#include "ui/Window.h"
#include "uitest/Environment.h"

#include <gtest/gtest.h>

namespace {

using photos::ImagePickerController;

class Screen final : public ui::ViewController, public photos::ImagePickerControllerDelegate {
public:
    void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController& picker,
                                                            const photos::PickedMediaInfo& info) override {
        // Each pick adds two entries, the image and then the camera model, so tests compare them
        // in pairs. A missing image becomes "none" and is not dereferenced.
        picked.push_back(info.originalImage ? info.originalImage->description() : "none");
        picked.push_back(info.mediaMetadata["{TIFF}"]["Model"].stringValue());
        picker.dismissViewControllerAnimated(false);
    }
    std::vector<std::string> picked;
};

class ImagePickerControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::test::resetKit();
        ImagePickerController::resetForTesting();
        window = std::make_shared<ui::Window>();
        window->makeKeyAndVisible();
        screen = std::make_shared<Screen>();
        window->addSubview(screen->view());
        // The window settles first, so that a test presents from a screen already in place.
        ui::test::settle();
    }
    void TearDown() override { ImagePickerController::resetForTesting(); }

    support::ManualClock clock;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<Screen> screen;
};

TEST_F(ImagePickerControllerTest, SourcesAreSettingsOfThePhone) {
    EXPECT_FALSE(ImagePickerController::isSourceTypeAvailable(ImagePickerController::SourceType::Camera));
    ImagePickerController::setSourceTypeAvailable(ImagePickerController::SourceType::Camera, true);
    EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(ImagePickerController::SourceType::Camera));
    // Each source has its own switch: turning on the camera leaves the photo library off.
    EXPECT_FALSE(
        ImagePickerController::isSourceTypeAvailable(ImagePickerController::SourceType::PhotoLibrary));
    ImagePickerController::resetForTesting();
    EXPECT_FALSE(ImagePickerController::isSourceTypeAvailable(ImagePickerController::SourceType::Camera));
}

TEST_F(ImagePickerControllerTest, APresentedPickerHandsItsPictureToItsDelegateAndIsRecorded) {
    auto picker = ImagePickerController::create();
    picker->setSourceType(ImagePickerController::SourceType::Camera);
    picker->setDelegate(screen);
    ASSERT_TRUE(screen->presentViewController(picker, false));
    ui::test::settle();
    // The picker counts as current once its presentation has settled, and no longer after the
    // delegate has dismissed it.
    ASSERT_EQ(ImagePickerController::current(), picker);
    picker->pick(
        ui::Image::imageWithColor(ui::Color::whiteColor(), {3, 2}, 1),
        core::Value::dictionary({{"{TIFF}", core::Value::dictionary({{"Model", core::Value("X 1")}})}}));
    ui::test::settle();
    // The description spells out colour, size and scale, so a white 3 by 2 image at scale 1 reads
    // "3x2@1".
    EXPECT_EQ(screen->picked, (std::vector<std::string>{"solid rgba(255,255,255,1) 3x2@1", "X 1"}));
    EXPECT_FALSE(ImagePickerController::current());
    // "picked" comes before "dismissed" because the dismissal is the delegate's answer to the
    // pick.
    EXPECT_EQ(ImagePickerController::events(),
              (std::vector<std::string>{"presented camera", "picked solid rgba(255,255,255,1) 3x2@1",
                                        "dismissed camera"}));
}

TEST_F(ImagePickerControllerTest, APickerWhoseDelegateIsGoneTellsNobody) {
    auto picker = ImagePickerController::create();
    {
        // The test's only reference ends with this block, so the later pick finds no delegate
        // unless the picker itself kept it alive.
        auto gone = std::make_shared<Screen>();
        picker->setDelegate(gone);
    }
    // The pick is still logged without an image, a presentation or a delegate. No dismissal
    // follows, since that is the delegate's doing.
    picker->pick(nullptr, {});
    EXPECT_EQ(ImagePickerController::events(), (std::vector<std::string>{"picked no image"}));
}

} // namespace
