/*
 * Runs small proxy scripts and checks the entries or the error code that come back. The
 * helper-function and date tests go through holds, which has probe wrap an expression in a script
 * and reads the answer's entry type as true or false. The other tests parse plain answer text, run
 * whole scripts under chosen budgets, or ask ProxySettings which script applies. Only the runs
 * meant to be stopped get a short time limit.
 */
#include "net/ProxyAutoConfiguration.h"

#include "AmpleBudget.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

using net::ProxyAutoConfiguration;
using net::ProxyEntry;
using net::testing::ample;

namespace {

// A script whose answer says whether the expression held.
std::string probe(const std::string& expression) {
    // The port must be usable: an entry with port 0 would be skipped and leave no answer. DIRECT
    // keeps a false expression distinct from a failed script.
    return "function FindProxyForURL(url, host) { return (" + expression + ") ? 'PROXY yes:1' : 'DIRECT'; }";
}

bool holds(const std::string& expression, const std::string& url = "http://www.example.com/a") {
    core::Error error;
    auto result = ProxyAutoConfiguration::proxiesForUrl(probe(expression), url, &error, ample());
    // This reports a failed script without stopping the test, so the return below checks result
    // again before front(). A row expecting false still fails when its script breaks.
    EXPECT_TRUE(result) << expression << ": " << error.message;
    return result && result->front().type == ProxyEntry::Type::Http;
}

} // namespace

TEST(ProxyAutoConfigurationTest, AnswersAreReadInOrder) {
    // Semicolons with and without a following space must split alike. DIRECT names no host or
    // port, so only its type is compared.
    auto entries =
        ProxyAutoConfiguration::parseResult("PROXY p1.local:3128; SOCKS s.local:1080;DIRECT; HTTPS h:443");
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0], (ProxyEntry{ProxyEntry::Type::Http, "p1.local", 3128, ""}));
    EXPECT_EQ(entries[1], (ProxyEntry{ProxyEntry::Type::Socks, "s.local", 1080, ""}));
    EXPECT_EQ(entries[2].type, ProxyEntry::Type::None);
    EXPECT_EQ(entries[3], (ProxyEntry{ProxyEntry::Type::Https, "h", 443, ""}));
    // Entries that cannot be used are skipped, never guessed.
    EXPECT_TRUE(
        ProxyAutoConfiguration::parseResult("PROXY nohost; PROXY h:0; PROXY h:99999; FTP h:1; PROXY :8")
            .empty());
    EXPECT_TRUE(ProxyAutoConfiguration::parseResult("").empty());
}

