/*
 * Common ground for the photo tests: a fixture with the photo screens registered and a camera
 * available, plus helpers that act as the user would. A test normally calls signIn(), then
 * pushUploadScreen(), then takePhoto() and chooseCategory(), which work through the real cells,
 * sheets and screens and wait for each slide to finish. Further helpers build pictures, metadata
 * and stay records, or have python read an upload independently of the app's own code. The ASSERT
 * checks inside the helpers end only the helper, so a test goes on after a failed one.
 */
#pragma once

#include "src/user/AccountTestSupport.h"

#include "booking/LoggedRequest.h"
#include "core/DateFormat.h"
#include "imaging/Bitmap.h"
#include "photos/ImagePickerController.h"
#include "review/CameraHotelListViewController.h"
#include "review/CustomUploadView.h"
#include "review/PUFirstViewController.h"
#include "review/PhotoTitleViewController.h"
#include "service/MyLirvoService.h"
#include "ui/Label.h"

#include <fstream>

namespace lirvo::testing {

// The account screens' phone with the photo flow's screens registered, a
// camera, and the stand-in's member signed in.
class PhotoUploadTest : public AccountScreenTest {
protected:
    static constexpr const char* kUploadPath = "/v20/postUserImage.php";
    static constexpr const char* kStaysPath = "/v20/userUpableHotelList.php";

    void SetUp() override {
        AccountScreenTest::SetUp();
        // Fixes the time zone so that dates do not depend on the machine running the tests.
        ASSERT_TRUE(core::dates::setTimeZone("Asia/Shanghai"));
        CameraHotelListViewController::registerScreen();
        PUFirstViewController::registerScreen();
        PhotoTitleViewController::registerScreen();
        photos::ImagePickerController::resetForTesting();
        // Must follow the reset, which would take the camera away again.
        photos::ImagePickerController::setSourceTypeAvailable(
            photos::ImagePickerController::SourceType::Camera, true);
    }
    void TearDown() override {
        // The picker's state is static and would otherwise carry over into the next test.
        photos::ImagePickerController::resetForTesting();
        AccountScreenTest::TearDown();
    }

    // Signs the stand-in's first member in, as the login screen does.
    void signIn() {
        auto service = std::make_shared<MyLirvoService>();
        service->userLogin(core::Value::dictionary({{"mobile", "10012345601"}, {"password", "lirvo1234"}}));
        // The login reply comes back through the main loop, so loginDictionary() can be used only
        // after this.
        settleApp();
        ASSERT_TRUE(MyLirvoObject::sharedMyLirvoObject()->fillFromLoginReply(service->loginDictionary()));
    }
    static std::string userid() { return MyLirvoObject::sharedMyLirvoObject()->userid(); }

    // A camera picture: every pixel of one colour, so each size encodes differently.
    static ui::ImagePtr picture(int width, int height, std::uint8_t shade = 90) {
        // Only the first colour value follows shade, so two pictures of one size still differ when
        // their shades do.
        auto bitmap = imaging::Bitmap::filled(width, height, shade, 120, 200, 255);
        return ui::Image::imageWithBitmap(std::make_shared<const imaging::Bitmap>(std::move(*bitmap)));
    }
    static core::Value metadata(const std::string& lat, const std::string& lng, const std::string& time,
                                const std::string& model) {
        // Follows the layout of camera metadata: position under "{GPS}", time and model under
        // "{TIFF}".
        return core::Value::dictionary(
            {{"{GPS}",
              core::Value::dictionary({{"Latitude", core::Value(lat)}, {"Longitude", core::Value(lng)}})},
             {"{TIFF}",
              core::Value::dictionary({{"DateTime", core::Value(time)}, {"Model", core::Value(model)}})}});
    }

    // A stay record as the list hands it on.
    static core::Value stay(const std::string& picnums, const std::string& orderid = "13030100002") {
        // Each value is a string, picnums too, which is why tests pass counts such as "12" as
        // text.
        return core::Value::dictionary({{"hotelname", core::Value("云岫酒店")},
                                        {"xinghao", core::Value("豪华大床房")},
                                        {"rztm", core::Value("2013-02-04")},
                                        {"picnums", core::Value(picnums)},
                                        {"orderid", core::Value(orderid)}});
    }

    std::shared_ptr<PUFirstViewController> pushUploadScreen(const std::string& picnums,
                                                            const std::string& orderid = "13030100002") {
        return pushScreen<PUFirstViewController>(PUFirstViewController::kClassName,
                                                 ScreenValues().set("beforeDic", stay(picnums, orderid)));
    }

