/*
 * Keeps the popups that are open in one process-wide list and takes each through being shown,
 * pressed and dismissed. Presenting sets the visible flag and adds the popup to the list;
 * dismissing undoes both, between the will-dismiss and did-dismiss calls to the subclass. A button
 * press is a clicked call followed by that same dismissal. The flag guards each step, so repeating
 * one does nothing.
 */
#include "ui/Popup.h"

#include "core/Log.h"
#include "ui/DumpText.h"

#include <algorithm>

namespace ui {

namespace {

std::vector<std::shared_ptr<Popup>>& openList() {
    static std::vector<std::shared_ptr<Popup>> list;
    return list;
}

} // namespace

const std::string& Popup::title() const {
    static const std::string none;
    return m_title ? *m_title : none;
}

int Popup::addButtonWithTitle(std::string title) {
    m_buttons.push_back(std::move(title));
    return static_cast<int>(m_buttons.size()) - 1;
}

std::string Popup::buttonTitleAtIndex(int index) const {
    if (index < 0 || index >= numberOfButtons()) {
        return {};
    }
    return m_buttons[static_cast<std::size_t>(index)];
}

int Popup::indexOfButtonWithTitle(const std::string& title) const {
    auto it = std::find(m_buttons.begin(), m_buttons.end(), title);
    return it == m_buttons.end() ? -1 : static_cast<int>(it - m_buttons.begin());
}

int Popup::firstOtherButtonIndex() const {
    for (int i = 0; i < numberOfButtons(); ++i) {
        // With the buttons Cancel, Delete and Save, cancel index 0 and destructive index 1, the
        // answer is 2; unset indices are -1 and exclude nothing.
        if (i != m_cancelButtonIndex && i != destructiveButtonIndex()) {
            return i;
        }
    }
    return -1;
}

void Popup::present() {
    // The list needs a shared owner to hold, so a popup on the stack or in a unique pointer is
    // logged and not shown.
    auto self = weak_from_this().lock();
    if (!self) {
        core::Log::line("a popup must be owned by a shared pointer to be shown: " + description());
        return;
    }
    if (m_visible) {
        return;
    }
    m_visible = true;
    openList().push_back(std::static_pointer_cast<Popup>(self));
}

bool Popup::pressButtonAtIndex(int index) {
    if (!m_visible || index < 0 || index >= numberOfButtons()) {
        return false;
    }
    auto keep = weak_from_this().lock(); // the delegate may drop its reference
    tellClicked(index);
    // If the delegate already dismissed the popup while being told of the click, this call finds
    // it no longer visible and returns, so the dismissal is not announced twice.
    dismissWithClickedButtonIndex(index, true);
    return true;
}

void Popup::dismissWithClickedButtonIndex(int index, bool) {
    if (!m_visible) {
        return;
    }
    // Erasing the list's entry may release the last reference, and this object is still used
    // afterwards for the did-dismiss call.
    auto keep = weak_from_this().lock();
    tellWillDismiss(index);
    m_visible = false;
    std::erase_if(openList(), [&](const auto& p) { return p.get() == this; });
    tellDidDismiss(index);
}

std::vector<std::shared_ptr<Popup>> Popup::openPopups() {
    // Returns a copy, so a caller can dismiss popups while walking through it.
    return openList();
}

void Popup::resetForTesting() {
    for (auto& p : openList()) {
        // A popup still held elsewhere would otherwise count as visible, and present() would
        // ignore it.
        p->m_visible = false;
    }
    openList().clear();
}

std::vector<std::string> Popup::shownTexts() const {
    std::vector<std::string> texts;
    if (!title().empty()) {
        texts.push_back(title());
    }
    if (auto m = message(); !m.empty()) {
        texts.push_back(m);
    }
    for (const auto& b : m_buttons) {
        texts.push_back(b);
    }
    return texts;
}

std::vector<std::string> Popup::dumpFields() const {
    std::vector<std::string> fields;
    fields.push_back("title=" + (m_title ? quotedForDump(*m_title) : std::string("nil")));
    if (auto m = message(); !m.empty()) {
        fields.push_back("message=" + quotedForDump(m));
    }
    std::string buttons;
    for (int i = 0; i < numberOfButtons(); ++i) {
        buttons += (i ? "," : "") + quotedForDump(m_buttons[static_cast<std::size_t>(i)]);
        if (i == m_cancelButtonIndex) {
            buttons += "(cancel)";
        }
        if (i == destructiveButtonIndex()) {
            buttons += "(destructive)";
        }
    }
    fields.push_back("buttons=" + buttons);
    if (m_visible) {
        fields.push_back("visible");
    }
    return fields;
}

} // namespace ui
