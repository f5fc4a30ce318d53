/*
 * Makes the review screens by class name through ScreenFactory and checks that the values passed
 * in ScreenValues can be read back from the finished screens.
 */
#include "ReviewTestSupport.h"

#include "review/CommentListViewController.h"
#include "review/MyCommentFormViewController.h"
#include "review/MyCommentListViewController.h"

namespace lirvo::testing {
namespace {

using ScreenFactoryMakersTest = ReviewScreenTest;

// The screens take the values their openers set through the factory.
TEST_F(ScreenFactoryMakersTest, TheReviewScreensTakeTheirOpenersValues) {
    // Each class registers itself before the first create(), because the factory is given nothing
    // but a name and needs to know its maker.
    CommentListViewController::registerScreen();
    MyCommentListViewController::registerScreen();
    MyCommentFormViewController::registerScreen();
    ScreenFactory& factory = ScreenFactory::shared();

    auto list = std::dynamic_pointer_cast<CommentListViewController>(factory.create(
        "CommentListViewController",
        ScreenValues().set("hotelId", core::Value("1001")).set("zongfen", core::Value("4.5"))));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->hotelId(), "1001");
    EXPECT_EQ(list->zongfen(), "4.5");

    // This screen gets no ScreenValues at all, so only its type is checked.
    EXPECT_TRUE(std::dynamic_pointer_cast<MyCommentListViewController>(
        factory.create("MyCommentListViewController")));

    auto form = std::dynamic_pointer_cast<MyCommentFormViewController>(
        factory.create("MyCommentFormViewController", ScreenValues()
                                                          .set("hotelName", core::Value("澜庭酒店"))
                                                          .set("orderId", core::Value("13030100005"))
                                                          .set("tm1", core::Value("2013-01-13"))
                                                          .set("type", core::Value(1))));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->hotelName(), "澜庭酒店");
    EXPECT_EQ(form->orderId(), "13030100005");
    EXPECT_EQ(form->tm1(), "2013-01-13");
    // The number 1 passed as "type" is what puts the form in read mode.
    EXPECT_TRUE(form->isReadMode());
    // No check-out date is among the values above, and the form then answers with this all-zero
    // date rather than an empty string.
    EXPECT_EQ(form->checkOutDateString(), "0000-00-00");
}

} // namespace
} // namespace lirvo::testing