    // The camera takes a picture for the screen: the add cell, the sheet's camera button, the picker.
    void takePhoto(PUFirstViewController& screen, ui::ImagePtr image, core::Value meta = {}) {
        // Fails once the list is full, because the add cell is gone by then.
        ASSERT_TRUE(screen.addCell());
        ASSERT_TRUE(ui::test::tap(*screen.addCell()));
        finishSlides();
        ASSERT_TRUE(tapAction(screen, "openCermaAction"));
        finishSlides();
        // The picker exists only after the sheet's camera action has presented it, so the slide
        // has to be finished before this.
        auto picker = photos::ImagePickerController::current();
        ASSERT_TRUE(picker);
        picker->pick(std::move(image), std::move(meta));
        finishSlides();
    }
    // Gives photo `index` a category on the category screen.
    void chooseCategory(PUFirstViewController& screen, int index, const std::string& label) {
        auto tile = screen.tileAt(index);
        ASSERT_TRUE(tile);
        // Opens the category screen only for a photo that has not failed; after a failed upload
        // the same tap shows an alert, so choose the category before sending.
        ASSERT_TRUE(ui::test::tap(tile->photoButton()));
        finishSlides();
        auto category = std::dynamic_pointer_cast<PhotoTitleViewController>(top());
        ASSERT_TRUE(category);
        ASSERT_TRUE(ui::test::tapText(label));
        ASSERT_TRUE(tapAction(*category, "SureAction:"));
        finishSlides();
    }
    bool waitForUploads(std::size_t count) {
        // The requests must have arrived before the app settles, or their replies could still be
        // on the way when the test looks at the screen.
        return server.waitForRequests(kUploadPath, count, 10) && settleApp();
    }

    // python's email package over the raw multipart body, with the file's own bytes
    // from the stand-in's store: one line per part, "name|filename|type|value or PNG size".
    std::string pythonParts(const booking::LoggedRequest& request) {
        support::TempDir dir;
        const std::string body = dir.path() + "/body";
        const std::string file = dir.path() + "/file";
        // The parser finds the part boundary in the Content-Type header, so that header and a
        // blank line go before the body. The stream is a temporary and closes at the end of the
        // statement, so the file is complete before python opens it.
        std::ofstream(body, std::ios::binary) << "Content-Type: " << request.contentType << "\r\n\r\n"
                                              << request.multipartBody;
        const auto bytes = server.uploadedFileBytes(request.sequence);
        // With no stored file this writes an empty one, and the script then prints 0x0 as the
        // size.
        std::ofstream(file, std::ios::binary) << (bytes.empty() ? std::string() : bytes[0]);
        int status = -1;
        // The script stands between single quotes for the shell, so it must not contain one. In a
        // PNG the IHDR name is at bytes 12 to 15, followed by width and height as big-endian
        // 32-bit numbers, so a 750 x 500 picture prints as 750x500.
        std::string out = support::runCommand(
            "python3 -c 'import email,struct,sys\n"
            "m = email.message_from_binary_file(open(sys.argv[1], \"rb\"))\n"
            "f = open(sys.argv[2], \"rb\").read()\n"
            "for p in m.get_payload():\n"
            "    n = p.get_param(\"name\", header=\"content-disposition\")\n"
            "    if p.get_filename():\n"
            "        w, h = struct.unpack(\">II\", f[16:24]) if f[12:16] == b\"IHDR\" else (0, 0)\n"
            "        print(n, p.get_filename(), p.get_content_type(), \"%dx%d\" % (w, h), sep=\"|\")\n"
            "    else:\n"
            "        print(n, p.get_payload(decode=True).decode(), sep=\"|\")' " +
                body + " " + file,
            &status);
        // Cuts the newlines at the end; output of newlines alone becomes empty, since npos + 1 is
        // 0. A failed run gives a fixed text that shows up in the comparison.
        return status == 0 ? out.substr(0, out.find_last_not_of('\n') + 1) : "python failed";
    }
    static std::string python(const std::string& code) {
        int status = -1;
        // code also goes between single quotes, so it may use only double quotes for its strings.
        std::string out = support::runCommand("python3 -c '" + code + "'", &status);
        return status == 0 ? out.substr(0, out.find_last_not_of('\n') + 1) : "python failed";
    }
};

} // namespace lirvo::testing
