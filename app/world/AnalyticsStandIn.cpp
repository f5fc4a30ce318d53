/*
 * Runs two loopback collectors in place of the analytics hosts and turns what reaches them, and
 * what the app still keeps, into lines for the transcript. The start step brings both servers up
 * and then points the app's host settings at them, so it has to run before uploads can land here.
 * After that the collectors are the shared state: a command queues a scripted answer on one of
 * them, and takeNewLines drains the requests they have gathered. The record listing stands apart,
 * reading the app's own lists and job file without touching either collector.
 */
#include "world/AnalyticsStandIn.h"

#include "analytics/USTUtil.h"
#include "analytics/UsageStats.h"
#include "analytics/UsageStatsInternal.h"
#include "core/DictionaryFile.h"
#include "core/FileSystem.h"
#include "core/Settings.h"

namespace lirvo::world {

namespace {

// Both the scripted answer and the note of the "fail" step use this one constant, so the
// transcript shows the exact spelling queued, with no blank after the colon.
constexpr const char* kNoSpaceSuccess = "{\"success\":\"ok\"}";

// Falls back to the value's description when it has no JSON form, so a record prints in either
// case. The description is built even when the JSON is used, as value_or takes its argument ready
// made.
std::string json(const core::Value& value) {
    return USTUtil::JSONFragment(value).value_or(value.description());
}

void addRecords(std::vector<std::string>& lines, const std::string& indent, const std::string& kind,
                const nlohmann::json& records) {
    // Anything but an array adds no line, and so does an empty array.
    if (!records.is_array())
        return;
    // dump() without an indent keeps a record on one line: kind "event" with the record {"a":1}
    // gives "  event: {"a":1}".
    for (const auto& record : records)
        lines.push_back(indent + kind + ": " + record.dump());
}

} // namespace

bool AnalyticsStandIn::start(std::string* error) {
    // The || stops at the first server that fails, so the error is that server's. No setting has
    // been changed by then, because the overrides follow only when both have started.
    if (!m_first.start(error) || !m_second.start(error))
        return false;
    // Log, config and update each have a first and a second host setting, which map to collectors
    // 1 and 2. The addresses are read here, after both starts.
    for (const auto& [key, number] :
         std::vector<std::pair<const char*, int>>{{UsageStats::kLogHostKey, 1},
                                                  {UsageStats::kLogSecondHostKey, 2},
                                                  {UsageStats::kConfigHostKey, 1},
                                                  {UsageStats::kConfigSecondHostKey, 2},
                                                  {UsageStats::kUpdateHostKey, 1},
                                                  {UsageStats::kUpdateSecondHostKey, 2}})
        core::Settings::setOverride(key, core::Value(host(number).hostAddress()));
    return true;
}

std::vector<std::string> AnalyticsStandIn::takeNewLines() {
    std::vector<std::string> lines;
    // Host 1's requests are all printed before host 2's, so the order of the lines does not tell
    // which host was reached first.
    for (int number : {1, 2}) {
        for (const auto& request : host(number).takeNewRequests()) {
            // A status of 0 stands for a request that got no answer and prints as "dropped"; 200
            // prints as "200".
            std::string line =
                "analytics: " + request.method + " " + request.path + " (host " + std::to_string(number) +
                ") -> " + (request.status == 0 ? std::string("dropped") : std::to_string(request.status));
            lines.push_back(line);
            // Uploads of records are unpacked into header and records; a request to another path
            // prints its whole content on one line.
            if (request.path == usagestats::Collector::kAppLogsPath) {
                lines.push_back(std::string("  ") + (request.inflated ? "deflated" : "not deflated") +
                                ", sdk: " + request.header("x-usagestats-sdk"));
                const nlohmann::json& header = request.content["header"];
                // The count covers every key of the header, not just the three printed. A key the
                // header lacks prints as an empty text after its "=".
                if (header.is_object())
                    lines.push_back("  header: " + std::to_string(header.size()) +
                                    " keys, appkey=" + header.value("appkey", "") +
                                    " device_id=" + header.value("device_id", "") +
                                    " channel=" + header.value("channel", ""));
                const nlohmann::json& body = request.content["body"];
                // The kinds print in this fixed order, and a key of the body outside these five is
                // not shown.
                for (const char* kind : {"launch", "terminate", "event", "ekv", "error"})
                    if (body.is_object() && body.contains(kind))
                        addRecords(lines, "  ", kind, body[kind]);
            } else {
                lines.push_back("  content: " + request.content.dump());
            }
        }
    }
    return lines;
}

std::vector<std::string> AnalyticsStandIn::recordLines() {
    std::vector<std::string> lines;
    // This local copy has to outlive the loop below, which holds pointers to its members.
    const auto lists = UsageStatsInternal::sharedInternal()->instanceLists();
    lines.push_back("not yet sent:");
    bool any = false;
    for (const auto& [kind, list] :
         std::vector<std::pair<std::string, const core::Value*>>{{"launch", &lists.launches},
                                                                 {"terminate", &lists.terminates},
                                                                 {"event", &lists.events},
                                                                 {"ekv", &lists.ekv},
                                                                 {"error", &lists.errors}}) {
        for (const core::Value& record : list->items()) {
            lines.push_back("  " + kind + ": " + json(record));
            any = true;
        }
    }
    // Printed once for all five lists together, when none of them holds a record.
    if (!any)
        lines.push_back("  (nothing)");
    const std::string path = UsageStatsInternal::jobFilePath();
    if (!core::FileSystem::exists(path)) {
        lines.push_back("job file: (none)");
        return lines;
    }
    const core::Value file = core::DictionaryFile::dictionaryWithContentsOfFile(path);
    // The folder is written out and only the file name is taken from the path, so the line is the
    // same whatever home the run uses: "/tmp/h/job" gives "Library/Caches/job". Without a slash,
    // npos + 1 is 0 and the whole path is kept.
    lines.push_back("job file: Library/Caches/" + path.substr(path.find_last_of('/') + 1));
    if (!file.isDictionary()) {
        lines.push_back("  (not a property list)");
        return lines;
    }
    const core::Value& body = file["body"];
    // A kind the file lacks, or holds as something other than an array, is passed over without a
    // line.
    for (const char* kind : {"launch", "terminate", "event", "ekv", "error"})
        if (body[kind].isArray())
            for (const core::Value& record : body[kind].items())
                lines.push_back(std::string("  ") + kind + ": " + json(record));
    return lines;
}

// The verb and host come from the split words, while rest is the unsplit text after the verb, so
// JSON keeps its own blanks. False means the command was refused and error says why; notes are
// added only on success. Both pointers are written through unchecked and must not be null.
bool AnalyticsStandIn::command(const std::vector<std::string>& words, const std::string& rest,
                               std::vector<std::string>* notes, std::string* error) {
    using Scripted = usagestats::Collector::Scripted;
    const std::string verb = words.empty() ? std::string() : words[0];
    // Accepts exactly "1" or "2" as the second word and sets the error itself, so callers just
    // return false. Words after the host are ignored.
    auto hostNumber = [&](int* number) {
        if (words.size() < 2 || (words[1] != "1" && words[1] != "2")) {
            *error = "collector " + verb + " takes the host, 1 or 2";
            return false;
        }
        *number = words[1] == "1" ? 1 : 2;
        return true;
    };
    int number = 0;
    if (verb == "fail") {
        if (!hostNumber(&number))
            return false;
        host(number).script(usagestats::Collector::kAppLogsPath, Scripted::text(kNoSpaceSuccess));
        notes->push_back("host " + words[1] + "'s next upload is answered " + kNoSpaceSuccess);
        return true;
    }
    if (verb == "drop") {
        if (!hostNumber(&number))
            return false;
        host(number).script(usagestats::Collector::kAppLogsPath, Scripted::drop());
        notes->push_back("host " + words[1] + " drops its next upload");
        return true;
    }
    if (verb == "config" || verb == "update") {
        // With exceptions off, bad JSON comes back as a discarded value instead of throwing.
        // "collector config" alone leaves rest empty and is refused here, as is valid JSON such as
        // [1].
        const nlohmann::json reply = nlohmann::json::parse(rest, nullptr, false);
        if (reply.is_discarded() || !reply.is_object()) {
            *error = "collector " + verb + " takes a JSON object: " + rest;
            return false;
        }
        // These replies are queued on host 1 only. What is queued is the parsed object written
        // anew, so { "a" : 1 } goes out as {"a":1}, and the note shows that same text.
        host(1).script(verb == "config" ? usagestats::Collector::kConfigPath
                                        : usagestats::Collector::kUpdatePath,
                       Scripted::text(reply.dump()));
        notes->push_back("host 1's next " + verb + " reply: " + reply.dump());
        return true;
    }
    *error = "collector takes fail N, drop N, config JSON or update JSON";
    // An empty command ends here too, since its verb is the empty text.
    return false;
}

} // namespace lirvo::world
