/*
 * Feeds simulated touches, gestures and typed text to toolkit views and checks what their
 * callbacks received. Small recording classes stand in as control, delegates, cell and data
 * source; they append strings or numbers to vectors, and comparing a whole vector pins both the
 * content and the order of the calls. The test:: helpers report whether the input was accepted,
 * and test::lastRefusal gives the reason when it was not. The table tests share a fixture whose
 * one data source is also the delegate and gives its cells a pointer to its own list of marks.
 */
#include "platform/ui/KitTest.h"

#include "ui/ImageView.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/SwipeGestureRecognizer.h"
#include "ui/TableView.h"
#include "ui/TableViewCommitEditing.h"
#include "ui/TextField.h"
#include "uitest/Tables.h"
#include "uitest/TextInput.h"
#include "uitest/Touches.h"
#include "uitest/ViewTree.h"

using namespace ui;

namespace {

using DriverInputTest = KitTest;

// A switch whose thumb follows the finger and snaps to a side when it lifts.
class ThumbSwitch : public Control {
public:
    explicit ThumbSwitch(const Rect& frame)
        : Control(frame) {}

    // Call this once before the control is used, because the constructor does not add the thumb.
    // The thumb takes no touches itself, so a finger that lands on it reaches the control and its
    // tracking methods.
    void build() {
        thumb->setUserInteractionEnabled(false);
        addSubview(thumb);
    }
    bool beginTrackingWithTouch(const Touch& touch, const Event&) override {
        // Keeping the distance between finger and centre stops the thumb from jumping when it is
        // gripped off centre. A touch at 20 with the centre at 15 gives 5, and a move to 40 then
        // puts the centre at 35.
        grab = touch.locationInView(this).x - thumb->center().x;
        return true;
    }
    bool continueTrackingWithTouch(const Touch& touch, const Event&) override {
        // Half the thumb's width is kept free at both ends, so in a control 80 wide the centre
        // stays within 15 to 65. The control must be at least 30 wide, since std::clamp needs a
        // low bound that is not above the high one.
        double x = std::clamp(touch.locationInView(this).x - grab, 15.0, bounds().width() - 15);
        thumb->setCenter({x, thumb->center().y});
        moves.push_back(x);
        return true;
    }
    // The thumb's centre decides the side, not the finger: at a width of 80, a centre of 40 or
    // less snaps to 15 and is off, anything more snaps to 65 and is on. The action goes out only
    // if the side changed, and after the new value is stored, so a handler reads the current
    // state.
    void endTrackingWithTouch(const Touch&, const Event&) override {
        bool nowOn = thumb->center().x > bounds().width() / 2;
        thumb->setCenter({nowOn ? bounds().width() - 15 : 15, thumb->center().y});
        if (nowOn != on) {
            on = nowOn;
            sendActionsForControlEvents(controlEvent::kValueChanged);
        }
    }

