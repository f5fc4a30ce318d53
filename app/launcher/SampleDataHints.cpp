#include "launcher/SampleDataHints.h"

#include "launcher/Journeys.h"
#include "launcher/SampleData.h"
#include "service/Constants.h"

#include <algorithm>

namespace lirvo::launcher {

namespace {

constexpr const char* kOfTheSampleData = " of the booking stand-in's sample data";

// The refusals an earlier run against the same service causes, by the words of their alert, and
// what each shows that run left.
struct Refusal {
    const char* words;
    const char* left;
};
constexpr Refusal kRefusalsOfAnEarlierRun[] = {
    {"该常用入住人已存在", "a guest already there"},
    {"已满房", "a room booked out"},
    {"房间已满", "a room booked out"},
};

// What an earlier run leaves, as leftByAnEarlierRun starts telling it, and the kind of change
// that leaves it.
struct LeftByKind {
    const char* left;
    const char* kind;
};
constexpr LeftByKind kLeftByKinds[] = {
    {"a guest already there", kServiceKinds[0]},
    {"a room booked out", kServiceKinds[1]},
    {"photos uploaded", kServiceKinds[2]},
    {"a review written", kServiceKinds[3]},
};

std::string withoutPadding(const std::string& text) {
    const std::size_t begin = text.find_first_not_of(' ');
    if (begin == std::string::npos)
        return {};
    return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

} // namespace

void SampleDataHints::stepEnded(int step, const std::vector<booking::LoggedRequest>& requests, bool signedIn,
                                const std::string& alert) {
    static const std::string login = Constants().userLogin();
    // An alert still on show from an earlier step is told with the step where it first showed.
    const bool stillShown = !alert.empty() && alert == m_alert;
    m_alert = alert;
    for (const Refusal& refusal : kRefusalsOfAnEarlierRun)
        if (!stillShown && alert.find(refusal.words) != std::string::npos) {
            m_leftBehind = std::string(refusal.left) + ", as the alert of step " + std::to_string(step) +
                           " says: " + alert;
            break;
        }
    for (const booking::LoggedRequest& request : requests) {
        if (const std::string order = request.params().value("orderid"); !order.empty()) {
            const bool sent = std::any_of(m_ordersSent.begin(), m_ordersSent.end(),
                                          [&](const auto& earlier) { return earlier.first == order; });
            if (!sent)
                m_ordersSent.emplace_back(order, step);
        }
        if (request.path != login)
            continue;
        if (signedIn)
            m_refused.reset();
        else
            m_refused = RefusedLogin{request.params().value("mobile"), step, alert};
    }
}

std::string SampleDataHints::changeKindOf(const std::string& left) {
    for (const LeftByKind& entry : kLeftByKinds)
        if (left.rfind(entry.left, 0) == 0)
            return entry.kind;
    return {};
}

std::vector<std::string> SampleDataHints::linesFor(const Command& command, bool otherService) const {
    std::vector<std::string> lines;
    // Against the stand-in of this process only a refused login is told: its data is the sample data.
    const SampleData* data = otherService ? &SampleData::standIn() : nullptr;
    // A text of the sample data the step looks for (with the blanks a padded button shows, or not).
    const bool looks = command.kind == Command::ArgumentKind::Text &&
                       (command.verb == "tap" || command.verb == "press" || command.verb == "expect");
    if (data && looks) {
        const std::string text = withoutPadding(command.argument);
        if (const std::string kind = data->kindOf(text); !kind.empty())
            lines.push_back("\"" + text + "\" is " + kind + kOfTheSampleData +
                            ": a service with other data does not show it");
    }
    // `act hotel ID`: a hotel of the sample data by its id.
    if (data && command.verb == "act" && command.argument.rfind("hotel ", 0) == 0) {
        const std::string id = withoutPadding(command.argument.substr(6));
        if (data->isHotel(id))
            lines.push_back("hotel " + id + " is a hotel" + kOfTheSampleData +
                            ": a service with other data does not list it");
    }
    // The service says an order does not exist ("订单不存在"): the sample data's orders the run sent.
    if (data && m_alert.find("不存在") != std::string::npos)
        for (const auto& [order, step] : m_ordersSent)
            if (data->isOrder(order))
                lines.push_back("order " + order + ", sent at step " + std::to_string(step) +
                                ", is an order" + kOfTheSampleData +
                                ": a service with other data does not have it");
    if (m_refused) {
        std::string line = "the service refused the login of " + m_refused->mobile + " at step " +
                           std::to_string(m_refused->step) +
                           (m_refused->alert.empty() ? std::string() : " (" + m_refused->alert + ")") +
                           ": nobody is signed in since";
        if (data && data->isMember(m_refused->mobile))
            line += "; " + m_refused->mobile + " is a member" + kOfTheSampleData +
                    ", which a service with other data does not have";
        lines.push_back(line);
    }
    return lines;
}

std::string SampleDataHints::leftByAnEarlierRun(const Command& command, const std::string& failure,
                                                int step) const {
    if (!m_leftBehind.empty())
        return m_leftBehind;
    const std::string at = " at step " + std::to_string(step);
    // A plan row without its book button: its room booked out.
    if (command.verb == "book-plan" && failure.find("no book button") != std::string::npos)
        return "a room booked out, as plan row " + command.argument + " shows no book button" + at;
    if (command.kind != Command::ArgumentKind::Text || (command.verb != "tap" && command.verb != "expect"))
        return {};
    const std::string text = withoutPadding(command.argument);
    // A hotel's count of stay photos ("0/9"): a photo uploaded takes one.
    const std::size_t slash = text.find('/');
    if (slash != std::string::npos && slash > 0 && slash + 1 < text.size() &&
        text.find_first_not_of("0123456789/") == std::string::npos)
        return "photos uploaded, as the hotel's count of stay photos is not " + text + at;
    // A stay waiting for its review ("入住：2013-02-04"): a review written takes it off the list.
    if (text.rfind("入住：", 0) == 0)
        return "a review written, as the stay " + text + " no longer waits for one" + at;
    return {};
}

} // namespace lirvo::launcher
