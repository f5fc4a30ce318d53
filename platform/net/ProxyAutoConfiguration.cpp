#include "net/ProxyAutoConfiguration.h"

#include "core/Clock.h"
#include "core/CountingHeap.h"
#include "core/DateFormat.h"
#include "core/Text.h"
#include "net/HttpUrl.h"
#include "net/ReservedHostNames.h"

#include <duktape.h>

#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ifaddrs.h>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>

namespace {

struct HeapBudget {
    explicit HeapBudget(std::size_t bytes)
        : heap(bytes) {}

    std::chrono::steady_clock::time_point deadline;
    core::CountingHeap heap; // the script engine's memory, counted against the budget
    bool timedOut{false};
    // Set while the script (or the helpers) runs inside a protected call: a
    // property operation may throw only then, since one thrown outside
    // would end the engine.
    bool running{false};
    std::uint64_t propertySteps{0};
};

// How many property operations pass between two looks at the time: a look
// costs a clock read (tens of nanoseconds), a step up to a microsecond, so
// a script overruns its budget by a few milliseconds at most.
constexpr std::uint64_t kPropertyStepsPerCheck = 4096;

void* budgetAlloc(void* udata, duk_size_t size) {
    return static_cast<HeapBudget*>(udata)->heap.allocate(size);
}

void budgetFree(void* udata, void* pointer) {
    static_cast<HeapBudget*>(udata)->heap.release(pointer);
}

void* budgetRealloc(void* udata, void* pointer, duk_size_t size) {
    return static_cast<HeapBudget*>(udata)->heap.reallocate(pointer, size);
}

void fatalHandler(void*, const char* message) {
    // The engine cannot go on after this; it never happens for script errors.
    std::fprintf(stderr, "proxy script engine: fatal error: %s\n", message ? message : "");
    std::abort();
}

HeapBudget& budgetOf(duk_context* ctx) {
    duk_memory_functions functions{};
    duk_get_memory_functions(ctx, &functions);
    return *static_cast<HeapBudget*>(functions.udata);
}

// What a helper returns to end the running script as out of time: the
// engine throws once the helper has returned (throwing from inside it would
// jump over the destructors of its locals).
duk_ret_t outOfTime(HeapBudget& budget) {
    budget.timedOut = true;
    return DUK_RET_RANGE_ERROR;
}

// One lookup on a thread of its own, so that a slow resolver costs the
// script no more than what is left of its time: the caller stops waiting at
// the deadline and the thread finishes (and frees its state) by itself.
struct Lookup {
    std::mutex lock;
    std::condition_variable done;
    bool finished{false};
    std::optional<std::string> address;
};

std::optional<std::string> resolveIPv4(const std::string& host, HeapBudget& budget) {
    if (net::ReservedHostNames::neverResolves(host))
        return std::nullopt;
    auto lookup = std::make_shared<Lookup>();
    std::thread([lookup, host] {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        std::optional<std::string> answer;
        if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) == 0 && found) {
            char text[INET_ADDRSTRLEN] = {};
            auto* address = reinterpret_cast<sockaddr_in*>(found->ai_addr);
            ::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text);
            answer = std::string(text);
        }
        if (found)
            ::freeaddrinfo(found);
        std::lock_guard guard(lookup->lock);
        lookup->address = std::move(answer);
        lookup->finished = true;
        lookup->done.notify_all();
    }).detach();
    std::unique_lock guard(lookup->lock);
    if (!lookup->done.wait_until(guard, budget.deadline, [&] { return lookup->finished; })) {
        budget.timedOut = true;
        return std::nullopt;
    }
    return lookup->address;
}

duk_ret_t dnsResolve(duk_context* ctx) {
    HeapBudget& budget = budgetOf(ctx);
    std::string host = duk_safe_to_string(ctx, 0);
    if (std::chrono::steady_clock::now() >= budget.deadline)
        return outOfTime(budget);
    std::optional<std::string> address = resolveIPv4(host, budget);
    if (budget.timedOut)
        return outOfTime(budget);
    if (address)
        duk_push_string(ctx, address->c_str());
    else
        duk_push_null(ctx);
    return 1;
}

