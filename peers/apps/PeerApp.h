#pragma once

#include "core/Bytes.h"
#include "device/Pasteboard.h"
#include "device/URLReceiver.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace apps {

// An application on the phone beside the client (a messenger, a microblog, a
// vendor's app): installed under its bundle identifier with its URL schemes,
// it gets the URLs opened for it, uses pasteboards and opens URLs as itself,
// logs what it received, and answers as a test scripts it. The stand-ins of
// the outside applications derive from it and decode what their wire
// carries; on its own it is a plain test application.
//
// Archives and property lists go through this folder's own codecs
// (KeyedArchive, PropertyListCodec), JSON through nlohmann-json; never the
// client's codecs. Main thread only, as the phone's URL hand-over.
class PeerApp : public device::URLReceiver, public std::enable_shared_from_this<PeerApp> {
public:
    struct Received {
        std::string url;
        std::string sourceApplication;
    };
    // A scripted answer to one received URL.
    using Answer = std::function<void(PeerApp& app, const Received& received)>;

    PeerApp(std::string bundleIdentifier, std::string displayName, std::vector<std::string> urlSchemes);
    ~PeerApp() override;
    PeerApp(const PeerApp&) = delete;
    PeerApp& operator=(const PeerApp&) = delete;

    const std::string& bundleIdentifier() const { return m_bundleIdentifier; }
    const std::string& displayName() const { return m_displayName; }
    const std::vector<std::string>& urlSchemes() const { return m_urlSchemes; }
    // Another set of schemes (an older or newer version of the app); an
    // installed app is installed again with them.
    void setURLSchemes(std::vector<std::string> schemes);

    // Installs it on the phone (it must be held by a shared_ptr); the phone
    // holds it weakly.
    void install();
    bool uninstall();
    bool isInstalled() const;

    // ---- acting as itself ----
    bool canOpenURL(const std::string& url) const;
    bool openURL(const std::string& url);
    // Pasteboards it makes belong to it.
    std::shared_ptr<device::Pasteboard> pasteboardWithName(const std::string& name, bool create) const;
    std::shared_ptr<device::Pasteboard> pasteboardWithUniqueName() const;

    // ---- what happened ----
    const std::vector<Received>& received() const { return m_received; }
    // One line per thing it received or did, oldest first ("received URL from ...").
    const std::vector<std::string>& log() const { return m_log; }
    void note(std::string line);

    // ---- scripted answers ----
    // The next URL received is answered by opening `url` (as this app); each
    // scripted answer serves one URL, in order. Without one it only records.
    void answerNextWith(std::string url);
    void answerNextWith(Answer answer);
    void clearAnswers() { m_answers.clear(); }
    std::size_t pendingAnswers() const { return m_answers.size(); }

    // A command of the launcher ("peer NAME WORDS..."): the base knows
    //   open URL        open a URL as this app
    //   answer URL      answer the next URL received by opening URL
    //   hold            drop the scripted answers: received URLs only record
    //   copy TEXT...    put the text on the general pasteboard
    //   keep BOARD TYPE TEXT...
    //                   put the text on a persistent pasteboard of its own
    //   received        list what it received
    // and answers false with a reason for anything else. Lines to show go to `output`.
    virtual bool command(const std::vector<std::string>& words, std::vector<std::string>* output,
                         std::string* error);

    // device::URLReceiver: records the URL, lets the app handle it, then runs
    // the next scripted answer.
    bool receiveURL(const std::string& url, const std::string& sourceApplication) final;

protected:
    // What the app itself makes of a received URL (decoding a request, ...);
    // the answer goes back to the phone. The plain app takes every URL.
    virtual bool handleURL(const Received& received);

private:
    std::string m_bundleIdentifier;
    std::string m_displayName;
    std::vector<std::string> m_urlSchemes;
    std::vector<Received> m_received;
    std::vector<std::string> m_log;
    std::deque<Answer> m_answers;
};

} // namespace apps
