/*
 * Acts for one application on the simulated phone, forwarding installs, URL opening and pasteboard
 * calls to the device layer under its own bundle identifier. An incoming URL passes through
 * receiveURL, which records it, calls the virtual handleURL and then runs at most one queued
 * answer. The text commands drive the same methods, so scripted and direct use share one history,
 * log and answer queue.
 */
#include "apps/PeerApp.h"

#include "device/ActingApplication.h"
#include "device/InstalledApps.h"

namespace apps {

PeerApp::PeerApp(std::string bundleIdentifier, std::string displayName, std::vector<std::string> urlSchemes)
    : m_bundleIdentifier(std::move(bundleIdentifier))
    , m_displayName(std::move(displayName))
    , m_urlSchemes(std::move(urlSchemes)) {}

PeerApp::~PeerApp() = default;

void PeerApp::setURLSchemes(std::vector<std::string> schemes) {
    m_urlSchemes = std::move(schemes);
    // An app that is not installed only stores the list; a later install() passes it on.
    if (isInstalled())
        install();
}

void PeerApp::install() {
    // weak_from_this() is empty until a shared_ptr owns the object, so a call from a constructor
    // would register no live receiver.
    device::InstalledApps::install({m_bundleIdentifier, m_displayName, m_urlSchemes, weak_from_this()});
}

bool PeerApp::uninstall() {
    return device::InstalledApps::uninstall(m_bundleIdentifier);
}

bool PeerApp::isInstalled() const {
    return device::InstalledApps::isInstalled(m_bundleIdentifier);
}

bool PeerApp::canOpenURL(const std::string& url) const {
    return device::InstalledApps::canOpenURL(url);
}

bool PeerApp::openURL(const std::string& url) {
    const bool opened = device::InstalledApps::openURL(url, m_bundleIdentifier);
    // Noted after the call returns, to include the outcome; lines logged during the call therefore
    // come first.
    note(std::string("opened ") + url + (opened ? "" : " (refused)"));
    return opened;
}

std::shared_ptr<device::Pasteboard> PeerApp::pasteboardWithName(const std::string& name, bool create) const {
    // The scope must be a named local: a temporary would end before the pasteboard call on the
    // next line.
    device::ActingApplication::Scope acting(m_bundleIdentifier);
    return device::Pasteboard::pasteboardWithName(name, create);
}

std::shared_ptr<device::Pasteboard> PeerApp::pasteboardWithUniqueName() const {
    device::ActingApplication::Scope acting(m_bundleIdentifier);
    return device::Pasteboard::pasteboardWithUniqueName();
}

void PeerApp::note(std::string line) {
    m_log.push_back(std::move(line));
}

void PeerApp::answerNextWith(std::string url) {
    m_answers.push_back([url = std::move(url)](PeerApp& app, const Received&) { app.openURL(url); });
}

void PeerApp::answerNextWith(Answer answer) {
    // An empty function is dropped here, since calling it later would throw
    // std::bad_function_call.
    if (answer)
        m_answers.push_back(std::move(answer));
}

bool PeerApp::receiveURL(const std::string& url, const std::string& sourceApplication) {
    // Whatever the app does in answer, it does as itself.
    device::ActingApplication::Scope acting(m_bundleIdentifier);
    // A local copy, because m_received may reallocate if another URL arrives while the handler or
    // answer still holds this reference.
    Received received{url, sourceApplication};
    m_received.push_back(received);
    note("received " + url + " from " + sourceApplication);
    const bool handled = handleURL(received);
    if (!m_answers.empty()) {
        Answer answer = std::move(m_answers.front());
        // Removed before it runs, so an answer may queue or clear answers, and a URL arriving
        // meanwhile takes the next one.
        m_answers.pop_front();
        answer(*this, received);
    }
    return handled;
}

bool PeerApp::handleURL(const Received&) {
    return true;
}

bool PeerApp::command(const std::vector<std::string>& words, std::vector<std::string>* output,
                      std::string* error) {
    // Empty input gives an empty verb, which matches no branch and ends in the error below.
    const std::string verb = words.empty() ? std::string() : words.front();
    auto rest = [&] {
        std::string text;
        // Skips the verb and joins with single spaces: {"copy", "two", "words"} gives "two words".
        for (std::size_t i = 1; i < words.size(); ++i)
            text += (i > 1 ? " " : "") + words[i];
        return text;
    };
    if (verb == "open" && words.size() == 2) {
        const bool opened = openURL(words[1]);
        output->push_back(std::string("opened: ") + (opened ? "YES" : "NO"));
        return true;
    }
    if (verb == "answer" && words.size() == 2) {
        answerNextWith(words[1]);
        return true;
    }
    if (verb == "hold" && words.size() == 1) {
        clearAnswers();
        return true;
    }
    if (verb == "copy" && words.size() >= 2) {
        device::ActingApplication::Scope acting(m_bundleIdentifier);
        device::Pasteboard::generalPasteboard()->setString(rest());
        note("copied \"" + rest() + "\"");
        return true;
    }
    if (verb == "keep" && words.size() >= 4) {
        auto board = pasteboardWithName(words[1], true);
        if (!board) {
            *error = "no pasteboard can be named \"" + words[1] + "\"";
            return false;
        }
        // The text starts at the fourth word, after board and type: {"keep", "b", "t", "x", "y"}
        // stores "x y".
        std::string text = words[3];
        for (std::size_t i = 4; i < words.size(); ++i)
            text += " " + words[i];
        board->setPersistent(true);
        board->setData(core::bytesFromString(text), words[2]);
        note("kept \"" + text + "\" on " + words[1]);
        return true;
    }
    if (verb == "received" && words.size() == 1) {
        for (const Received& received : m_received)
            output->push_back(received.url + " from " + received.sourceApplication);
        if (m_received.empty())
            output->push_back("(nothing)");
        return true;
    }
    *error = "the app " + m_displayName +
             " knows open URL, answer URL, hold, copy TEXT, keep BOARD TYPE TEXT and "
             "received";
    return false;
}

} // namespace apps
