#include "explorer/SentOnceInvariant.h"
#include "explorer/ScreenTextScan.h"

#include "launcher/KitDriver.h"
#include "ui/ViewController.h"

#include <algorithm>
#include <iterator>
#include <sstream>

namespace lirvo::explorer {

namespace kit = launcher::kit;

std::optional<BrokenInvariant> SentOnceInvariant::afterStep(const StepFacts& facts,
                                                            const ScreenBefore& before) {
    // A stay photo's upload sends one call for each picture the screen holds: two of the same
    // picture in one press are two calls asked for.
    struct Changing {
        const char* name;
        const char* readAgain; // the read that shows what it changed
        const char* told;      // a text on the same screen that tells its outcome
        bool perItem{false};   // one press sends one call per item, alike when the items are
    };
    static const Changing changing[] = {{"postBook", nullptr, nullptr},
                                        {"CancelOrder", "getOrderinfoById", nullptr},
                                        {"userAddCommonGuest", "userGetCommonGuest", nullptr},
                                        {"userModifyCommonGuest", "userGetCommonGuest", nullptr},
                                        {"userDelCommonGuest", "userGetCommonGuest", nullptr},
                                        {"feedBack", nullptr, nullptr},
                                        {"sendResetPasswordCode", nullptr, "秒后"},
                                        {"postUserComment", nullptr, nullptr},
                                        {"postUserImage", nullptr, nullptr, true},
                                        {"uploadImage", nullptr, nullptr},
                                        {"userRegister", nullptr, nullptr},
                                        {"userResetPassword", nullptr, nullptr}};
    const auto endpoint = [](const char* name) { return std::string("/v20/") + name + ".php"; };
    ++m_sentOnceSteps;
    // A relaunch ends what the app was waiting for: its user starts over.
    if (facts.line == "relaunch")
        m_pressed.clear();
    // What the screen showed before this step may have ended a press already answered.
    std::erase_if(m_pressed, [&](const Pressed& pressed) {
        return pressed.answered && (!before.alert.empty() || before.screen != pressed.screen);
    });
    std::istringstream lines(facts.printed);
    for (std::string line; std::getline(lines, line);) {
        const std::optional<ScreenTextScan::Request> sent = ScreenTextScan::request(line);
        if (!sent)
            continue;
        // A read of what an earlier press changed, answered, sent after that press's reply reached
        // the app: in a later step, or in the same one unless the stand-in held the press's call.
        // A read held at the service counts once it is let go while the app still waits for it.
        // A read in a later step than a press the stand-in still holds counts once the app has
        // given up on the press (its time-out): the screen then shows the service's state as it
        // was, and a press after it is the user's own, even if the held call is acted on later.
        for (Pressed& pressed : m_pressed) {
            if (!pressed.readAgain || sent->path != endpoint(pressed.readAgain))
                continue;
            if (!(pressed.answered || !pressed.held)) {
                pressed.readWhileHeld = pressed.readWhileHeld || (pressed.step < m_sentOnceSteps &&
                                                                  !ScreenTextScan::marksFailure(line));
                continue;
            }
            if (!ScreenTextScan::marksFailure(line)) {
                pressed.stateRead = true;
            } else if (const std::size_t held = line.find(" [held]"); held != std::string::npos) {
                std::string unheld = line;
                unheld.erase(held, std::string(" [held]").size());
                pressed.readHeld = pressed.readHeld || !ScreenTextScan::marksFailure(unheld);
            }
        }
        const auto* call = std::find_if(std::begin(changing), std::end(changing), [&](const auto& entry) {
            return sent->path == endpoint(entry.name);
        });
        if (call == std::end(changing) || line.find("[dropped]") != std::string::npos)
            continue;
        std::string request = line.substr(std::string("request: ").size());
        // The same call, however the stand-in answered it.
        if (const std::size_t arrow = request.find(" -> "); arrow != std::string::npos)
            request.erase(arrow);
        while (request.back() == ']') {
            const std::size_t mark = request.rfind(" [");
            if (mark == std::string::npos)
                break;
            request.erase(mark);
        }
        if (std::any_of(m_pressed.begin(), m_pressed.end(), [&](const Pressed& pressed) {
                return pressed.request == request && !(call->perItem && pressed.step == m_sentOnceSteps);
            }))
            return BrokenInvariant{"sent-once", "the service was asked twice for one press: " + request};
        m_pressed.push_back({request, before.screen, false, call->readAgain,
                             line.find("[held]") != std::string::npos, false, call->told, m_sentOnceSteps});
    }
    for (Pressed& pressed : m_pressed) {
        if (pressed.readHeld && m_inFlightBefore &&
            facts.line == "service release " + endpoint(pressed.readAgain))
            pressed.stateRead = true;
    }
    m_inFlightBefore = facts.requestsInFlight;
    // Every reply has reached the app once nothing is in flight, and a press's own once its step
    // ended unless the stand-in held it (a step ends only when nothing but held requests is in
    // flight: another call held elsewhere leaves this one answered); then an alert, another screen
    // or the changed state read again ends the press.
    const bool alert = !kit::alerts().empty();
    const void* screen = kit::visibleScreen().get();
    const std::vector<std::string> texts = kit::visibleTexts();
    std::erase_if(m_pressed, [&](Pressed& pressed) {
        pressed.answered = pressed.answered || !facts.requestsInFlight || !pressed.held;
        pressed.stateRead = pressed.stateRead || (pressed.readWhileHeld && pressed.answered);
        const bool told = pressed.told && screen == pressed.screen &&
                          std::any_of(texts.begin(), texts.end(), [&](const std::string& text) {
                              return text.find(pressed.told) != std::string::npos;
                          });
        return pressed.answered && (alert || screen != pressed.screen || pressed.stateRead || told);
    });
    return std::nullopt;
}

} // namespace lirvo::explorer
