#pragma once

#include <string>

namespace ui {

class SearchDisplayController;

// What a search display controller asks and tells its delegate. The two
// questions decide whether the results table reloads after a change; they
// answer yes unless overridden.
class SearchDisplayControllerDelegate {
public:
    virtual ~SearchDisplayControllerDelegate() = default;

    virtual bool shouldReloadTableForSearchString(SearchDisplayController& /*controller*/,
                                                  const std::string& /*searchString*/) {
        return true;
    }
    virtual bool shouldReloadTableForSearchScope(SearchDisplayController& /*controller*/, int /*scope*/) {
        return true;
    }
    virtual void searchDisplayControllerDidBeginSearch(SearchDisplayController& /*controller*/) {}
    virtual void searchDisplayControllerDidEndSearch(SearchDisplayController& /*controller*/) {}
};

} // namespace ui