// shExpMatch(text, pattern): the whole text against a shell pattern of "*"
// (any run) and "?" (any one character). Matched by the usual two-finger
// walk that goes back only to the last star, never further: at most text
// length times pattern length steps, however the stars are placed (a
// regular expression of ".*" runs backtracks exponentially on the same
// input). Characters are compared as UTF-16 code units, as the script sees them.
duk_ret_t shExpMatch(duk_context* ctx) {
    HeapBudget& budget = budgetOf(ctx);
    std::u16string text = core::text::toUtf16(duk_safe_to_string(ctx, 0));
    std::u16string pattern = core::text::toUtf16(duk_safe_to_string(ctx, 1));
    std::size_t t = 0;
    std::size_t p = 0;
    std::size_t star = std::u16string::npos; // the pattern just after the last star
    std::size_t resume = 0;                  // where the text goes on after a failed try
    std::uint64_t steps = 0;
    while (t < text.size()) {
        if ((++steps & 0xFFFF) == 0 && std::chrono::steady_clock::now() >= budget.deadline)
            return outOfTime(budget);
        if (p < pattern.size() && pattern[p] == u'*') {
            star = ++p;
            resume = t;
        } else if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (star != std::u16string::npos) {
            p = star;
            t = ++resume;
        } else {
            duk_push_false(ctx);
            return 1;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    duk_push_boolean(ctx, p == pattern.size());
    return 1;
}

duk_ret_t myIpAddress(duk_context* ctx) {
    std::string chosen = "127.0.0.1";
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) == 0) {
        for (ifaddrs* item = list; item; item = item->ifa_next) {
            if (!item->ifa_addr || item->ifa_addr->sa_family != AF_INET)
                continue;
            char text[INET_ADDRSTRLEN] = {};
            ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(item->ifa_addr)->sin_addr, text,
                        sizeof text);
            if (std::strncmp(text, "127.", 4) != 0) {
                chosen = text;
                break;
            }
        }
        ::freeifaddrs(list);
    }
    duk_push_string(ctx, chosen.c_str());
    return 1;
}

// [year, month 1-12, day, hour, minute, second, week day 0 = Sunday] now,
// in UTC when the argument is true, else in the configured zone.
duk_ret_t now(duk_context* ctx) {
    bool gmt = duk_to_boolean(ctx, 0);
    core::dates::Components parts =
        core::dates::components(core::Clock::now(), gmt ? core::TimeZone::utc() : core::dates::timeZone());
    double values[] = {
        static_cast<double>(parts.year),       static_cast<double>(parts.month),
        static_cast<double>(parts.day),        static_cast<double>(parts.hour),
        static_cast<double>(parts.minute),     static_cast<double>(static_cast<int>(parts.second)),
        static_cast<double>(parts.weekday - 1)};
    duk_idx_t array = duk_push_array(ctx);
    for (duk_uarridx_t i = 0; i < 7; ++i) {
        duk_push_number(ctx, values[i]);
        duk_put_prop_index(ctx, array, i);
    }
    return 1;
}

// The helper functions written in the script language itself.
const char* kHelpers = R"JS(
var __pacDays = ['SUN', 'MON', 'TUE', 'WED', 'THU', 'FRI', 'SAT'];
var __pacMonths = ['JAN', 'FEB', 'MAR', 'APR', 'MAY', 'JUN', 'JUL', 'AUG', 'SEP', 'OCT', 'NOV', 'DEC'];
function isPlainHostName(host) { return String(host).indexOf('.') < 0; }
function dnsDomainIs(host, domain) {
  host = String(host).toLowerCase(); domain = String(domain).toLowerCase();
  return host.length >= domain.length && host.substring(host.length - domain.length) === domain;
}
function localHostOrDomainIs(host, hostdom) {
  host = String(host).toLowerCase(); hostdom = String(hostdom).toLowerCase();
  return host === hostdom || (host.indexOf('.') < 0 && hostdom.indexOf(host + '.') === 0);
}
function isResolvable(host) { return dnsResolve(host) !== null; }
function __pacAddress(text) {
  var parts = String(text).split('.');
  if (parts.length !== 4) return null;
  var value = [];
  for (var i = 0; i < 4; i++) {
    if (!/^[0-9]{1,3}$/.test(parts[i]) || Number(parts[i]) > 255) return null;
    value.push(Number(parts[i]));
  }
  return value;
}
function isInNet(host, pattern, mask) {
  var address = __pacAddress(host);
  if (address === null) { var resolved = dnsResolve(host); if (resolved === null) return false; address = __pacAddress(resolved); }
  var net = __pacAddress(pattern), bits = __pacAddress(mask);
  if (address === null || net === null || bits === null) return false;
  for (var i = 0; i < 4; i++) if ((address[i] & bits[i]) !== (net[i] & bits[i])) return false;
  return true;
}
function dnsDomainLevels(host) { return String(host).split('.').length - 1; }
function __pacArguments(list) {
  var values = Array.prototype.slice.call(list), gmt = false;
  if (values.length && String(values[values.length - 1]).toUpperCase() === 'GMT') { gmt = true; values.pop(); }
  return { values: values, now: __pacNow(gmt) };
}
function __pacWithin(value, low, high) { return low <= high ? (value >= low && value <= high) : (value >= low || value <= high); }
function weekdayRange() {
  var a = __pacArguments(arguments);
  var first = __pacDays.indexOf(String(a.values[0]).toUpperCase());
  if (first < 0) return false;
  if (a.values.length < 2) return a.now[6] === first;
  var last = __pacDays.indexOf(String(a.values[1]).toUpperCase());
  return last >= 0 && __pacWithin(a.now[6], first, last);
}
function dateRange() {
  var a = __pacArguments(arguments), v = a.values;
  function kind(x) {
    if (__pacMonths.indexOf(String(x).toUpperCase()) >= 0) return 'M';
    return Number(x) > 31 ? 'Y' : 'D';
  }
  function number(x, k) { return k === 'M' ? __pacMonths.indexOf(String(x).toUpperCase()) + 1 : Number(x); }
  var current = { Y: a.now[0], M: a.now[1], D: a.now[2] };
  if (v.length === 1) { var k = kind(v[0]); return current[k] === number(v[0], k); }
  if (v.length % 2 !== 0 || v.length === 0 || v.length > 6) return false;
  var half = v.length / 2, kinds = [];
  for (var i = 0; i < half; i++) { kinds.push(kind(v[i])); if (kind(v[half + i]) !== kinds[i]) return false; }
  function key(get) {
    var y = kinds.indexOf('Y'), m = kinds.indexOf('M'), d = kinds.indexOf('D');
    return (y >= 0 ? get(y, 'Y') : 0) * 10000 + (m >= 0 ? get(m, 'M') : 0) * 100 + (d >= 0 ? get(d, 'D') : 0);
  }
  var low = key(function (i, k) { return number(v[i], k); });
  var high = key(function (i, k) { return number(v[half + i], k); });
  var now = key(function (i, k) { return current[k]; });
  return kinds.indexOf('Y') >= 0 ? (now >= low && now <= high) : __pacWithin(now, low, high);
}
function timeRange() {
  var a = __pacArguments(arguments), v = a.values.map(Number), n = a.now;
  var now = n[3] * 3600 + n[4] * 60 + n[5];
  if (v.length === 1) return n[3] === v[0];
  if (v.length === 2) return v[0] === v[1] ? n[3] === v[0] : __pacWithin(now, v[0] * 3600, v[1] * 3600 - 1);
  if (v.length === 4) return __pacWithin(now, v[0] * 3600 + v[1] * 60, v[2] * 3600 + v[3] * 60 - 1);
  if (v.length === 6) return __pacWithin(now, v[0] * 3600 + v[1] * 60 + v[2], v[3] * 3600 + v[4] * 60 + v[5]);
  return false;
}
)JS";

} // namespace

