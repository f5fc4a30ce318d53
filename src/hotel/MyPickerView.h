#pragma once

#include "core/Value.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/View.h"

#include <memory>
#include <string>

namespace ui {
class TableView;
}

namespace lirvo {

class MyPickerViewDelgate;

// A two-column picker made of two tables whose rows snap into a fixed band:
// `selectNumber` rows sit above the band, and as many blank rows pad each
// end of a column so that its first and last entries reach the band. An
// entry shows as its text: a string as it is, a dictionary as its first
// key, anything else as nothing.
//
// Made with `create` (the tables hold it weakly as their data source and
// delegate; the delegate is weak too).
class MyPickerView final : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static constexpr double kRowHeight = 44;     // points
    static constexpr double kColumnWidth = 160;  // points
    static constexpr double kColumnHeight = 220; // points
    static constexpr double kSnapSeconds = 0.1;
    static constexpr const char* kCellIdentifier = "SimpleTableIdentifier";
    static constexpr const char* kBlankEntry = " ";

    static std::shared_ptr<MyPickerView> create(const ui::Rect& frame);
    explicit MyPickerView(const ui::Rect& frame);
    ~MyPickerView() override;

    void setDelegate(std::weak_ptr<MyPickerViewDelgate> delegate) { m_delegate = std::move(delegate); }

    const core::Value& prevArray() const { return m_prevArray; }
    void setPrevArray(const core::Value& entries);
    const core::Value& nextArray() const { return m_nextArray; }
    void setNextArray(const core::Value& entries);
    int selectNumber() const { return m_selectNumber; }
    int currentPrevIndex() const { return m_currentPrevIndex; }
    void setCurrentPrevIndex(int index);
    int currentNextIndex() const { return m_currentNextIndex; }
    void setCurrentNextIndex(int index);
    const core::Value& currentPrevValue() const { return m_currentPrevValue; }
    const core::Value& currentNextValue() const { return m_currentNextValue; }
    ui::TableView& prevTableView() { return *m_prevTableView; }
    ui::TableView& nextTableView() { return *m_nextTableView; }

    // An entry's text.
    static std::string getString(const core::Value& entry);
    // The row now in the band becomes the column's choice.
    void handlePrevTableView(const ui::IndexPath& indexPath);
    void handleNextTableView(const ui::IndexPath& indexPath);

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool decelerate) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

private:
    void build();
    void setEntries(bool prev, const core::Value& entries);
    void handle(bool prev, int row);
    void snap(ui::ScrollView& scrollView);
    void recolour(ui::TableView& table);
    core::Value shownList(const core::Value& entries) const;

    std::weak_ptr<MyPickerViewDelgate> m_delegate;
    core::Value m_prevArray;
    core::Value m_nextArray;
    core::Value m_prevDataArray{core::Value::array()};
    core::Value m_nextDataArray{core::Value::array()};
    int m_selectNumber{2};
    std::shared_ptr<ui::TableView> m_prevTableView;
    std::shared_ptr<ui::TableView> m_nextTableView;
    core::Value m_currentPrevValue;
    core::Value m_currentNextValue;
    int m_currentPrevIndex{0};
    int m_currentNextIndex{0};
};

} // namespace lirvo
