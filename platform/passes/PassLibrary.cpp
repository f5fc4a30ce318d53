/*
 * Keeps the passes held by the process and a log of what was offered and added, with all state
 * behind one mutex. Adding a pass or recording a presentation also writes a log line, and the list
 * getters return copies that callers can read after the lock is released.
 */
#include "passes/PassLibrary.h"

namespace passes {

PassLibrary& PassLibrary::shared() {
    static PassLibrary* library = new PassLibrary(); // process-wide, never destroyed
    return *library;
}

void PassLibrary::resetForTesting() {
    // The one instance is emptied in place, so references from shared() stay valid.
    PassLibrary& library = shared();
    std::lock_guard<std::mutex> hold(library.m_lock);
    library.m_available = true;
    library.m_passes.clear();
    library.m_shown.clear();
    library.m_calls.clear();
}

bool PassLibrary::isPassLibraryAvailable() {
    PassLibrary& library = shared();
    std::lock_guard<std::mutex> hold(library.m_lock);
    return library.m_available;
}

void PassLibrary::setPassLibraryAvailable(bool available) {
    PassLibrary& library = shared();
    std::lock_guard<std::mutex> hold(library.m_lock);
    library.m_available = available;
}

bool PassLibrary::containsPass(const Pass& pass) const {
    std::lock_guard<std::mutex> hold(m_lock);
    // Type and serial number must both match: serial 1063 under two types is two passes.
    for (const Held& held : m_passes)
        if (held.type == pass.passTypeIdentifier() && held.serial == pass.serialNumber())
            return true;
    return false;
}

// A pass already held adds neither an entry nor a log line.
void PassLibrary::addPass(const Pass& pass) {
    if (containsPass(pass))
        return;
    std::lock_guard<std::mutex> hold(m_lock);
    m_passes.push_back({pass.passTypeIdentifier(), pass.serialNumber()});
    m_calls.push_back("add " + pass.serialNumber());
}

std::vector<std::string> PassLibrary::passSerialNumbers() const {
    std::lock_guard<std::mutex> hold(m_lock);
    std::vector<std::string> out;
    for (const Held& held : m_passes)
        out.push_back(held.serial);
    return out;
}

void PassLibrary::recordPresentation(Presentation presentation) {
    std::lock_guard<std::mutex> hold(m_lock);
    // Serials 1063 and 1064 give "offer 1063 1064"; an offer without passes gives just "offer".
    std::string line = "offer";
    for (const std::string& serial : presentation.serialNumbers)
        line += " " + serial;
    m_calls.push_back(std::move(line));
    m_shown.push_back(std::move(presentation));
}

std::vector<std::string> PassLibrary::recordedCalls() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_calls;
}

void PassLibrary::clearRecord() {
    // Both lists are cleared under one lock, so no reader sees a presentation without its line.
    std::lock_guard<std::mutex> hold(m_lock);
    m_shown.clear();
    m_calls.clear();
}

std::vector<PassLibrary::Presentation> PassLibrary::presentations() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_shown;
}

} // namespace passes
