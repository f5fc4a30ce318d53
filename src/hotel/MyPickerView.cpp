/*
 * Runs two side-by-side wheel columns over a fixed selection band, with the picker as data source
 * and delegate of both tables, told apart by address. Each column keeps its raw entries, a padded
 * copy for the table, and a current index and value. Taps and ended scrolls both lead to handle(),
 * which clamps the row, settles the column, repaints the highlight and tells the delegate. Setting
 * an index from code takes a shorter path that reports only its own column.
 */
#include "hotel/MyPickerView.h"

#include "hotel/MyPickerViewDelgate.h"
#include "ui/Label.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/ViewAnimation.h"

#include <algorithm>
#include <cmath>

namespace lirvo {

std::shared_ptr<MyPickerView> MyPickerView::create(const ui::Rect& frame) {
    auto picker = std::make_shared<MyPickerView>(frame);
    picker->build();
    return picker;
}

MyPickerView::MyPickerView(const ui::Rect& frame)
    : ui::View(frame) {}

// A tap's running animation can hold a table past the picker's life, so both are cut loose here.
// They are null if build() never ran.
MyPickerView::~MyPickerView() {
    for (const auto& table : {m_prevTableView, m_nextTableView}) {
        if (table) {
            table->setDataSource({});
            table->setDelegate({});
        }
    }
}

void MyPickerView::build() {
    setUserInteractionEnabled(true);
    auto container = std::make_shared<ui::View>(ui::Rect{0, 0, 320, kColumnHeight});
    container->setBackgroundColor(ui::Color::clearColor());
    addSubview(container);
    // The band sits below this many rows and shownList() adds as many blanks at each end, so both
    // must use the same number: with 2, the first entry lies in the band at offset 0.
    m_selectNumber = 2;
    auto band = std::make_shared<ui::View>(ui::Rect{0, kRowHeight * m_selectNumber, 320, kRowHeight});
    band->setBackgroundColor(ui::Color::colorWithRGB255(31, 208, 3));
    band->setUserInteractionEnabled(false);
    container->addSubview(band);
    // shared_from_this() needs an owning shared_ptr, which does not exist yet in the constructor;
    // hence create() builds afterwards.
    auto me = std::static_pointer_cast<MyPickerView>(shared_from_this());
    auto column = [&](double x) {
        auto table = std::make_shared<ui::TableView>(ui::Rect{x, 0, kColumnWidth, kColumnHeight});
        table->setBackgroundColor(ui::Color::clearColor());
        table->setShowsVerticalScrollIndicator(false);
        table->setShowsHorizontalScrollIndicator(false);
        table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
        table->setDataSource(std::weak_ptr<ui::TableViewDataSource>(me));
        table->setDelegate(std::weak_ptr<ui::TableViewDelegate>(me));
        container->addSubview(table);
        return table;
    };
    m_prevTableView = column(0);
    m_nextTableView = column(kColumnWidth);
    m_currentPrevIndex = 0;
    m_currentNextIndex = 0;
}

std::string MyPickerView::getString(const core::Value& entry) {
    if (entry.isString())
        return entry.stringValue();
    // A dictionary entry is shown by its first key; an empty one, like other types, shows as no
    // text.
    if (entry.isDictionary() && !entry.empty())
        return std::string(entry.keyAt(0));
    return {};
}

core::Value MyPickerView::shownList(const core::Value& entries) const {
    // Three entries become seven rows, the real ones at rows 2 to 4; without the blanks the first
    // and last entries could not settle in the band.
    core::Value shown = core::Value::array();
    for (int i = 0; i < m_selectNumber; ++i)
        shown.append(core::Value(kBlankEntry));
    for (const core::Value& entry : entries.items())
        shown.append(entry);
    for (int i = 0; i < m_selectNumber; ++i)
        shown.append(core::Value(kBlankEntry));
    return shown;
}

void MyPickerView::setPrevArray(const core::Value& entries) {
    setEntries(true, entries);
}

void MyPickerView::setNextArray(const core::Value& entries) {
    setEntries(false, entries);
}

void MyPickerView::setEntries(bool prev, const core::Value& entries) {
    core::Value& kept = prev ? m_prevArray : m_nextArray;
    // Handing in the list already held changes nothing, not even the rows; a null list goes
    // through regardless.
    if (kept.isSameObject(entries) && !entries.isNull())
        return;
    kept = entries;
    // Only the value and the rows follow the new list. The index is kept, no offset is set and the
    // delegate hears nothing, so a caller that wants a certain row sets the index afterwards.
    const int index = prev ? m_currentPrevIndex : m_currentNextIndex;
    // A shorter list than the index reaches: its first entry stands in.
    core::Value current = entries.at(static_cast<std::size_t>(std::max(index, 0)));
    if (current.isNull())
        current = entries.at(0);
    (prev ? m_currentPrevValue : m_currentNextValue) = current;
    (prev ? m_prevDataArray : m_nextDataArray) = shownList(entries);
    (prev ? m_prevTableView : m_nextTableView)->reloadData();
}

void MyPickerView::setCurrentPrevIndex(int index) {
    m_currentPrevIndex = index;
    // With no entries the index is just remembered, and the next setPrevArray() takes its value
    // from it.
    if (m_prevArray.empty())
        return;
    m_prevTableView->setContentOffset({m_prevTableView->contentOffset().x, kRowHeight * index});
    m_currentPrevValue = m_prevArray.at(static_cast<std::size_t>(std::max(index, 0)));
    recolour(*m_prevTableView);
    if (auto delegate = m_delegate.lock())
        delegate->selectPrevTableView(*m_prevTableView, m_currentPrevValue);
}

// Works like setCurrentPrevIndex(): offset and highlight use the index as given, without the
// clamping of handle(), so it should be a position in the list.
void MyPickerView::setCurrentNextIndex(int index) {
    m_currentNextIndex = index;
    if (m_nextArray.empty())
        return;
    m_nextTableView->setContentOffset({m_nextTableView->contentOffset().x, kRowHeight * index});
    m_currentNextValue = m_nextArray.at(static_cast<std::size_t>(std::max(index, 0)));
    recolour(*m_nextTableView);
    if (auto delegate = m_delegate.lock())
        delegate->selectNextTableView(*m_nextTableView, m_currentNextValue);
}

int MyPickerView::numberOfRowsInSection(ui::TableView& tableView, int) {
    const core::Value& shown = &tableView == m_prevTableView.get() ? m_prevDataArray : m_nextDataArray;
    return static_cast<int>(shown.size());
}

std::optional<double> MyPickerView::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return kRowHeight;
}

