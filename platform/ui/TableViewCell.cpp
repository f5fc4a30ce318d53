/*
 * Builds a table row out of stacked subviews: an optional background at the back, the selected
 * background above it, then the content view holding the labels and image. Labels and image are
 * made on first request and get their frames only in layoutSubviews, so the setters that change
 * the arrangement ask for a layout pass instead of placing views themselves. Selected and
 * highlighted states are separate flags that showSelectionLook merges into one visible mark. The
 * delete button stands outside this scheme, with a frame set once when it is shown.
 */
#include "ui/TableViewCell.h"

#include <cmath>

namespace ui {

namespace {

constexpr double kAccessoryTypeWidth = 20; // points, the built-in accessories

// The return after the switch covers a value outside the enumerators, which the switch itself does
// not catch.
const char* styleName(TableViewCellStyle style) {
    switch (style) {
    case TableViewCellStyle::Default:
        return "default";
    case TableViewCellStyle::Value1:
        return "value1";
    case TableViewCellStyle::Value2:
        return "value2";
    case TableViewCellStyle::Subtitle:
        return "subtitle";
    }
    return "default";
}

} // namespace

TableViewCell::TableViewCell()
    : TableViewCell(TableViewCellStyle::Default, {}) {}

// The 320-point frame is only a starting size; layoutSubviews later fits the content view to
// whatever bounds the cell has.
TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(Rect{0, 0, 320, kDefaultHeight})
    , m_style(style)
    , m_reuseIdentifier(std::move(reuseIdentifier))
    , m_contentView(View::create(Rect{0, 0, 320, kDefaultHeight})) {
    // A clear content view lets the background and selected background, which lie beneath it, show
    // through.
    m_contentView->setBackgroundColor(Color::clearColor());
    addSubview(m_contentView);
}

namespace {

// The red button of a row swiped for deletion.
class DeleteConfirmationControl final : public Button {
public:
    DeleteConfirmationControl()
        : Button(ButtonType::Custom) {}
    std::string className() const override { return "UITableViewCellDeleteConfirmationControl"; }
};

constexpr double kDeleteButtonWidth = 64;  // points
constexpr double kDeleteButtonHeight = 32; // points
constexpr double kDeleteButtonMargin = 8;  // points, right of the button

} // namespace

// Removes a button already showing first, so a second call replaces the title and action instead
// of stacking two buttons. The new button is added last and so lies above the content view.
void TableViewCell::showDeleteConfirmation(const std::string& title, std::function<void()> onPress) {
    hideDeleteConfirmation();
    auto button = std::make_shared<DeleteConfirmationControl>();
    button->setTitle(title, controlState::kNormal);
    button->setTitleColor(Color::whiteColor(), controlState::kNormal);
    button->setBackgroundColor(Color::colorWithRGB255(230, 47, 40));
    Rect b = bounds();
    // Computed from the bounds at this moment; layoutSubviews does not touch it. A 320 by 44 cell
    // gives x = 320 - 64 - 8 = 248 and y = floor((44 - 32) / 2) = 6.
    button->setFrame({b.width() - kDeleteButtonWidth - kDeleteButtonMargin,
                      std::floor((b.height() - kDeleteButtonHeight) / 2), kDeleteButtonWidth,
                      kDeleteButtonHeight});
    button->addAction(
        "deleteConfirmation:", [onPress = std::move(onPress)](Control&, const Event*) { onPress(); },
        controlEvent::kTouchUpInside);
    m_deleteConfirmation = button;
    addSubview(button);
}

void TableViewCell::hideDeleteConfirmation() {
    // Moving the pointer into a local empties the member before the view is removed, so
    // deleteConfirmationButton() already answers nullptr during the removal while the local keeps
    // the button alive. With no button showing, nothing happens.
    if (auto button = std::move(m_deleteConfirmation)) {
        m_deleteConfirmation.reset();
        button->removeFromSuperview();
    }
}

Label& TableViewCell::textLabel() {
    if (!m_textLabel) {
        m_textLabel = std::make_shared<Label>();
        m_textLabel->setFont(Font::boldSystemFontOfSize(Font::kDefaultLabelFontSize));
        m_textLabel->setBackgroundColor(Color::clearColor());
        m_contentView->addSubview(m_textLabel);
        // The new label has no frame yet; the next layout pass gives it one according to the
        // style.
        setNeedsLayout();
    }
    return *m_textLabel;
}

Label* TableViewCell::detailTextLabel() {
    // Callers must check for nullptr here, unlike textLabel(), which creates its label for every
    // style.
    if (m_style == TableViewCellStyle::Default) {
        return nullptr;
    }
    if (!m_detailTextLabel) {
        m_detailTextLabel = std::make_shared<Label>();
        m_detailTextLabel->setBackgroundColor(Color::clearColor());
        // Value2 gets no case of its own and keeps the label's default font, colour and alignment.
        if (m_style == TableViewCellStyle::Subtitle) {
            m_detailTextLabel->setFont(Font::systemFontOfSize(14));
            m_detailTextLabel->setTextColor(Color::grayColor());
        } else if (m_style == TableViewCellStyle::Value1) {
            m_detailTextLabel->setTextAlignment(TextAlignment::Right);
            m_detailTextLabel->setTextColor(Color::colorWithRGB255(56, 84, 135));
        }
        m_contentView->addSubview(m_detailTextLabel);
        setNeedsLayout();
    }
    return m_detailTextLabel.get();
}

ImageView& TableViewCell::imageView() {
    if (!m_imageView) {
        m_imageView = std::make_shared<ImageView>();
        // Index 0 puts the image behind labels that were made earlier, so the stacking does not
        // depend on which accessor ran first.
        m_contentView->insertSubviewAtIndex(m_imageView, 0);
        setNeedsLayout();
    }
    return *m_imageView;
}

void TableViewCell::setBackgroundView(std::shared_ptr<View> view) {
    if (m_backgroundView) {
        m_backgroundView->removeFromSuperview();
    }
    m_backgroundView = std::move(view);
    if (m_backgroundView) {
        // Index 0 is the very back of the cell, so this view ends up under the selected background
        // even when it is set after it.
        insertSubviewAtIndex(m_backgroundView, 0);
    }
    setNeedsLayout();
}

void TableViewCell::setSelectedBackgroundView(std::shared_ptr<View> view) {
    if (m_selectedBackgroundView) {
        m_selectedBackgroundView->removeFromSuperview();
    }
    m_selectedBackgroundView = std::move(view);
    if (m_selectedBackgroundView) {
        // Placed directly under the content view: it covers the ordinary background but leaves
        // labels and image visible.
        insertSubviewBelowSubview(m_selectedBackgroundView, m_contentView.get());
    }
    // Sets the hidden state at once; otherwise a view given to an unselected cell would show as if
    // the row were selected.
    showSelectionLook();
    setNeedsLayout();
}

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type) {
    m_accessoryType = type;
    setNeedsLayout();
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view) {
    if (m_accessoryView) {
        m_accessoryView->removeFromSuperview();
    }
    m_accessoryView = std::move(view);
    if (m_accessoryView) {
        addSubview(m_accessoryView);
    }
    setNeedsLayout();
}

