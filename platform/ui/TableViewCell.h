#pragma once

#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/View.h"

#include <functional>
#include <memory>
#include <string>

namespace ui {

enum class TableViewCellStyle { Default = 0, Value1 = 1, Value2 = 2, Subtitle = 3 };
enum class TableViewCellSelectionStyle { None = 0, Blue = 1, Gray = 2, Default = 3 };
enum class TableViewCellAccessoryType { None = 0, DisclosureIndicator, DetailDisclosureButton, Checkmark };
enum class TableViewCellEditingStyle { None = 0, Delete = 1, Insert = 2 };

// One row of a table. Screens put their views into the content view (or use
// the style's labels and image view, made on first use). A table recycles
// cells by their reuse identifier: a cell that scrolled out is handed out
// again by dequeueReusableCellWithIdentifier after prepareForReuse.
class TableViewCell : public View {
public:
    static constexpr double kDefaultHeight = 44;   // points
    static constexpr double kAccessoryMargin = 10; // points, right of the accessory
    static constexpr double kLabelMargin = 10;     // points, left and right of the labels

    TableViewCell();
    TableViewCell(TableViewCellStyle style, std::string reuseIdentifier);

    TableViewCellStyle style() const { return m_style; }
    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }

    View& contentView() { return *m_contentView; }
    const std::shared_ptr<View>& contentViewPointer() const { return m_contentView; }
    // The style's views, made on first use inside the content view.
    Label& textLabel();
    // nullptr for the default style, which has no detail.
    Label* detailTextLabel();
    ImageView& imageView();

    const std::shared_ptr<View>& backgroundView() const { return m_backgroundView; }
    void setBackgroundView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& selectedBackgroundView() const { return m_selectedBackgroundView; }
    void setSelectedBackgroundView(std::shared_ptr<View> view);
    TableViewCellSelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(TableViewCellSelectionStyle style) { m_selectionStyle = style; }
    TableViewCellAccessoryType accessoryType() const { return m_accessoryType; }
    void setAccessoryType(TableViewCellAccessoryType type);
    const std::shared_ptr<View>& accessoryView() const { return m_accessoryView; }
    void setAccessoryView(std::shared_ptr<View> view);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected) { setSelected(selected, false); }
    // Overridable: the table calls these when a row is touched and selected.
    virtual void setSelected(bool selected, bool animated);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted) { setHighlighted(highlighted, false); }
    virtual void setHighlighted(bool highlighted, bool animated);
    bool isEditing() const { return m_editing; }
    void setEditing(bool editing) { setEditing(editing, false); }
    virtual void setEditing(bool editing, bool animated);
    // Called before the table hands the cell out again; the base clears
    // the selected and highlighted marks. Overrides call the base.
    virtual void prepareForReuse();

    // The delete button a swipe across the row shows at the right edge
    // ("UITableViewCellDeleteConfirmationControl", titled by the table's
    // delegate); pressing it runs `onPress`, which the table owns. Hidden again
    // by the table.
    void showDeleteConfirmation(const std::string& title, std::function<void()> onPress);
    void hideDeleteConfirmation();
    // The button while it shows, else nullptr.
    Button* deleteConfirmationButton() const { return m_deleteConfirmation.get(); }

    void layoutSubviews() override;
    std::vector<std::string> dumpFields() const override;

private:
    void showSelectionLook();

    TableViewCellStyle m_style{TableViewCellStyle::Default};
    std::string m_reuseIdentifier;
    std::shared_ptr<View> m_contentView;
    std::shared_ptr<Label> m_textLabel;
    std::shared_ptr<Label> m_detailTextLabel;
    std::shared_ptr<ImageView> m_imageView;
    std::shared_ptr<View> m_backgroundView;
    std::shared_ptr<View> m_selectedBackgroundView;
    std::shared_ptr<View> m_accessoryView;
    std::shared_ptr<Button> m_deleteConfirmation;
    TableViewCellSelectionStyle m_selectionStyle{TableViewCellSelectionStyle::Blue};
    TableViewCellAccessoryType m_accessoryType{TableViewCellAccessoryType::None};
    bool m_selected{false};
    bool m_highlighted{false};
    bool m_editing{false};
};

} // namespace ui