extern "C" int lirvo_duktape_exec_timeout_check(void* udata) {
    auto* budget = static_cast<HeapBudget*>(udata);
    if (!budget)
        return 0;
    if (std::chrono::steady_clock::now() >= budget->deadline)
        budget->timedOut = true;
    return budget->timedOut ? 1 : 0;
}

// Asked by every property read, write, lookup and removal of the engine, so
// that its built-ins (indexOf, join, sort, reverse, ...) keep the time
// budget too: they loop over an object's indices without passing through the
// executor, which is where the check above is otherwise asked. Once the time
// is out every further operation throws, so a script that catches the error
// cannot go on working.
extern "C" int lirvo_duktape_property_step(void* udata) {
    auto* budget = static_cast<HeapBudget*>(udata);
    if (!budget || !budget->running)
        return 0;
    if (budget->timedOut)
        return 1;
    if (++budget->propertySteps % kPropertyStepsPerCheck != 0)
        return 0;
    return lirvo_duktape_exec_timeout_check(udata);
}

namespace net {

namespace {

core::Error pacError(int code, std::string message) {
    return core::Error{ProxyAutoConfiguration::kErrorDomain, code, std::move(message), core::Value()};
}

} // namespace

std::vector<ProxyEntry> ProxyAutoConfiguration::parseResult(std::string_view text) {
    std::vector<ProxyEntry> entries;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string item = core::text::trimWhitespaceAndNewlines(text.substr(start, end - start));
        start = end + 1;
        if (item.empty())
            continue;
        std::size_t space = item.find_first_of(" \t");
        std::string kind = core::text::toUpperAscii(item.substr(0, space));
        if (kind == "DIRECT") {
            entries.push_back(ProxyEntry{});
            continue;
        }
        if (space == std::string::npos)
            continue;
        std::string address = core::text::trimWhitespace(item.substr(space + 1));
        ProxyEntry entry;
        if (kind == "PROXY" || kind == "HTTP")
            entry.type = ProxyEntry::Type::Http;
        else if (kind == "HTTPS")
            entry.type = ProxyEntry::Type::Https;
        else if (kind == "SOCKS" || kind == "SOCKS5" || kind == "SOCKS4")
            entry.type = ProxyEntry::Type::Socks;
        else
            continue;
        std::size_t colon = address.rfind(':');
        if (colon == std::string::npos || colon == 0 || address.find(']') != std::string::npos)
            continue;
        std::string port = address.substr(colon + 1);
        if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
            continue;
        entry.host = address.substr(0, colon);
        entry.port = std::atoi(port.c_str());
        if (entry.port <= 0 || entry.port > 65535)
            continue;
        entries.push_back(entry);
    }
    return entries;
}