    // The first centre is at x 15, the off position, which agrees with the initial value of on.
    std::shared_ptr<ImageView> thumb = std::make_shared<ImageView>(Rect{0, 0, 30, 30});
    double grab{0};
    bool on{false};
    std::vector<double> moves;
};

TEST_F(DriverInputTest, ASwitchsThumbIsDraggedByTouches) {
    auto toggle = std::make_shared<ThumbSwitch>(Rect{200, 100, 80, 30});
    toggle->build();
    int changes = 0;
    toggle->addAction(
        "switchChanged:", [&](Control&, const Event*) { ++changes; }, controlEvent::kValueChanged);
    window->addSubview(toggle);

    // The touch lands on the thumb's centre, 15 inside the control, so grab is 0 and five steps of
    // 10 give 25 to 65. The last is past the middle at 40, which turns the switch on.
    ASSERT_TRUE(test::touchDrag({215, 115}, {265, 115}, 5));
    EXPECT_EQ(toggle->moves, (std::vector<double>{25, 35, 45, 55, 65})) << "the thumb follows each move";
    EXPECT_TRUE(toggle->on);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(toggle->thumb->center().x, 65);

    ASSERT_TRUE(test::touchDrag(*toggle->thumb, {-50, 0}));
    EXPECT_FALSE(toggle->on);
    EXPECT_EQ(changes, 2);
    // A short nudge does not pass the middle.
    ASSERT_TRUE(test::touchDrag(*toggle->thumb, {10, 0}));
    EXPECT_FALSE(toggle->on);
}

// A field delegate that records what it is asked.
class Asked : public TextFieldDelegate {
public:
    std::vector<std::string> changes;
    // Each request is stored as location+length and the quoted new text, so an insertion at 3
    // reads 3+0 and deleting one character there reads 3+1 with empty quotes. Returning true lets
    // the edit go ahead.
    bool shouldChangeCharactersInRange(TextField&, TextRange range, const std::string& text) override {
        changes.push_back(std::to_string(range.location) + "+" + std::to_string(range.length) + " \"" + text +
                          "\"");
        return true;
    }
};

TEST_F(DriverInputTest, APasteIsOneChangeAndTypingGoesInAtTheCursor) {
    auto field = std::make_shared<TextField>(Rect{10, 100, 300, 31});
    auto asked = std::make_shared<Asked>();
    field->setDelegate(asked);
    window->addSubview(field);
    ASSERT_TRUE(test::tapInto(*field));

    ASSERT_TRUE(test::paste("10020138000"));
    EXPECT_EQ(asked->changes, std::vector<std::string>{"0+0 \"10020138000\""}) << "one should-change";
    EXPECT_EQ(field->text(), "10020138000");

    asked->changes.clear();
    ASSERT_TRUE(test::placeCursor(*field, 3));
    EXPECT_EQ(test::typeText("-"), 1u) << "into the first responder";
    EXPECT_EQ(field->text(), "100-20138000");
    EXPECT_EQ(field->selectedRange(), (TextRange{4, 0}));
    // The cursor now stands at 4, behind the dash, so the delete asks for the one character at 3
    // and restores the number.
    EXPECT_TRUE(test::pressDelete());
    EXPECT_EQ(field->text(), "10020138000");
    EXPECT_EQ(asked->changes, (std::vector<std::string>{"3+0 \"-\"", "3+1 \"\""}));

    // A selection is replaced; characters outside the basic plane count two units.
    field->setText("住😀店");
    // Counted in UTF-16 units, 住 is unit 0, the emoji units 1 and 2, and 店 unit 3. Location 1 with
    // length 2 therefore selects exactly the emoji.
    ASSERT_TRUE(test::placeCursor(*field, 1, 2));
    EXPECT_EQ(test::typeText("宿酒"), 2u);
    EXPECT_EQ(field->text(), "住宿酒店");
    ASSERT_TRUE(test::placeCursor(*field, 0));
    EXPECT_FALSE(test::pressDelete()) << "nothing before the cursor";

    field->resignFirstResponder();
    EXPECT_EQ(test::typeText("x"), 0u);
    EXPECT_EQ(test::lastRefusal(), "no field is being edited");
}

// A screen's pan that only starts from the left edge.
class EdgeOnly : public GestureRecognizerShouldReceiveTouch {
public:
    // The delegate is asked with the touch in window coordinates, so the strip stays at the
    // screen's edge wherever the view lies. The limit itself is outside: 39 is taken, 40 is not.
    bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, const Touch& touch) override {
        ++asked;
        return touch.locationInView(nullptr).x < 40;
    }
    int asked{0};
};

TEST_F(DriverInputTest, GesturesStartAtAPointAndAskWhetherToTakeTheTouch) {
    auto content = View::create({0, 0, 320, 480});
    window->addSubview(content);
    auto drag = std::make_shared<PanGestureRecognizer>();
    auto edge = std::make_shared<EdgeOnly>();
    drag->setDelegate(edge);
    std::vector<std::string> seen;
    drag->addAction("handlePan:", [&](GestureRecognizer& r) {
        auto& p = static_cast<PanGestureRecognizer&>(r);
        Point at = r.locationInView(nullptr);
        // An entry reads translation@location, both along x, so a pan that began at 10 and moved
        // by 50 gives 50@60.
        seen.push_back(formatNumber(p.translationInView(nullptr).x) + "@" + formatNumber(at.x));
    });
    content->addGestureRecognizer(drag);

    EXPECT_FALSE(test::panAt({200, 240}, {100, 0}));
    EXPECT_EQ(test::lastRefusal(), "the recognizer's delegate does not take this touch");
    ASSERT_TRUE(test::panAt({10, 240}, {100, 0}, 2));
    EXPECT_EQ(seen, (std::vector<std::string>{"0@10", "50@60", "100@110", "100@110"}))
        << "began, changed twice, ended; the location follows the translation";

    // fire asks too, at the centre of the view unless told.
    seen.clear();
    // The view is 320 wide, so its centre is at x 160, outside the strip, and the action does not
    // run.
    EXPECT_FALSE(test::fire(*drag, GestureRecognizerState::Began));
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(test::fire(*drag, GestureRecognizerState::Began, {}, Point{5, 100}));
    EXPECT_TRUE(test::fire(*drag, GestureRecognizerState::Ended, {30, 0}, Point{35, 100}));
    EXPECT_EQ(seen.size(), 2u);

    auto swipe = std::make_shared<SwipeGestureRecognizer>();
    swipe->setDirection(swipeDirection::kLeft);
    int swipes = 0;
    swipe->addAction("swipe:", [&](GestureRecognizer&) { ++swipes; });
    content->addGestureRecognizer(swipe);
    EXPECT_FALSE(test::swipeAt({160, 240}, swipeDirection::kRight));
    EXPECT_TRUE(test::swipeAt({160, 240}, swipeDirection::kLeft));
    EXPECT_EQ(swipes, 1);

    // Nothing starts beneath a view that takes the touch itself.
    auto sheet = View::create({0, 200, 320, 280});
    window->addSubview(sheet);
    // The sheet spans y 200 to 480 and so lies over the point at 240. It is a sibling of the
    // content view, not a child, so a touch on it does not pass through the view that holds the
    // recognizers.
    EXPECT_FALSE(test::swipeAt({160, 240}, swipeDirection::kLeft));
    EXPECT_FALSE(test::fire(*swipe, GestureRecognizerState::Ended, {}, Point{160, 240}));
    EXPECT_EQ(test::lastRefusal().rfind("covered by <UIView", 0), 0u) << test::lastRefusal();
}

