#include "launcher/LauncherOptions.h"

#include "core/NearestWord.h"
#include "core/Text.h"
#include "core/Url.h"
#include "launcher/Journeys.h"
#include "launcher/LauncherText.h"
#include "world/PhoneWorld.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string_view>

namespace lirvo::launcher {

using world::PhoneWorld;

bool LauncherOptions::isClockTime(const std::string& text) {
    static const std::regex pattern("([0-9]{4})-([0-9]{2})-([0-9]{2}) ([0-9]{2}):([0-9]{2})");
    std::smatch match;
    if (!std::regex_match(text, match, pattern))
        return false;
    const int year = std::stoi(match[1]);
    const int month = std::stoi(match[2]);
    const int day = std::stoi(match[3]);
    const int hour = std::stoi(match[4]);
    const int minute = std::stoi(match[5]);
    if (year < kFirstYear || year > kLastYear || month < 1 || month > 12 || hour > 23 || minute > 59)
        return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return day >= 1 && day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

bool LauncherOptions::parsePosition(const std::string& text, double* latitude, double* longitude,
                                    std::string* error) {
    auto number = [](const std::string& part, double* out) {
        if (part.empty() || part.find_first_of(" \t") != std::string::npos)
            return false;
        char* end = nullptr;
        *out = std::strtod(part.c_str(), &end);
        return end == part.c_str() + part.size() && std::isfinite(*out);
    };
    const std::size_t comma = text.find(',');
    double lat = 0;
    double lng = 0;
    if (comma == std::string::npos || !number(text.substr(0, comma), &lat) ||
        !number(text.substr(comma + 1), &lng) || lat < -90 || lat > 90 || lng < -180 || lng > 180) {
        *error = "--position is LAT,LNG in degrees (-90..90, -180..180), not " + text;
        return false;
    }
    *latitude = lat;
    *longitude = lng;
    return true;
}

namespace {

using Options = LauncherOptions;

bool isWholeNumberText(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

bool setExploreSeed(Options& options, const std::string& text, std::string* error) {
    char* end = nullptr;
    errno = 0;
    const unsigned long long number = std::strtoull(text.c_str(), &end, 10);
    if (!isWholeNumberText(text) || *end != '\0' || errno != 0) {
        *error = "--explore takes a seed (a whole number), not " + text;
        return false;
    }
    options.exploreSeed = number;
    return true;
}

bool setSteps(Options& options, const std::string& text, std::string* error) {
    char* end = nullptr;
    errno = 0;
    const unsigned long long number = std::strtoull(text.c_str(), &end, 10);
    if (!isWholeNumberText(text) || *end != '\0' || errno != 0 || number < 1 || number > 1000000) {
        *error = "--steps takes 1 to 1000000 steps, not " + text;
        return false;
    }
    options.exploreSteps = static_cast<int>(number);
    options.stepsGiven = true;
    return true;
}

// The address as a line may show it: a user's password as *** (a user's part is refused, naming
// the user, but never its password).
std::string withoutPassword(const std::string& text) {
    const std::size_t scheme = text.find("://");
    if (scheme == std::string::npos)
        return text;
    const std::size_t authorityEnd = std::min(text.find_first_of("/?#", scheme + 3), text.size());
    const std::size_t at = text.rfind('@', authorityEnd);
    if (at == std::string::npos || at < scheme + 3)
        return text;
    const std::size_t colon = text.find(':', scheme + 3);
    if (colon == std::string::npos || colon > at)
        return text;
    return text.substr(0, colon + 1) + "***" + text.substr(at);
}

// What keeps the text from being an address of a service: "" when nothing does, else what it is.
// The faults a user meets are named before the address is parsed (which would refuse them all
// alike): a blank, a user's part, a zone id, an open bracket, a port that is no number.
std::string addressFault(const std::string& text) {
    auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    if (blank(text.front()))
        return "it starts with a blank";
    if (blank(text.back()))
        return "it ends with a blank";
    if (const auto inside = std::find_if(text.begin(), text.end(), blank); inside != text.end())
        return "it holds a blank after " + launcherText::shortened(std::string(text.begin(), inside));
    const std::size_t scheme = text.find("://");
    if (scheme == std::string::npos)
        return {};
    const std::size_t authorityEnd = std::min(text.find_first_of("/?#", scheme + 3), text.size());
    std::string authority = text.substr(scheme + 3, authorityEnd - scheme - 3);
    // A user and a password would never be sent: the client signs in by its own calls.
    if (const std::size_t at = authority.rfind('@'); at != std::string::npos) {
        const std::string user = authority.substr(0, authority.find(':'));
        const bool password = authority.find(':') < at;
        return std::string("it holds a user") + (password ? " and a password (" : " (") +
               launcherText::shortened(user.substr(0, std::min(user.size(), at))) +
               (password ? ":***@" : "@") + "), which the launcher never sends: give the address alone, " +
               launcherText::shortened(text.substr(0, scheme + 3) + authority.substr(at + 1) +
                                       text.substr(authorityEnd));
    }
    std::string port;
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string::npos)
            return "its host " + launcherText::shortened(authority) + " has no closing ]";
        if (const std::size_t zone = authority.find('%'); zone < close) {
            std::string id = authority.substr(zone, close - zone);
            if (id.rfind("%25", 0) == 0)
                id.erase(1, 2);
            return "its host names a zone (" + launcherText::shortened(id) +
                   "), which an address of a service cannot carry";
        }
        if (close + 1 < authority.size() && authority[close + 1] == ':')
            port = authority.substr(close + 2);
    } else if (const std::size_t colon = authority.find(':');
               colon != std::string::npos && authority.find(':', colon + 1) == std::string::npos) {
        port = authority.substr(colon + 1);
    }
    if (!port.empty() && port.find_first_not_of("0123456789") != std::string::npos)
        return "its port " + launcherText::shortened(port) + " is not a whole number (1 to 65535)";
    return {};
}

// The host and port of an address's authority (what stands between "://" and the path); empty
// when the text has no "://".
std::string authorityOf(const std::string& text) {
    const std::size_t scheme = text.find("://");
    if (scheme == std::string::npos)
        return {};
    return text.substr(scheme + 3, text.find_first_of("/?#", scheme + 3) - scheme - 3);
}

bool setService(std::string* out, const char* option, const std::string& text, std::string* error) {
    // Read as the run reads it later (`ServiceStandIn`): what it would refuse there is refused here,
    // naming the fault, so only an address where nothing answers is left to the run. No line shows
    // a password the address holds.
    const std::string usage = std::string(option) + " is the service's address, http://HOST[:PORT], not " +
                              launcherText::shortened(withoutPassword(text));
    if (const std::string fault = addressFault(text); !fault.empty()) {
        *error = usage + ": " + fault;
        return false;
    }
    // The service's base address is its scheme, host and port: every call's path goes after it.
    const std::string baseOnly = ": the service is given as scheme, host and port (http://HOST:PORT), its "
                                 "calls' paths going after it";
    const std::optional<core::Url> url = core::Url::parse(text);
    if (!url) {
        const std::string authority = authorityOf(text);
        const std::size_t colon = authority.rfind(':');
        const std::string port = colon == std::string::npos ? std::string() : authority.substr(colon + 1);
        const bool digits = !port.empty() && port.find_first_not_of("0123456789") == std::string::npos;
        // Two colons or more outside brackets: an IPv6 address, which an address writes in brackets
        // (the port after them: the part after the last colon when what goes before it is an address).
        if (!authority.empty() && authority.find(':') != colon && authority.front() != '[') {
            const auto isIpv6 = [](const std::string& host) {
                return core::Url::parse("http://[" + host + "]").has_value();
            };
            const bool split = digits && isIpv6(authority.substr(0, colon));
            const std::string host = split ? authority.substr(0, colon) : authority;
            *error = usage + ": " + launcherText::shortened(host) +
                     " is an IPv6 address, which goes in brackets: http://[" + launcherText::shortened(host) +
                     "]" + (split ? ":" + launcherText::shortened(port) : std::string());
        } else if (digits && authority.find(']', colon) == std::string::npos) {
            // A port past 65535 is the likeliest fault of an address that reads as one.
            *error = usage + ": its port " + launcherText::shortened(port) + " is out of range (1 to 65535)";
        } else {
            *error = usage;
        }
        return false;
    }
    // The scheme is read without regard to case, as every address's is.
    const std::string scheme = core::text::toLowerAscii(url->scheme());
    if (scheme != "http") {
        *error = usage + (scheme.empty() ? std::string()
                                         : ": the launcher speaks plain http to a service, not " +
                                               launcherText::shortened(url->scheme()));
        return false;
    }
    if (url->host().empty()) {
        *error = usage + ": it names no host";
        return false;
    }
    if (url->port() && *url->port() == 0) {
        *error = usage + ": its port 0 is out of range (1 to 65535)";
        return false;
    }
    // A path, a query or a fragment would be dropped from every call the app makes.
    if (!url->path().empty() && url->path() != "/") {
        *error = usage + ": it has the path " + launcherText::shortened(url->path()) + baseOnly;
        return false;
    }
    if (url->hasQuery()) {
        *error = usage + ": it has the query ?" + launcherText::shortened(url->query()) + baseOnly;
        return false;
    }
    if (url->hasFragment()) {
        *error = usage + ": it has the fragment #" + launcherText::shortened(url->fragment()) + baseOnly;
        return false;
    }
    *out = scheme + text.substr(url->scheme().size());
    return true;
}

// Every option, in the order the help lists them.
const std::vector<OptionEntry> kOptions = {
    {"--journey", nullptr, "NAME", "runs that journey instead of the default one (road)",
     [](Options& o, const std::string& v, std::string*) {
         o.journey = v;
         return true;
     }},
    {"--list-journeys", nullptr, "", "lists the journeys, what each shows and what it needs of a service",
     [](Options& o, const std::string&, std::string*) {
         o.listJourneys = true;
         return true;
     }},
    {"--script", nullptr, "FILE",
     "runs the commands of a file, one a line (# starts a comment; - reads them "
     "from standard input)",
     [](Options& o, const std::string& v, std::string*) {
         o.scriptFile = v;
         return true;
     }},
    {"--service", nullptr, "URL",
     "uses a running booking service (http://HOST:PORT) instead of one started in this process; "
     "scripts/run --serve [PORT] starts the stand-in alone, on 8080 by default",
     [](Options& o, const std::string& v, std::string* e) {
         return setService(&o.service, "--service", v, e);
     }},
    {"--rooms-service", nullptr, "URL", "the room-price host, where the service keeps it apart",
     [](Options& o, const std::string& v, std::string* e) {
         return setService(&o.roomsService, "--rooms-service", v, e);
     }},
    {"--screen", nullptr, "320x480 | 320x568", "the phone's screen (default 320x568)",
     [](Options& o, const std::string& v, std::string* e) {
         if (v != "320x480" && v != "320x568") {
             *e = "--screen is 320x480 or 320x568, not " + v;
             return false;
         }
         o.screenHeight = v == "320x480" ? 480 : 568;
         return true;
     }},
    {"--system", nullptr, "6.1 | 7.0", "the phone's system version (default 7.0)",
     [](Options& o, const std::string& v, std::string* e) {
         if (v != "6.1" && v != "7.0") {
             *e = "--system is 6.1 or 7.0, not " + v;
             return false;
         }
         o.system = v;
         return true;
     }},
    {"--now", nullptr, "\"yyyy-MM-dd HH:mm\"",
     "the clock at the start, Asia/Shanghai, 1970 to 2260 (default 2013-05-01 09:00)",
     [](Options& o, const std::string& v, std::string* e) {
         if (!Options::isClockTime(v)) {
             *e = "--now is \"yyyy-MM-dd HH:mm\" (Asia/Shanghai), a day from " +
                  std::to_string(Options::kFirstYear) + " to " + std::to_string(Options::kLastYear) +
                  ", not \"" + v + "\"";
             return false;
         }
         o.now = v;
         return true;
     }},
    {"--home", nullptr, "DIR", "keeps the app's home in DIR (default a fresh one, removed at the end)",
     [](Options& o, const std::string& v, std::string*) {
         o.home = v;
         // DIR/ is DIR: the phone's folder goes beside the home either way.
         while (o.home.size() > 1 && o.home.back() == '/')
             o.home.pop_back();
         return true;
     }},
    {"--position", nullptr, "LAT,LNG", "where the phone is, in degrees (default the first city's centre)",
     [](Options& o, const std::string& v, std::string* e) {
         return Options::parsePosition(v, &o.latitude, &o.longitude, e);
     }},
    {"--installed", nullptr, "NAME,... | none", "the peer apps installed at the start (default all)",
     [](Options& o, const std::string& v, std::string* e) {
         std::vector<std::string> names;
         if (!PhoneWorld::parseInstalledList(v, &names, e))
             return false;
         o.installed = std::move(names);
         return true;
     }},
    {"--no-app-switching", nullptr, "", "opening another app's URL keeps the app in front",
     [](Options& o, const std::string&, std::string*) {
         o.appSwitching = false;
         return true;
     }},
    {"--log", nullptr, "", "shows the app's log lines on standard error",
     [](Options& o, const std::string&, std::string*) {
         o.log = true;
         return true;
     }},
    {"--explore", nullptr, "SEED", "walks the app at random against a faulty service, checking invariants",
     &setExploreSeed},
    {"--steps", nullptr, "N", "how many steps the walk takes (default 500)", &setSteps},
    {"--shrink", nullptr, "", "with --explore: shortens a failing walk to a script, and names its file",
     [](Options& o, const std::string&, std::string*) {
         o.shrink = true;
         return true;
     }},
    {"--check", nullptr, "", "with --script: checks the walk's invariants after every step",
     [](Options& o, const std::string&, std::string*) {
         o.check = true;
         return true;
     }},
    {"--help", "-h", "", "this help (also -h)",
     [](Options& o, const std::string&, std::string*) {
         o.help = true;
         return true;
     }},
};

// " (did you mean --journey?)" for a slip of an option's name, " (did you mean --journey hotel?)"
// for a journey's name given alone (`scripts/run hotel`), or a slip of one; "" for none.
std::string suggestion(const std::string& arg) {
    std::vector<std::string> names;
    if (arg.rfind('-', 0) != 0) {
        for (const Journey& journey : Journeys::all())
            names.push_back(journey.name);
        const std::string journey =
            Journeys::find(arg) != nullptr ? arg : core::text::nearestWord(arg, names);
        return journey.empty() ? std::string() : " (did you mean --journey " + journey + "?)";
    }
    for (const OptionEntry& option : kOptions)
        names.emplace_back(option.name);
    const std::string nearest = core::text::nearestWord(arg, names);
    return nearest.empty() ? std::string() : " (did you mean " + nearest + "?)";
}

// The synopsis of a bad command line, from the table: every option with its value, wrapped.
std::string synopsis() {
    constexpr std::size_t kWidth = 100; // characters
    const std::string lead = "usage: lirvo";
    std::string text = lead;
    std::size_t lineStart = 0;
    for (const OptionEntry& option : kOptions) {
        std::string item = std::string(" [") + option.name;
        if (*option.value != '\0') {
            std::string value = option.value;
            // "320x480 | 320x568" reads "320x480|320x568" in the synopsis.
            for (std::size_t at = value.find(" | "); at != std::string::npos; at = value.find(" | "))
                value.replace(at, 3, "|");
            item += " " + value;
        }
        item += "]";
        if (text.size() - lineStart + item.size() > kWidth) {
            text += "\n";
            lineStart = text.size();
            text += std::string(lead.size(), ' ');
        }
        text += item;
    }
    return text + "\nlirvo --help lists the options, the step commands and the exit codes.\n";
}

} // namespace

const std::vector<OptionEntry>& LauncherOptions::table() {
    return kOptions;
}

const char* LauncherOptions::usage() {
    static const std::string text = synopsis();
    return text.c_str();
}

std::optional<LauncherOptions> LauncherOptions::parse(int argc, const char* const* argv, std::string* error) {
    LauncherOptions options;
    std::vector<const OptionEntry*> given;
    for (int i = 1; i < argc; ++i) {
        // "--name value" or "--name=value", as other programs take them.
        const std::string word = argv[i];
        const std::size_t equals = word.rfind("--", 0) == 0 ? word.find('=') : std::string::npos;
        const std::string arg = word.substr(0, equals);
        const auto entry = std::find_if(kOptions.begin(), kOptions.end(), [&](const OptionEntry& option) {
            return arg == option.name || (option.alias != nullptr && arg == option.alias);
        });
        if (entry == kOptions.end()) {
            *error = "unknown option " + launcherText::shortened(arg) + suggestion(arg);
            return std::nullopt;
        }
        // A second one would silently win over the first: which the user meant is not ours to guess.
        if (std::find(given.begin(), given.end(), &*entry) != given.end()) {
            *error = std::string(entry->name) + " is given twice";
            return std::nullopt;
        }
        given.push_back(&*entry);
        std::string value;
        if (*entry->value == '\0') {
            if (equals != std::string::npos) {
                *error = arg + " takes no value";
                return std::nullopt;
            }
        } else if (equals != std::string::npos) {
            value = word.substr(equals + 1);
        } else {
            if (i + 1 >= argc) {
                *error = arg + " needs a value";
                return std::nullopt;
            }
            value = argv[++i];
        }
        // An empty value is most often a shell variable left unset ("--journey=$NAME"): taken as
        // given it would run the default journey, or no script, as if the option were not there.
        if (*entry->value != '\0' && value.empty()) {
            *error = arg + " is given an empty value (it takes " + entry->value + ")";
            return std::nullopt;
        }
        if (!entry->set(options, value, error)) {
            *error = launcherText::echoBounded(*error, value);
            return std::nullopt;
        }
    }
    if (options.exploreSeed && (!options.journey.empty() || !options.scriptFile.empty())) {
        *error = "--explore walks from a fresh home: no --journey or --script with it";
        return std::nullopt;
    }
    if (options.stepsGiven && !options.exploreSeed) {
        *error = "--steps sets the length of the walk of --explore SEED";
        return std::nullopt;
    }
    if (options.shrink && !options.exploreSeed) {
        *error = "--shrink shortens the walk of --explore SEED";
        return std::nullopt;
    }
    if (options.check && options.scriptFile.empty()) {
        *error = "--check checks the steps of a --script FILE";
        return std::nullopt;
    }
    if (!options.journey.empty() && !options.scriptFile.empty()) {
        *error = "--journey and --script cannot be used together";
        return std::nullopt;
    }
    return options;
}

} // namespace lirvo::launcher
