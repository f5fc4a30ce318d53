// The walk's errand moves aim where a view is when the step is taken: a text
// view, the key that puts the keyboard away, a comment form's faces and the
// check-out days after the check-in.
#include "explorer/ErrandMoves.h"

#include "review/FaceGradeView.h"
#include "shell/MyDateComponents.h"
#include "shell/MyDayButton.h"
#include "support/WidgetTest.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"
#include "ui/TextView.h"
#include "ui/Window.h"
#include "uitest/Environment.h"
#include "uitest/Reach.h"
#include "uitest/TextInput.h"

#include <gtest/gtest.h>

namespace lirvo::launcher {

namespace errandMoves = explorer::errandMoves;

namespace {

class ErrandMovesTest : public support::WidgetTest {
protected:
    // The tap a finger makes at the centre of a rectangle of the screen.
    static std::string tapAtCentre(double x, double y, double width, double height) {
        return "tap-at " + std::to_string(static_cast<int>(x + width / 2)) + " " +
               std::to_string(static_cast<int>(y + height / 2));
    }
};

TEST_F(ErrandMovesTest, TheTextViewIsTappedWhereItIsAndItsReturnKeyPutsTheKeyboardAway) {
    // A form scrolled under the keyboard: the text view is aimed where it lies now.
    auto form = std::make_shared<ui::ScrollView>(ui::Rect{0, 0, 320, 400});
    form->setContentSize({320, 800});
    window->addSubview(form);
    auto words = std::make_shared<ui::TextView>(ui::Rect{10, 300, 300, 100});
    words->setReturnKeyType(ui::ReturnKeyType::Done);
    form->addSubview(words);
    auto mobile = std::make_shared<ui::TextField>(ui::Rect{10, 420, 300, 40});
    mobile->setReturnKeyType(ui::ReturnKeyType::Go);
    form->addSubview(mobile);
    ui::test::settle();

    EXPECT_EQ(errandMoves::keyboardAway(), "") << "nothing is edited";
    EXPECT_EQ(errandMoves::tapIntoEmptyTextView(), tapAtCentre(10, 300, 300, 100));
    form->setContentOffset({0, 200});
    ui::test::settle();
    EXPECT_EQ(errandMoves::tapIntoEmptyTextView(), tapAtCentre(10, 100, 300, 100));

    ASSERT_TRUE(ui::test::tapInto(*words));
    EXPECT_EQ(errandMoves::keyboardAway(), "press-key done");
    ui::test::typeText(*words, errandMoves::sentences().front());
    EXPECT_EQ(errandMoves::tapIntoEmptyTextView(), "") << "a text view with words is left as it is";
    EXPECT_GE(errandMoves::sentences().back().size(), 8u);

    ASSERT_TRUE(ui::test::tapInto(*mobile));
    EXPECT_EQ(errandMoves::keyboardAway(), "press-key go");
    mobile->setKeyboardType(ui::KeyboardType::NumberPad);
    EXPECT_EQ(errandMoves::keyboardAway(), "") << "a number pad without its 完成 bar has no key for it";
}

TEST_F(ErrandMovesTest, EachRowOfFacesKeepsItsPlaceAndOnlyFacesInReachAreTapped) {
    auto form = std::make_shared<ui::ScrollView>(ui::Rect{0, 0, 320, 200});
    form->setContentSize({320, 600});
    window->addSubview(form);
    std::vector<std::shared_ptr<FaceGradeView>> rows;
    for (double y : {20.0, 60.0, 400.0}) {
        rows.push_back(FaceGradeView::create({77.5, y, 201.5, 30.5}));
        form->addSubview(rows.back());
    }
    ui::test::settle();

    std::vector<std::vector<std::string>> faces = errandMoves::faceRows();
    ASSERT_EQ(faces.size(), 3u);
    EXPECT_EQ(faces[0].size(), 5u);
    EXPECT_EQ(faces[1].size(), 5u);
    EXPECT_TRUE(faces[2].empty()) << "the third row is scrolled out of sight";
    EXPECT_EQ(faces[0][2], errandMoves::tapAt(rows[0]->faceButton(3)));

    // Scrolled down, the rows are aimed where they are now.
    form->setContentOffset({0, 350});
    ui::test::settle();
    faces = errandMoves::faceRows();
    ASSERT_EQ(faces.size(), 3u);
    EXPECT_TRUE(faces[0].empty());
    ASSERT_EQ(faces[2].size(), 5u);
    EXPECT_EQ(faces[2][0], errandMoves::tapAt(rows[2]->faceButton(1)));
}

TEST_F(ErrandMovesTest, TheCheckoutDaysAreTheNearestAfterTheCheckinThatTakeATouch) {
    // Days 14 to 19 of a month: the 14th before the check-in takes no touch, the 15th is the
    // check-in; the picker's rows lie in any order.
    const int order[] = {18, 14, 16, 15, 19, 17};
    for (int i = 0; i < 6; ++i) {
        const int day = order[i];
        auto button = std::make_shared<MyDayButton>(
            ui::Rect{10.0 + 45 * i, 100, 40, 40}, day == 15 ? MyDayButton::kCheckIn : MyDayButton::kOrdinary);
        auto date = std::make_shared<MyDateComponents>();
        date->setYear(2013);
        date->setMonth(2);
        date->setDay(day);
        button->setDateComponents(date);
        button->setUserInteractionEnabled(day != 14);
        window->addSubview(button);
    }
    ui::test::settle();
    const auto at = [&](int day) {
        const int i =
            static_cast<int>(std::find(std::begin(order), std::end(order), day) - std::begin(order));
        return tapAtCentre(10.0 + 45 * i, 100, 40, 40);
    };
    EXPECT_EQ(errandMoves::checkoutDays(3), (std::vector<std::string>{at(16), at(17), at(18)}));
    EXPECT_EQ(errandMoves::checkoutDays(1), (std::vector<std::string>{at(16)}));
}

} // namespace
} // namespace lirvo::launcher