// A cell that records how the table marks it.
class MarkedCell : public TableViewCell {
public:
    using TableViewCell::TableViewCell;
    // Borrowed from the data source, not owned; while it is null the cell records nothing.
    std::vector<std::string>* marks{nullptr};
    void setHighlighted(bool highlighted, bool animated) override {
        TableViewCell::setHighlighted(highlighted, animated);
        if (marks) {
            marks->push_back(highlighted ? "highlight" : "unhighlight");
        }
    }
    void setSelected(bool selected, bool animated) override {
        TableViewCell::setSelected(selected, animated);
        if (marks) {
            marks->push_back(selected ? "select" : "deselect");
        }
    }
};

// Cities in one section, deletable, with the search symbol first in the index.
class Cities : public TableViewDataSource, public TableViewDelegate, public TableViewCommitEditing {
public:
    std::vector<std::string> names{"北京", "上海", "广州", "深圳"};
    std::vector<std::string> events;
    std::vector<std::string> marks; // how the table marks the cells

    int numberOfRowsInSection(TableView&, int) override { return static_cast<int>(names.size()); }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table,
                                                         const IndexPath& indexPath) override {
        // A reused cell still has its marks pointer from when it was made, but may show another
        // row's name, so the text is set on both paths.
        auto cell = table.dequeueReusableCellWithIdentifier("city");
        if (!cell) {
            auto made = std::make_shared<MarkedCell>(TableViewCellStyle::Default, "city");
            made->marks = &marks;
            cell = made;
        }
        cell->textLabel().setText(names[static_cast<std::size_t>(indexPath.row)]);
        return cell;
    }
    std::vector<std::string> sectionIndexTitlesForTableView(TableView&) override {
        return {TableView::kIndexSearch, "B", "S"};
    }
    int sectionForSectionIndexTitle(TableView&, const std::string& title, int index) override {
        events.push_back("index " + title);
        // The search symbol belongs to no section and answers -1. It also takes index 0, so the
        // titles after it are shifted by one: B at index 1 means section 0.
        return title == TableView::kIndexSearch ? -1 : index - 1;
    }
    std::optional<std::string> titleForDeleteConfirmationButtonForRowAtIndexPath(TableView&,
                                                                                 const IndexPath&) override {
        return "删除";
    }
    void commitEditingStyle(TableView& table, TableViewCellEditingStyle,
                            const IndexPath& indexPath) override {
        // The name is noted while the row still exists. It is then erased before the table is
        // told, because the table's new row count has to match what numberOfRowsInSection returns
        // by then.
        events.push_back("delete " + names[static_cast<std::size_t>(indexPath.row)]);
        names.erase(names.begin() + indexPath.row);
        table.deleteRowsAtIndexPaths({indexPath}, TableViewRowAnimation::Fade);
    }
    void didSelectRowAtIndexPath(TableView& table, const IndexPath& indexPath) override {
        // The suffix is added only if the cell is already marked when this call comes, so the
        // recorded string also shows that marking precedes the delegate call.
        auto cell = table.cellForRowAtIndexPath(indexPath);
        events.push_back("select " + names[static_cast<std::size_t>(indexPath.row)] +
                         (cell && cell->isSelected() ? " selected" : ""));
    }
};