void TableViewCell::setSelected(bool selected, bool) {
    m_selected = selected;
    showSelectionLook();
}

void TableViewCell::setHighlighted(bool highlighted, bool) {
    m_highlighted = highlighted;
    showSelectionLook();
}

// Only records the state, which isEditing() and dumpFields() report; the layout here does not
// depend on it.
void TableViewCell::setEditing(bool editing, bool) {
    m_editing = editing;
}

// Dropping the delete button also drops its action, which belongs to the row the cell showed
// before. The marks are cleared through the virtual two-argument setters, so subclass overrides
// see the change too.
void TableViewCell::prepareForReuse() {
    hideDeleteConfirmation();
    setHighlighted(false, false);
    setSelected(false, false);
}

// Either flag is enough to mark the row, so ending a highlight leaves a selected row marked.
// Selection style None suppresses the look but leaves the flags as they are. Views not yet made
// are skipped.
void TableViewCell::showSelectionLook() {
    bool marked = (m_selected || m_highlighted) && m_selectionStyle != TableViewCellSelectionStyle::None;
    if (m_selectedBackgroundView) {
        m_selectedBackgroundView->setHidden(!marked);
    }
    if (m_textLabel) {
        m_textLabel->setHighlighted(marked);
    }
    if (m_detailTextLabel) {
        m_detailTextLabel->setHighlighted(marked);
    }
}

