#include "launcher/SampleDataHints.h"

#include "launcher/SampleData.h"
#include "service/Constants.h"

namespace lirvo::launcher {

namespace {

constexpr const char* kOfTheSampleData = " of the booking stand-in's sample data";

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
    for (const booking::LoggedRequest& request : requests) {
        if (request.path != login)
            continue;
        if (signedIn)
            m_refused.reset();
        else
            m_refused = RefusedLogin{request.params().value("mobile"), step, alert};
    }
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

} // namespace lirvo::launcher
