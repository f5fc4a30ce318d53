/*
 * Plays one application in an app-to-app exchange, both answering other apps and sending to them.
 * handleURL() sorts each arriving URL by scheme: responses are stored in m_responses, while
 * hand-overs are read from their board, stored in m_handOvers and answered according to their
 * command number. The answers come from m_loginAnswer and m_storyAnswer, which must be set before
 * the URL arrives because the reply is sent within the same call. command() offers the same
 * controls as text words and passes unknown ones to the base class.
 */
#include "kitezone/KitezoneApp.h"

#include "apps/KeyedArchive.h"
#include "core/Url.h"

#include <sstream>

namespace kitezone {

std::vector<std::string> KitezoneApp::allSchemes() {
    return {"mkitezone",     "mkitezoneopensdk", "mkitezoneopensdkapi", "mkitezoneopensdkapiV2",
            kResponseScheme, "newkitezonesdk"};
}

KitezoneApp::KitezoneApp()
    : PeerApp(kBundleIdentifier, "Kitezone", allSchemes()) {
    // The default story answer reports success; answerStoriesWith() replaces the whole dictionary
    // and does not merge fields into it.
    m_storyAnswer = core::Value::dictionary();
    m_storyAnswer.set("retCode", core::Value(std::int64_t{0}));
    m_storyAnswer.set("detailRetCode", core::Value(std::int64_t{0}));
    m_storyAnswer.set("message", core::Value("{\"ret\":0}"));
}

std::string KitezoneApp::sendRequest(const core::Value& request) {
    return kite::KiteConnectDesk::sendRequest(*this, request);
}

// Returns true on every path, even for a URL that does not parse. What became of a URL shows in
// the notes and the two recorded lists, not in the result.
bool KitezoneApp::handleURL(const Received& received) {
    std::optional<core::Url> url = core::Url::parse(received.url);
    if (!url)
        return true;
    if (url->scheme() == kResponseScheme) {
        std::optional<kite::KiteConnectDesk::Response> response =
            kite::KiteConnectDesk::readResponse(received.url);
        // There are two degrees of failure: a URL that is no response is noted and dropped, while
        // a response whose object is null is noted as unreadable but still recorded below.
        if (!response) {
            note("not a response URL");
            return true;
        }
        note(response->object.isNull()
                 ? std::string("response unreadable")
                 : "response nRetCode " + std::to_string(response->retCode()) + " to seq " +
                       response->object.get("objReq").get("nSeq").stringValue());
        m_responses.push_back(*response);
        return true;
    }
    if (url->scheme() != "mkitezoneopensdkapi" || url->host() != "kzapp")
        return true;
    const std::string& path = url->path();
    // The command is the number after the last slash, so a path ending in "/board/1" gives 1. Text
    // that does not start with a number gives 0, the login command.
    const std::size_t last = path.find_last_of('/');
    const std::uint32_t command =
        last == std::string::npos ? 0 : std::uint32_t(std::atoi(path.c_str() + last + 1));
    kite::KiteConnectDesk::HandOver handOver =
        kite::KiteConnectDesk::readHandOver(*this, received.url, path, command);
    // Recorded before the command is looked at, so handOvers() also lists unknown commands and
    // logins left unanswered.
    m_handOvers.push_back(handOver);
    if (command == 0) {
        note("login request from " + handOver.clientScheme +
             (handOver.general ? " (general board): " : ": ") +
             kite::KiteConnectDesk::describe(handOver.record));
        const core::Value reply = kite::KiteConnectDesk::loginReply(m_loginAnswer);
        // A null reply stands for a user who does not react: nothing is sent back to the client.
        if (reply.isNull()) {
            note("the user says nothing");
            return true;
        }
        note("the user answers: " + kite::KiteConnectDesk::describe(reply));
        kite::KiteConnectDesk::reply(*this, handOver, reply, "login");
        return true;
    }
    if (command == 1) {
        note("story from " + handOver.clientScheme + ": " + kite::KiteConnectDesk::describe(handOver.record));
        // The fields are archived as an "APIResponse" object first, and the resulting bytes travel
        // as one value under "response_data". If archiving fails, no reply is sent.
        std::optional<core::Bytes> response =
            apps::KeyedArchive::writeRoot(apps::KeyedArchive::object({"APIResponse"}, m_storyAnswer));
        if (!response)
            return true;
        core::Value reply = core::Value::dictionary();
        reply.set("response_data", core::Value(*response));
        kite::KiteConnectDesk::reply(*this, handOver, reply, "story");
        return true;
    }
    note("unknown command " + std::to_string(command));
    return true;
}

bool KitezoneApp::command(const std::vector<std::string>& words, std::vector<std::string>* output,
                          std::string* error) {
    if (words.size() == 2 && words[0] == "schemes") {
        std::vector<std::string> schemes;
        std::stringstream in(words[1]);
        // Splits at commas and keeps empty pieces between them: "a,,b" gives "a", "" and "b". The
        // new list replaces the declared schemes as a whole.
        for (std::string scheme; std::getline(in, scheme, ',');)
            schemes.push_back(scheme);
        useSchemes(std::move(schemes));
        return true;
    }
    if (words.size() == 2 && words[0] == "login") {
        // Any word other than "accept" or "cancel" selects silence, so a misspelt answer leaves
        // logins without a reply.
        if (words[1] == "accept")
            answerLoginsWith(kite::KiteConnectDesk::SignOnAnswer::accept("0F1E2D3C4B5A69788796A5B4C3D2E1F0",
                                                                         "A1BA13C7DCAF8846544503BE9A28BE30",
                                                                         "7200", "5e1f2a3b4c5d6e7f"));
        else if (words[1] == "cancel")
            answerLoginsWith(kite::KiteConnectDesk::SignOnAnswer::cancel());
        else
            answerLoginsWith(kite::KiteConnectDesk::SignOnAnswer::silence());
        return true;
    }
    if (words.size() == 1 && words[0] == "request") {
        // The sequence number goes up with each request, starting at 1, so a response's nSeq can
        // be matched to the request it belongs to.
        const std::string url = sendRequest(kite::KiteConnectDesk::request(
            {"HeronApiReq"}, 1, m_nextSeq++,
            core::Value::array({kite::KiteConnectDesk::textMessage("hello")})));
        if (output)
            output->push_back("request: " + url);
        return true;
    }
    if (words.size() == 1 && words[0] == "responses") {
        // The output pointer may be null; the command then still counts as handled but lists
        // nothing.
        for (const auto& response : m_responses)
            if (output)
                output->push_back("response nRetCode " + std::to_string(response.retCode()));
        return true;
    }
    return PeerApp::command(words, output, error);
}

} // namespace kitezone