void TableViewCell::layoutSubviews() {
    const double width = bounds().width();
    const double height = bounds().height();
    double accessoryWidth = 0;
    // A custom accessory view wins over the accessory type. It keeps its own size and is only
    // moved to the right margin and centred vertically.
    if (m_accessoryView) {
        Rect frame = m_accessoryView->frame();
        accessoryWidth = frame.width();
        m_accessoryView->setFrame({width - kAccessoryMargin - frame.width(),
                                   std::floor((height - frame.height()) / 2), frame.width(), frame.height()});
    } else if (m_accessoryType != TableViewCellAccessoryType::None) {
        accessoryWidth = kAccessoryTypeWidth;
    }
    // One margin lies on each side of the accessory. In a 320-point cell a 30-point view leaves
    // 320 - 30 - 20 = 270 for the content; without an accessory the content takes the full width.
    const double contentWidth = accessoryWidth > 0 ? width - accessoryWidth - 2 * kAccessoryMargin : width;
    m_contentView->setFrame({0, 0, contentWidth, height});
    if (m_backgroundView) {
        m_backgroundView->setFrame({0, 0, width, height});
    }
    if (m_selectedBackgroundView) {
        m_selectedBackgroundView->setFrame({0, 0, width, height});
    }
    double left = kLabelMargin;
    // An image view without an image takes no room. An image is shown at its own size from the
    // left edge, and pushes the labels right by its width.
    if (m_imageView && m_imageView->image()) {
        Size size = m_imageView->image()->size();
        m_imageView->setFrame({0, std::floor((height - size.height) / 2), size.width, size.height});
        left += size.width;
    }
    // Clamped at zero so that a wide image or a narrow cell cannot produce a negative label width.
    const double labelWidth = std::max(0.0, contentWidth - left - kLabelMargin);
    switch (m_style) {
    case TableViewCellStyle::Default:
        if (m_textLabel) {
            m_textLabel->setFrame({left, 0, labelWidth, height});
        }
        break;
    case TableViewCellStyle::Value1:
    case TableViewCellStyle::Value2: {
        // For a label width of 300, Value1 splits it 150 and 150, Value2 90 and 210. The detail
        // label takes the remainder, so the two always fill the width.
        double split = m_style == TableViewCellStyle::Value1 ? labelWidth / 2 : std::floor(labelWidth * 0.3);
        if (m_textLabel) {
            m_textLabel->setFrame({left, 0, split, height});
        }
        if (m_detailTextLabel) {
            m_detailTextLabel->setFrame({left + split, 0, labelWidth - split, height});
        }
        break;
    }
    case TableViewCellStyle::Subtitle:
        if (m_textLabel) {
            m_textLabel->setFrame({left, 0, labelWidth, std::floor(height / 2)});
        }
        if (m_detailTextLabel) {
            // The lower half takes what rounding left over: a height of 45 gives 22 points above
            // and 23 below.
            m_detailTextLabel->setFrame(
                {left, std::floor(height / 2), labelWidth, height - std::floor(height / 2)});
        }
        break;
    }
}

std::vector<std::string> TableViewCell::dumpFields() const {
    std::vector<std::string> fields;
    // Lists only what differs from a plain cell: an empty identifier, the default style and flags
    // that are off are left out.
    if (!m_reuseIdentifier.empty()) {
        fields.push_back("reuse=" + m_reuseIdentifier);
    }
    if (m_style != TableViewCellStyle::Default) {
        fields.push_back(std::string("style=") + styleName(m_style));
    }
    if (m_selected) {
        fields.push_back("selected");
    }
    if (m_highlighted) {
        fields.push_back("highlighted");
    }
    if (m_editing) {
        fields.push_back("editing");
    }
    return fields;
}

} // namespace ui