std::optional<std::vector<ProxyEntry>>
ProxyAutoConfiguration::proxiesForUrl(std::string_view script, std::string_view url, core::Error* error) {
    return proxiesForUrl(script, url, error, Budget{});
}

std::optional<std::vector<ProxyEntry>> ProxyAutoConfiguration::proxiesForUrl(std::string_view script,
                                                                             std::string_view url,
                                                                             core::Error* error,
                                                                             Budget budget) {
    auto fail = [error](core::Error failure) -> std::optional<std::vector<ProxyEntry>> {
        if (error)
            *error = std::move(failure);
        return std::nullopt;
    };
    std::optional<HttpUrl> parsed = HttpUrl::parse(url);
    if (!parsed || parsed->host().empty())
        return fail(pacError(kErrorBadUrl, "The URL names no host"));
    std::string shown =
        parsed->isSecure() ? parsed->scheme() + "://" + parsed->hostHeader() + "/" : parsed->absoluteForm();

    HeapBudget heapBudget(budget.bytes);
    heapBudget.deadline =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(budget.seconds));
    duk_context* ctx = duk_create_heap(budgetAlloc, budgetRealloc, budgetFree, &heapBudget, fatalHandler);
    if (!ctx)
        return fail(
            pacError(kErrorBudget, "The proxy script engine could not start within its memory budget"));

    std::optional<std::vector<ProxyEntry>> result;
    core::Error failure;
    auto budgetOrScriptError = [&](const char* what) {
        std::string message = std::string(what) + ": " + duk_safe_to_string(ctx, -1);
        if (heapBudget.timedOut)
            return pacError(kErrorBudget, "The proxy script ran longer than its time budget");
        if (heapBudget.heap.overBudget())
            return pacError(kErrorBudget, "The proxy script outgrew its memory budget");
        return pacError(kErrorScript, message);
    };

    duk_push_c_function(ctx, dnsResolve, 1);
    duk_put_global_string(ctx, "dnsResolve");
    duk_push_c_function(ctx, shExpMatch, 2);
    duk_put_global_string(ctx, "shExpMatch");
    duk_push_c_function(ctx, myIpAddress, 0);
    duk_put_global_string(ctx, "myIpAddress");
    duk_push_c_function(ctx, now, 1);
    duk_put_global_string(ctx, "__pacNow");
    // Runs one protected step of the engine with the property check armed.
    auto protectedStep = [&heapBudget](auto&& step) {
        heapBudget.running = true;
        const int rc = step();
        heapBudget.running = false;
        return rc;
    };
    if (protectedStep([&] { return duk_peval_string(ctx, kHelpers); }) != 0) {
        failure = budgetOrScriptError("The proxy helpers failed");
    } else {
        duk_pop(ctx);
        std::string source(script);
        if (protectedStep([&] { return duk_peval_lstring(ctx, source.data(), source.size()); }) != 0) {
            failure = budgetOrScriptError("The proxy script failed");
        } else if (heapBudget.timedOut) {
            // Its top level caught the time-out and ended before the next check.
            failure = pacError(kErrorBudget, "The proxy script ran longer than its time budget");
        } else {
            duk_pop(ctx);
            if (!duk_get_global_string(ctx, "FindProxyForURL") || !duk_is_function(ctx, -1)) {
                failure = pacError(kErrorNoAnswer, "The proxy script has no FindProxyForURL");
            } else {
                duk_push_lstring(ctx, shown.data(), shown.size());
                duk_push_lstring(ctx, parsed->host().data(), parsed->host().size());
                if (protectedStep([&] { return duk_pcall(ctx, 2); }) != 0) {
                    failure = budgetOrScriptError("FindProxyForURL failed");
                } else if (heapBudget.timedOut || std::chrono::steady_clock::now() > heapBudget.deadline) {
                    // An answer that came too late (a helper overran) is not used.
                    failure = pacError(kErrorBudget, "The proxy script ran longer than its time budget");
                } else if (!duk_is_string(ctx, -1)) {
                    failure = pacError(kErrorNoAnswer, "FindProxyForURL gave no text");
                } else {
                    std::vector<ProxyEntry> entries = parseResult(duk_get_string(ctx, -1));
                    if (entries.empty())
                        failure = pacError(kErrorNoAnswer, "FindProxyForURL gave no proxy that can be used");
                    else
                        result = std::move(entries);
                }
            }
        }
    }
    duk_destroy_heap(ctx);
    if (!result)
        return fail(failure);
    return result;
}

} // namespace net
