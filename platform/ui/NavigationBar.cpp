#include "ui/NavigationBar.h"

#include "ui/DumpText.h"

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
    return {"title=" + quotedForDump(m_title)};
}

} // namespace ui