TEST(ProxyAutoConfigurationTest, TheHelperFunctionsAnswerAsDocumented) {
    struct Case {
        const char* expression;
        bool expected;
    } cases[] = {
        {"isPlainHostName('www')", true},
        {"isPlainHostName('www.example.com')", false},
        {"dnsDomainIs('www.example.com', '.example.com')", true},
        {"dnsDomainIs('www', '.example.com')", false},
        {"localHostOrDomainIs('www', 'www.example.com')", true},
        {"localHostOrDomainIs('www.example.com', 'www.example.com')", true},
        {"localHostOrDomainIs('home.example.com', 'www.example.com')", false},
        {"isInNet('10.1.2.3', '10.0.0.0', '255.0.0.0')", true},
        {"isInNet('11.1.2.3', '10.0.0.0', '255.0.0.0')", false},
        {"isInNet('127.0.0.1', '127.0.0.0', '255.255.255.0')", true},
        {"dnsResolve('127.0.0.1') === '127.0.0.1'", true},
        {"isResolvable('localhost')", true},
        {"typeof myIpAddress() === 'string'", true},
        {"dnsDomainLevels('www') === 0 && dnsDomainLevels('www.example.com') === 2", true},
        {"shExpMatch('http://home.example.com/a/b', '*/a/*')", true},
        {"shExpMatch('www.example.com', '*.example.?om')", true},
        {"shExpMatch('www.example.com', '*.example.net')", false},
        {"shExpMatch('a.b', 'a?b') && !shExpMatch('axxb', 'a.b')", true},
        {"host === 'www.example.com' && url === 'http://www.example.com/a'", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(holds(c.expression), c.expected) << c.expression;
}

TEST(ProxyAutoConfigurationTest, DateAndTimeFunctionsReadTheAppClockInTheConfiguredZone) {
    // 2024-01-14 16:00 UTC, a Sunday: Monday 15 January 00:00 in Shanghai.
    support::ManualClock clock;
    // Rows without 'GMT' are judged at Monday 00:00, rows with it at Sunday 16:00, so the 15th and
    // the 14th can both hold. A range whose start comes after its end wraps: SAT to MON over the
    // week's end, DEC to FEB over the new year, 23 to 1 over midnight. Four numbers in timeRange
    // are two hour and minute pairs, here 00:00 to 00:30.
    struct Case {
        const char* expression;
        bool expected;
    } cases[] = {
        {"weekdayRange('MON')", true},
        {"weekdayRange('SUN', 'GMT')", true},
        {"weekdayRange('SAT', 'MON')", true},
        {"weekdayRange('TUE', 'FRI')", false},
        {"dateRange(15)", true},
        {"dateRange('JAN')", true},
        {"dateRange(2024)", true},
        {"dateRange(14, 'GMT')", true},
        {"dateRange('DEC', 'FEB')", true},
        {"dateRange(1, 'JAN', 2024, 31, 'JAN', 2024)", true},
        {"dateRange(1, 'FEB', 2024, 31, 'DEC', 2024)", false},
        {"timeRange(0)", true},
        {"timeRange(16, 'GMT')", true},
        {"timeRange(23, 1)", true},
        {"timeRange(9, 17)", false},
        {"timeRange(0, 0, 0, 30)", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(holds(c.expression), c.expected) << c.expression;
}

TEST(ProxyAutoConfigurationTest, AScriptThatFailsOrExceedsItsBudgetGivesNoAnswer) {
    // A throw or a syntax error is kErrorScript; a missing function, a non-string answer or text
    // without a usable entry is kErrorNoAnswer; a run stopped by its limits is kErrorBudget. The
    // bare while loop never gets as far as the function, so the budget must cover loading the
    // script too.
    struct Case {
        const char* script;
        int code;
    } cases[] = {
        {"function FindProxyForURL(url, host) { throw new Error('no'); }",
         ProxyAutoConfiguration::kErrorScript},
        {"this is not a script", ProxyAutoConfiguration::kErrorScript},
        {"var x = 1;", ProxyAutoConfiguration::kErrorNoAnswer},
        {"function FindProxyForURL() { return 42; }", ProxyAutoConfiguration::kErrorNoAnswer},
        {"function FindProxyForURL() { return 'NOTHING useful'; }", ProxyAutoConfiguration::kErrorNoAnswer},
        {"function FindProxyForURL() { for (;;) {} }", ProxyAutoConfiguration::kErrorBudget},
        {"while (true) {}", ProxyAutoConfiguration::kErrorBudget},
        {"function FindProxyForURL() { var a = []; for (;;) a.push('xxxxxxxxxxxxxxxx' + a.length); }",
         ProxyAutoConfiguration::kErrorBudget},
        // Built-ins that walk an object's indices inside the engine, never
        // passing the executor's own check.
        {"function FindProxyForURL() { Array.prototype.indexOf.call({length: 2147483647}, 1); return "
         "'DIRECT'; }",
         ProxyAutoConfiguration::kErrorBudget},
        {"function FindProxyForURL() { Array.prototype.lastIndexOf.call({length: 2147483647}, 1); return "
         "'DIRECT'; "
         "}",
         ProxyAutoConfiguration::kErrorBudget},
        {"function FindProxyForURL() { Array.prototype.reverse.call({length: 2147483647}); return 'DIRECT'; "
         "}",
         ProxyAutoConfiguration::kErrorBudget},
        {"function FindProxyForURL() { Array.prototype.sort.call({length: 2147483647}); return 'DIRECT'; }",
         ProxyAutoConfiguration::kErrorBudget},
        {"function FindProxyForURL() { Array.prototype.join.call({length: 2147483647}, ''); return 'DIRECT'; "
         "}",
         ProxyAutoConfiguration::kErrorBudget},
        // The time-out caught, at the top level and in the function: still no answer.
        {"try { Array.prototype.indexOf.call({length: 2147483647}, 1); } catch (e) {}\n"
         "function FindProxyForURL() { return 'DIRECT'; }",
         ProxyAutoConfiguration::kErrorBudget},
        {"function FindProxyForURL() { try { Array.prototype.indexOf.call({length: 2147483647}, 1); } catch "
         "(e) {} "
         "return 'DIRECT'; }",
         ProxyAutoConfiguration::kErrorBudget},
    };
    // A script that never ends is stopped by a short budget, and only by it: the
    // code says which limit ended it. One that fails by itself has time to spare.
    ProxyAutoConfiguration::Budget spare = ample();
    spare.bytes = 4u * 1024u * 1024u;
    // Copied after bytes is set, so both budgets share the 4 MiB cap and differ only in time.
    ProxyAutoConfiguration::Budget runaway = spare;
    runaway.seconds = 0.2;
    for (const Case& c : cases) {
        const auto& budget = c.code == ProxyAutoConfiguration::kErrorBudget ? runaway : spare;
        core::Error error;
        EXPECT_FALSE(ProxyAutoConfiguration::proxiesForUrl(c.script, "http://h/", &error, budget))
            << c.script;
        EXPECT_EQ(error.code, c.code) << c.script << ": " << error.message;
    }
}

TEST(ProxyAutoConfigurationTest, ASecureUrlReachesTheScriptWithoutPathOrQuery) {
    // The script returns the length of the URL it was given as the proxy's host. The shortened URL
    // has 26 characters and the full one 46, so the host must read "26".
    const char* script = "function FindProxyForURL(url, host) { return 'PROXY ' + url.length + ':1'; }";
    std::string shown = "https://bank.example:8443/";
    core::Error error;
    auto result = ProxyAutoConfiguration::proxiesForUrl(
        script, "https://bank.example:8443/account?token=secret", &error, ample());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->front().host, std::to_string(shown.size()));
}

TEST(ProxyAutoConfigurationTest, TheSettingsNameTheScriptForEveryUrl) {
    // auto_proxy wins over the other two variables: host h is listed in no_proxy and the http URL
    // has a proxy of its own, yet both URLs get the script. The spaces around the value must be
    // trimmed.
    auto settings = net::ProxySettings::fromVariables(
        {{"auto_proxy", " file:///etc/proxy.pac "}, {"http_proxy", "p:1"}, {"no_proxy", "h"}});
    for (const char* url : {"http://h/", "https://other/"}) {
        auto list = settings.proxiesForUrl(url);
        ASSERT_TRUE(list);
        ASSERT_EQ(list->size(), 1u);
        EXPECT_EQ(list->front().type, ProxyEntry::Type::AutoConfigurationUrl);
        EXPECT_EQ(list->front().autoConfigurationUrl, "file:///etc/proxy.pac");
    }
}