std::shared_ptr<ui::TableViewCell> MyPickerView::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                       const ui::IndexPath& indexPath) {
    const bool prev = &tableView == m_prevTableView.get();
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
        cell->setBackgroundColor(ui::Color::clearColor());
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cell->textLabel().setFont(ui::Font::systemFontOfSize(17));
        cell->textLabel().setTextAlignment(ui::TextAlignment::Center);
        cell->textLabel().setBackgroundColor(ui::Color::clearColor());
    }
    const core::Value& shown = prev ? m_prevDataArray : m_nextDataArray;
    cell->textLabel().setText(getString(shown.at(static_cast<std::size_t>(indexPath.row))));
    const int current = prev ? m_currentPrevIndex : m_currentNextIndex;
    // The index counts entries and the row counts blanks too, so index 3 is row 5. Both colours
    // are set each time because a reused cell keeps its old one.
    cell->textLabel().setTextColor(indexPath.row - m_selectNumber == current
                                       ? ui::Color::whiteColor()
                                       : ui::Color::colorWithRGB255(51, 51, 51));
    return cell;
}

void MyPickerView::recolour(ui::TableView& table) {
    const int current = &table == m_prevTableView.get() ? m_currentPrevIndex : m_currentNextIndex;
    // Only visible rows need repainting; the others get their colour when the table asks for their
    // cell.
    for (const ui::IndexPath& path : table.indexPathsForVisibleRows()) {
        if (auto cell = table.cellForRowAtIndexPath(path))
            cell->textLabel().setTextColor(path.row - m_selectNumber == current
                                               ? ui::Color::whiteColor()
                                               : ui::Color::colorWithRGB255(51, 51, 51));
    }
}

