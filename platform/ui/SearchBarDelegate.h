#pragma once

#include "ui/TextInputTraits.h"

#include <string>

namespace ui {

class SearchBar;

// What a search bar asks and tells its delegate. The questions answer yes
// unless overridden; the rest only inform.
class SearchBarDelegate {
public:
    virtual ~SearchBarDelegate() = default;

    virtual bool searchBarShouldBeginEditing(SearchBar& /*searchBar*/) { return true; }
    virtual void searchBarTextDidBeginEditing(SearchBar& /*searchBar*/) {}
    virtual bool searchBarShouldEndEditing(SearchBar& /*searchBar*/) { return true; }
    virtual void searchBarTextDidEndEditing(SearchBar& /*searchBar*/) {}
    // Asked before every change a user makes; no keeps the text.
    virtual bool shouldChangeTextInRange(SearchBar& /*searchBar*/, TextRange /*range*/,
                                         const std::string& /*replacement*/) {
        return true;
    }
    // After every change a user made (typing, deleting, the clear button).
    virtual void textDidChange(SearchBar& /*searchBar*/, const std::string& /*searchText*/) {}
    // The keyboard's search key.
    virtual void searchBarSearchButtonClicked(SearchBar& /*searchBar*/) {}
    virtual void searchBarCancelButtonClicked(SearchBar& /*searchBar*/) {}
};

} // namespace ui
