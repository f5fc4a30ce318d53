#pragma once

#include "ui/Button.h"
#include "ui/SearchBarDelegate.h"
#include "ui/TextField.h"
#include "ui/View.h"

#include <memory>
#include <string>

namespace ui {

enum class SearchBarStyle { Default = 0, Prominent = 1, Minimal = 2 };

// A search field with an optional cancel button. Its parts are views the
// screens may find by class name and restyle: the background
// ("UISearchBarBackground"), the text field ("UISearchBarTextField", a
// TextField) and, while shown, the cancel button ("UINavigationButton", a
// Button titled "Cancel"). Before system 7 they are the bar's own subviews;
// from 7 they lie in one plain view inside it.
//
// Editing happens in the text field; the bar hands its questions and news
// to its delegate (weak). The search key tells searchBarSearchButtonClicked
// and leaves the keyboard up.
class SearchBar : public View {
public:
    static constexpr double kCancelButtonWidth = 60; // points
    static constexpr double kFieldHeight = 28;       // points
    // The class names of the parts, as screens that restyle them look for them.
    static constexpr const char* kBackgroundClassName = "UISearchBarBackground";
    static constexpr const char* kTextFieldClassName = "UISearchBarTextField";
    static constexpr const char* kCancelButtonClassName = "UINavigationButton";

    SearchBar();
    explicit SearchBar(const Rect& frame);
    ~SearchBar() override;

    const std::string& text() const;
    // From the program: no delegate callbacks.
    void setText(std::string text);
    const std::string& placeholder() const;
    void setPlaceholder(std::string placeholder);
    KeyboardType keyboardType() const;
    void setKeyboardType(KeyboardType type);

    bool showsCancelButton() const { return m_showsCancelButton; }
    void setShowsCancelButton(bool shows) { setShowsCancelButton(shows, false); }
    void setShowsCancelButton(bool shows, bool animated);
    SearchBarStyle searchBarStyle() const { return m_style; }
    void setSearchBarStyle(SearchBarStyle style) { m_style = style; }
    const std::optional<Color>& tintColor() const { return m_tintColor; }
    void setTintColor(std::optional<Color> color) { m_tintColor = color; }
    const ImagePtr& backgroundImage() const { return m_backgroundImage; }
    void setBackgroundImage(ImagePtr image) { m_backgroundImage = std::move(image); }

    std::shared_ptr<SearchBarDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::weak_ptr<SearchBarDelegate>& delegate) { m_delegate = delegate; }

    // The parts (owned by the bar).
    TextField& searchField() { return *m_field; }
    Button& cancelButton() { return *m_cancelButton; }

    // First responder is the text field.
    bool canBecomeFirstResponder() const override { return true; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool isEditing() const;

    // What the finger does (the test driver): the cancel button, when shown.
    bool userPressedCancel();

    void layoutSubviews() override;
    std::vector<std::string> dumpFields() const override;

private:
    friend class SearchBarField;
    void build();

    std::shared_ptr<View> m_container; // from system 7: holds the parts
    std::shared_ptr<View> m_background;
    std::shared_ptr<TextField> m_field;
    std::shared_ptr<Button> m_cancelButton;
    bool m_showsCancelButton{false};
    SearchBarStyle m_style{SearchBarStyle::Default};
    std::optional<Color> m_tintColor;
    ImagePtr m_backgroundImage;
    std::weak_ptr<SearchBarDelegate> m_delegate;
};

} // namespace ui