void MyPickerView::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // The count includes the blanks: of seven rows, 2 to 4 are accepted.
    const int count = numberOfRowsInSection(tableView, 0);
    // Only real entries react; the blank rows at the ends do not.
    if (indexPath.row < m_selectNumber || indexPath.row > count - m_selectNumber - 1)
        return;
    const bool prev = &tableView == m_prevTableView.get();
    auto table = std::static_pointer_cast<ui::TableView>(tableView.sharedView());
    std::weak_ptr<MyPickerView> weak = std::static_pointer_cast<MyPickerView>(shared_from_this());
    const double y = kRowHeight * (indexPath.row - m_selectNumber);
    const int row = indexPath.row;
    ui::ViewAnimation::animate(
        kSnapSeconds,
        [table, y] {
            table->setContentOffset({table->contentOffset().x, y});
        },
        [weak, prev, row](bool) {
            // The pick is reported after the scroll, whether or not it finished, as the flag is
            // ignored.
            if (auto alive = weak.lock())
                alive->handle(prev, row);
        });
}

void MyPickerView::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    snap(scrollView);
}

void MyPickerView::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
    snap(scrollView);
}

// The row nearest the band: 22 points (half a row) into a row reach the next one.
void MyPickerView::snap(ui::ScrollView& scrollView) {
    const bool prev = &scrollView == m_prevTableView.get();
    // With 44-point rows an offset of 65 gives 87 / 44, cut to 1, and 66 gives exactly 2.
    const int index =
        static_cast<int>(std::fabs((scrollView.contentOffset().y + kRowHeight / 2) / kRowHeight));
    std::weak_ptr<MyPickerView> weak = std::static_pointer_cast<MyPickerView>(shared_from_this());
    const int row = m_selectNumber + index;
    // handle() runs inside the animation so that its offset change is animated; the clamping there
    // also covers a scroll past the last entry.
    ui::ViewAnimation::animate(kSnapSeconds, [weak, prev, row] {
        if (auto alive = weak.lock())
            alive->handle(prev, row);
    });
}

void MyPickerView::handlePrevTableView(const ui::IndexPath& indexPath) {
    handle(true, indexPath.row);
}

void MyPickerView::handleNextTableView(const ui::IndexPath& indexPath) {
    handle(false, indexPath.row);
}

void MyPickerView::handle(bool prev, int row) {
    ui::TableView& table = prev ? *m_prevTableView : *m_nextTableView;
    const core::Value& entries = prev ? m_prevArray : m_nextArray;
    const int count = static_cast<int>(entries.size());
    // The upper bound comes first: for an empty list count - 1 is -1, and the second step lifts it
    // to 0.
    int index = std::min(row - m_selectNumber, count - 1);
    index = std::max(index, 0);
    (prev ? m_currentPrevIndex : m_currentNextIndex) = index;
    (prev ? m_currentPrevValue : m_currentNextValue) = entries.at(static_cast<std::size_t>(index));
    table.setContentOffset({0, kRowHeight * index});
    recolour(table);
    // A delegate may drop the last owner of the picker; this keeps it alive until the last call
    // below has returned.
    auto keep = sharedView();
    if (auto delegate = m_delegate.lock()) {
        if (prev)
            delegate->selectPrevTableView(table, m_currentPrevValue);
        else
            delegate->selectNextTableView(table, m_currentNextValue);
        delegate->selectPickerView(*this, m_currentPrevValue, m_currentNextValue);
    }
}

} // namespace lirvo
