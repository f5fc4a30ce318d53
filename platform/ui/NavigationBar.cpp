#include "ui/NavigationBar.h"

namespace ui {

std::vector<std::string> NavigationBar::shownTexts() const {
    if (m_title.empty()) {
        return {};
    }
    return {m_title};
}

std::vector<std::string> NavigationBar::dumpFields() const {
    if (m_title.empty()) {
        return {};
    }
    return {"title=" + m_title};
}

} // namespace ui