class DriverTableTest : public KitTest {
protected:
    // The base class goes first, as the window is used here. The data source must be in place
    // before reloadData, which is what fills the table.
    void SetUp() override {
        KitTest::SetUp();
        table->setDataSource(cities);
        table->setDelegate(cities);
        window->addSubview(table);
        table->reloadData();
    }

    std::shared_ptr<Cities> cities = std::make_shared<Cities>();
    std::shared_ptr<TableView> table = std::make_shared<TableView>(Rect{0, 64, 320, 416});
};

TEST_F(DriverTableTest, ATouchOnACellSelectsItsRowAsOnThePhone) {
    EXPECT_TRUE(test::tapText("广州"));
    EXPECT_EQ(cities->events, std::vector<std::string>{"select 广州 selected"});
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 2}));

    // Highlight first, the selection when the finger lifts.
    cities->marks.clear();
    auto cell = table->cellForRowAtIndexPath({0, 3});
    ASSERT_TRUE(cell);
    ASSERT_TRUE(test::tapAt(test::aimPoint(*cell)));
    EXPECT_EQ(cities->events.back(), "select 深圳 selected");
    // Both cells write to the same list without naming themselves; the order alone tells them
    // apart, which is why the list was cleared after the first tap.
    EXPECT_EQ(cities->marks, (std::vector<std::string>{"highlight", "deselect", "unhighlight", "select"}))
        << "down on 深圳, then up: 广州 loses its selection, 深圳 is selected";

    // A finger that slides off the row before lifting selects nothing.
    cities->events.clear();
    Point from = test::aimPoint(*table->cellForRowAtIndexPath({0, 0}));
    // Rows are 44 high, so 100 points down is more than two rows away from where the finger
    // landed.
    ASSERT_TRUE(test::touchDrag(from, {from.x, from.y + 100}));
    EXPECT_TRUE(cities->events.empty());
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 0})->isHighlighted());
}

TEST_F(DriverTableTest, ARowUnderACoverCannotBeTapped) {
    auto cover = View::create({0, 100, 320, 60});
    window->addSubview(cover);
    EXPECT_FALSE(test::tapRow(*table, {0, 1})); // 108..152 on the screen
    EXPECT_EQ(test::lastRefusal().rfind("row {0, 1} is covered by <UIView", 0), 0u) << test::lastRefusal();
    EXPECT_FALSE(test::commitDelete(*table, {0, 1}));
    // Row 3 starts at 64 + 3 * 44 = 196, well below the cover's end at 160. The single event
    // afterwards shows that neither refused call reached the data source.
    EXPECT_TRUE(test::tapRow(*table, {0, 3}));
    EXPECT_EQ(cities->events, std::vector<std::string>{"select 深圳 selected"});
}

TEST_F(DriverTableTest, ASwipeShowsTheDeleteConfirmationWithItsTitle) {
    EXPECT_EQ(table->titleForDeleteConfirmationButtonForRowAtIndexPath({0, 1}), "删除");
    ASSERT_TRUE(test::swipeToDelete(*table, {0, 1}));
    EXPECT_EQ(table->deleteConfirmationRow(), (IndexPath{0, 1}));
    EXPECT_NE(test::dump(*table).find("UITableViewCellDeleteConfirmationControl"), std::string::npos);
    // Pressing the button runs commitEditingStyle, which records the name and removes the row; no
    // selection is recorded along the way.
    EXPECT_TRUE(test::tapText("删除"));
    EXPECT_EQ(cities->events, std::vector<std::string>{"delete 上海"});
    EXPECT_EQ(test::rowTexts(*table, 0), (std::vector<std::string>{"北京", "广州", "深圳"}));
    EXPECT_EQ(test::findVisibleViewWithText(*window, "删除"), nullptr);

    // A touch on a row only takes the button away.
    ASSERT_TRUE(test::swipeToDelete(*table, {0, 0}));
    EXPECT_TRUE(test::tapText("广州"));
    EXPECT_EQ(table->deleteConfirmationRow(), std::nullopt);
    EXPECT_EQ(cities->events.size(), 1u) << "neither deleted nor selected";
}

TEST_F(DriverTableTest, TheSearchSymbolLeadsTheIndex) {
    EXPECT_EQ(std::string(TableView::kIndexSearch), "{search}");
    EXPECT_EQ(table->sectionIndexTitles().front(), TableView::kIndexSearch);
    EXPECT_TRUE(test::tapSectionIndexTitle(*table, TableView::kIndexSearch));
    EXPECT_EQ(cities->events, std::vector<std::string>{"index {search}"});
    // The table was not scrolled before, so an offset of 0 shows that the answer -1 moved it
    // nowhere.
    EXPECT_EQ(table->contentOffset().y, 0);
}

} // namespace
