/*
 * Checks the arithmetic that turns a map's span into a zoom level, and how a pin's picture and
 * labels depend on that level. A span and a width give the level, the level names the pin's
 * picture, and a pin told the level shows or hides its labels. The tests build pins with hotelPin,
 * which fills in the texts, and read them back with seen as one string, so a single comparison
 * covers order, text and visibility.
 */
#include "map/MapView.h"
#include "search/MapZoom.h"
#include "search/MyMKAnnotation.h"
#include "search/MyMKAnnotationView.h"
#include "support/ManualClock.h"
#include "ui/Image.h"
#include "ui/Window.h"
#include "uitest/Environment.h"
#include "uitest/ViewTree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace lirvo::testing {
namespace {

// The texts a user sees on a pin, in reading order, joined with "|".
std::string seen(MyMKAnnotationView& pin) {
    // A view that is no label, such as a divider, counts as "-". A visible label with empty text
    // still adds its separator, so a result ending in "|" means that the last visible label is
    // empty.
    std::string out;
    for (const auto& view : pin.bg_button()->subviews()) {
        if (view->isHidden())
            continue;
        if (auto label = std::dynamic_pointer_cast<ui::Label>(view))
            out += (out.empty() ? "" : "|") + label->text();
        else
            out += (out.empty() ? "" : "|") + std::string("-");
    }
    return out;
}

std::shared_ptr<MyMKAnnotationView> hotelPin(const char* distance) {
    auto annotation = MyMKAnnotation::create();
    annotation->setIndex(7);
    annotation->setHandle_mb(1);
    auto pin = MyMKAnnotationView::initWithAnnotation(annotation, "MyAnnotation");
    pin->hotelName()->setText("栖云");
    pin->jiage()->setText("199");
    pin->hotelComment()->setText("4.5分");
    pin->hotelXingji()->setText("经济");
    pin->hotelJuli()->setText(distance);
    return pin;
}

class MapPinTest : public ::testing::Test {
protected:
    void SetUp() override { ui::test::resetKit(); }
    support::ManualClock clock;
};

// The expected levels fit 21 minus the rounded log2 of the span per point in that unit: 2^6 gives
// 21 - 6 = 15. Doubling the span costs one level and doubling the width gains one.
TEST_F(MapPinTest, TheZoomFollowsTheSpanOverTheWidth) {
    struct Case {
        double span;
        double width;
        double zoom;
    };
    // 0.01373291015625 degrees over 320 points is exactly 2^6 of the formula's unit.
    const Case cases[] = {{0.01373291015625, 320, 15},
                          {0.0274658203125, 320, 14},
                          {0.006866455078125, 320, 16},
                          {0.05, 320, 13},
                          {0.002, 320, 18},
                          {0.01373291015625, 640, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.span);
        EXPECT_EQ(mapZoom::zoomLevelForSpan(c.span, c.width), c.zoom);
    }
    // Halves go away from zero: log2 = 6.5 rounds to 7.
    EXPECT_EQ(mapZoom::zoomLevelForSpan(0.01373291015625 * std::sqrt(2.0), 320), 14);

    auto mapView = map::MapView::create({0, 0, 320, 400});
    // The second number of the region's span is the first case's span at the same width of 320, so
    // the map view must give 15 again.
    mapView->setRegion({{31.23, 121.47}, {0.01, 0.01373291015625}});
    EXPECT_EQ(mapZoom::zoomLevel(*mapView), 15);
    EXPECT_EQ(mapZoom::pinImageNameForZoom(15), "mappin_bg2.png");
    EXPECT_EQ(mapZoom::pinImageNameForZoom(14), "mappin_bg.png");
}

// Before it has a picture the pin is 54 by 40 and shows nothing, although hotelPin has set its
// texts. setImage then resizes both the pin and its button to the picture.
TEST_F(MapPinTest, ThePinIsBuiltHiddenAndTakesItsPicturesSize) {
    auto pin = hotelPin("1.2km");
    EXPECT_EQ(pin->bounds().size, (ui::Size{54, 40}));
    EXPECT_FALSE(pin->isOpaque());
    EXPECT_EQ(pin->bg_button()->tag(), 7);
    EXPECT_EQ(seen(*pin), "");
    EXPECT_EQ(pin->fuhao()->text(), "¥");
    EXPECT_EQ(pin->hotelName()->frame(), (ui::Rect{2, 2, 75, 20}));
    EXPECT_EQ(pin->hotelJuli()->frame(), (ui::Rect{92, 21, 45, 20}));
    EXPECT_EQ(pin->imageView, nullptr);
    EXPECT_EQ(pin->poin_button, nullptr);

    pin->setImage(ui::Image::imageNamed(mapZoom::pinImageNameForZoom(15)));
    ASSERT_NE(pin->image(), nullptr);
    EXPECT_EQ(pin->bounds().size, pin->image()->size());
    EXPECT_EQ(pin->bg_button()->frame().size, pin->image()->size());
}

TEST_F(MapPinTest, TheLabelsFollowTheZoom) {
    struct Case {
        const char* name;
        const char* distance;
        std::int32_t type;
        std::int32_t zoom;
        const char* seen;
    };
    // The change from hidden to shown lies between 14 and 15. In the case without distance the
    // trailing "|" is the distance label, visible but empty, while its divider stays hidden.
    const Case cases[] = {
        {"far: only the picture", "1.2km", 0, 14, ""},
        {"near: every label and both dividers", "1.2km", 0, 15, "栖云|¥|199|4.5分|-|经济|-|1.2km"},
        {"near without distance: one divider", "", 0, 15, "栖云|¥|199|4.5分|-|经济|"},
        {"type 1 keeps its labels hidden when near", "1.2km", 1, 16, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pin = hotelPin(c.distance);
        pin->setType(c.type);
        pin->mapViewZoomLave(c.zoom);
        EXPECT_EQ(seen(*pin), c.seen);
    }
    // Type 1 keeps what it shows at any zoom.
    auto pin = hotelPin("300m");
    pin->mapViewZoomLave(15);
    pin->setType(1);
    // A pin of type 0 hides its labels below 15. Type 1 makes the zoom call leave them alone, so
    // what the call with 15 showed is still there at 10.
    pin->mapViewZoomLave(10);
    EXPECT_EQ(seen(*pin), "栖云|¥|199|4.5分|-|经济|-|300m");
    // The owner may hide the sign again (cities whose prices carry none).
    pin->setType(0);
    pin->mapViewZoomLave(15);
    // Hidden after the zoom call, because a near pin of type 0 shows all its labels, the sign
    // included.
    pin->fuhao()->setHidden(true);
    EXPECT_EQ(seen(*pin), "栖云|199|4.5分|-|经济|-|300m");
}

} // namespace
} // namespace lirvo::testing
