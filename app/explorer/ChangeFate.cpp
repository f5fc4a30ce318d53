#include "explorer/ChangeFate.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace lirvo::explorer::changeFate {

namespace {

// The first status of a server's error (a gateway's page among them).
constexpr int kFirstServerError = 500;

} // namespace

nlohmann::json bodyOf(const std::string& replyBody) {
    return nlohmann::json::parse(replyBody, nullptr, false);
}

std::string withoutBlanks(std::string text) {
    const auto blank = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(static_cast<unsigned char>(text.back())))
        text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && blank(static_cast<unsigned char>(text[start])))
        ++start;
    return text.substr(start);
}

const char* fateWord(Fate fate) {
    switch (fate) {
    case Fate::kSaidYes:
        return "its answer said yes";
    case Fate::kSaidNo:
        return "its answer said no";
    case Fate::kNotTaken:
        return "the service never took it";
    case Fate::kUntold:
        break;
    }
    return "the service took it and its answer told neither";
}

// What became of `request`, told as its fate: one the stand-in still holds has not reached the
// service, though it may yet.
std::string fateWord(const booking::LoggedRequest& request, Fate fate) {
    if (fate == Fate::kUntold && !request.served && heldAtTheService(request))
        return "held by the stand-in, not served yet (it may still reach the service)";
    return fateWord(fate);
}

const OutcomeRow& rowFor(const ChangeOutcomeTable& table, Fate fate) {
    switch (fate) {
    case Fate::kSaidYes:
        return table.done;
    case Fate::kSaidNo:
        return table.refused;
    case Fate::kNotTaken:
    case Fate::kUntold:
        break;
    }
    // It went out whole (the stand-in logged it): the service may have acted.
    return table.unknown;
}

const char* rowName(Fate fate) {
    switch (fate) {
    case Fate::kSaidYes:
        return "done";
    case Fate::kSaidNo:
        return "refused";
    case Fate::kNotTaken:
    case Fate::kUntold:
        break;
    }
    return "unknown";
}

const char* stepWords(OutcomeStep step) {
    switch (step) {
    case OutcomeStep::kStays:
        return "the screen stays";
    case OutcomeStep::kShowsChange:
        return "the screen shows the change";
    case OutcomeStep::kCloses:
        return "the screen closes";
    case OutcomeStep::kShowsResult:
        return "the result screen comes";
    case OutcomeStep::kReadsAgain:
        return "what it changed is read again";
    case OutcomeStep::kTellsThenReads:
        return "the screen tells it, then reads again";
    case OutcomeStep::kAsksFirst:
        return "the screen stays and asks before sending again";
    case OutcomeStep::kCountsDown:
        return "the code button counts down";
    case OutcomeStep::kMarksPhoto:
        return "the photo's tile shows the outcome";
    }
    return "";
}

bool stillPending(const booking::LoggedRequest& request) {
    // The stand-in marks a request with what its script does to it as it takes it: one held with a
    // reply to come (rewritten, scripted, failed, cut) is still waiting; only a hang-up (dropped,
    // its answer lost) ends it with no status.
    return request.status == 0 &&
           std::none_of(request.scriptMarks.begin(), request.scriptMarks.end(),
                        [](const std::string& mark) { return mark == "dropped" || mark == "answer lost"; });
}

std::string described(const booking::LoggedRequest& request) {
    std::string marks;
    for (const std::string& mark : request.scriptMarks)
        marks += (marks.empty() ? "" : ", ") + mark;
    return "request " + std::to_string(request.sequence) + " (" + std::to_string(request.status) +
           (marks.empty() ? std::string() : ", " + marks) + ")";
}

bool heldAtTheService(const booking::LoggedRequest& request) {
    return std::find(request.scriptMarks.begin(), request.scriptMarks.end(), "held") !=
           request.scriptMarks.end();
}

std::optional<long long> isokOf(const std::string& replyBody) {
    const nlohmann::json reply = bodyOf(replyBody);
    if (!reply.is_object() || !reply.contains("isok"))
        return std::nullopt;
    const nlohmann::json& isok = reply["isok"];
    if (isok.is_number_float()) {
        // Whole, finite and small enough to convert (the service's reading guards the same).
        const double value = isok.get<double>();
        if (std::isfinite(value) && std::floor(value) == value && std::fabs(value) < 1e15)
            return static_cast<long long>(value);
        return std::nullopt;
    }
    return wholeNumberOf(isok);
}

std::optional<long long> wholeNumberOf(const nlohmann::json& value) {
    if (value.is_number_integer())
        return value.get<long long>();
    if (!value.is_string())
        return std::nullopt;
    const std::string text = withoutBlanks(value.get<std::string>());
    const std::size_t digits = text.rfind('-', 0) == 0 ? 1 : 0;
    if (text.size() == digits || text.size() > 18 ||
        text.find_first_not_of("0123456789", digits) != std::string::npos)
        return std::nullopt;
    return std::stoll(text);
}

std::string orderIdOf(const std::string& replyBody) {
    const nlohmann::json reply = bodyOf(replyBody);
    if (!reply.is_object() || !reply.contains("result") || !reply["result"].is_object())
        return {};
    const nlohmann::json& result = reply["result"];
    if (!result.contains("order_id"))
        return {};
    const nlohmann::json& id = result["order_id"];
    if (id.is_string())
        return withoutBlanks(id.get<std::string>());
    if (id.is_number_integer())
        return std::to_string(id.get<long long>());
    // A number with a point names the order its whole digits spell, as long as it has no fraction.
    if (id.is_number_float()) {
        const double number = id.get<double>();
        if (number >= 0 && number < 9e15 && number == static_cast<double>(static_cast<long long>(number)))
            return std::to_string(static_cast<long long>(number));
    }
    return {};
}

Fate fateOf(const booking::LoggedRequest& request, bool namesAnOrder) {
    const std::optional<long long> isok = isokOf(request.replyBody);
    if (request.status == 200 && isok == 1 && (!namesAnOrder || !orderIdOf(request.replyBody).empty()))
        return Fate::kSaidYes;
    // A no the service's reply gave: a 5xx says no only with isok 0.
    if (isok && *isok != 1 && (request.status < kFirstServerError || *isok == 0) && request.status != 0)
        return Fate::kSaidNo;
    if (!request.served)
        return std::find(request.scriptMarks.begin(), request.scriptMarks.end(), "held") !=
                       request.scriptMarks.end()
                   ? Fate::kUntold // it may yet reach the service
                   : Fate::kNotTaken;
    return Fate::kUntold;
}

} // namespace lirvo::explorer::changeFate
