// lirvo-booking-service runs the stand-in as a program that curl can talk to.

#include "booking/BookingServer.h"
#include "booking/RequestCode.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace booking::test {
namespace {

// The service program running as a child process with its output on a pipe.
class ServiceProcess {
public:
    explicit ServiceProcess(std::vector<std::string> arguments) {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        arguments.insert(arguments.begin(), LIRVO_BOOKING_SERVICE);
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, LIRVO_BOOKING_SERVICE, &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        m_output = fds[0];
    }
    ~ServiceProcess() {
        terminate();
        if (m_output >= 0)
            close(m_output);
    }

    // Reads output until `needle` appears or `timeoutMs` passes.
    bool waitForOutput(const std::string& needle, int timeoutMs) {
        while (m_text.find(needle) == std::string::npos) {
            pollfd poller{m_output, POLLIN, 0};
            if (poll(&poller, 1, timeoutMs) <= 0)
                return false;
            char buffer[4096];
            ssize_t n = read(m_output, buffer, sizeof buffer);
            if (n <= 0)
                return m_text.find(needle) != std::string::npos;
            m_text.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }
    // Stops the program and returns its exit status; reads the rest of its output.
    int terminate() {
        if (m_pid <= 0)
            return m_status;
        kill(m_pid, SIGTERM);
        return wait();
    }
    // The exit status once the program ends by itself within `timeoutMs`; else it is stopped
    // (and its status then returned).
    int endsWithin(int timeoutMs) {
        for (int waited = 0; m_pid > 0 && waited < timeoutMs; waited += 10) {
            int raw = 0;
            if (waitpid(m_pid, &raw, WNOHANG) == m_pid) {
                m_status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
                m_pid = -1;
                waitForOutput("\x01never", 100);
                return m_status;
            }
            usleep(10000);
        }
        return terminate();
    }
    int wait() {
        if (m_pid > 0) {
            int raw = 0;
            waitpid(m_pid, &raw, 0);
            m_status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            m_pid = -1;
            waitForOutput("\x01never", 100);
        }
        return m_status;
    }
    const std::string& output() const { return m_text; }
    std::string port() const {
        std::size_t colon = m_text.find("127.0.0.1:");
        if (colon == std::string::npos)
            return {};
        std::size_t end = m_text.find('\n', colon);
        return m_text.substr(colon + 10, end - colon - 10);
    }

private:
    pid_t m_pid{-1};
    int m_output{-1};
    int m_status{-1};
    std::string m_text;
};

TEST(ExecutableTest, StartsAndAnswersCurl) {
    ServiceProcess service({"--port", "0", "--data", booking::BookingServer::defaultDataDirectory()});
    ASSERT_TRUE(service.waitForOutput("listening on http://127.0.0.1:", 10000)) << service.output();
    std::string port = service.port();
    ASSERT_FALSE(port.empty());
    std::string code = md5Hex("portalkey&*!#@%vbnmq");
    int status = -1;
    std::string reply = support::runCommand("curl -s --max-time 5 'http://127.0.0.1:" + port +
                                                "/v20/getCitylists.php?os=ios&code=" + code + "'",
                                            &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(reply.find("\"isok\":1"), std::string::npos) << reply;
    EXPECT_NE(reply.find("\"ecityid\":\"0101\""), std::string::npos) << reply;

    // A login posted with curl: the program prints the call, never its fields.
    std::string loginCode = md5Hex("10012345601lirvo1234portalkey&*!#@%vbnmq");
    std::string login = support::runCommand(
        "curl -s --max-time 5 -d 'mobile=10012345601&password=lirvo1234&code=" + loginCode +
        "&os=ios' 'http://127.0.0.1:" + port + "/v20/userLogin.php'");
    EXPECT_NE(login.find("\"key\""), std::string::npos) << login;
    ASSERT_TRUE(service.waitForOutput("POST /v20/userLogin.php 200", 5000)) << service.output();
    EXPECT_EQ(service.terminate(), 0);
    EXPECT_EQ(service.output().find("lirvo1234"), std::string::npos) << service.output();
    EXPECT_EQ(service.output().find("10012345601"), std::string::npos) << service.output();
}

// The console lists every request answered, a body refused for its size as a call served.
// (Its options written "--name=value", as the launcher takes them.)
TEST(ExecutableTest, TheConsoleListsRefusedBodiesAsItListsServedCalls) {
    ServiceProcess service({"--port=0", "--data=" + booking::BookingServer::defaultDataDirectory()});
    ASSERT_TRUE(service.waitForOutput("listening on http://127.0.0.1:", 10000)) << service.output();
    const std::string port = service.port();
    ASSERT_FALSE(port.empty());
    // A body past the service's 16 MiB.
    support::TempDir dir;
    std::ofstream(dir.file("body.txt")) << "os=ios&note=" << std::string(17 * 1024 * 1024, 'x');
    int status = -1;
    const std::string reply =
        support::runCommand("curl -s --max-time 10 -o /dev/null -w '%{http_code}' "
                            "--data-binary @'" +
                                dir.file("body.txt") + "' 'http://127.0.0.1:" + port + "/v20/userLogin.php'",
                            &status);
    EXPECT_EQ(reply, "413");
    EXPECT_TRUE(service.waitForOutput("POST /v20/userLogin.php 413\n", 5000)) << service.output();
    EXPECT_EQ(service.terminate(), 0);
}

// On an IPv6 host the console names the address as one is written, the host in brackets, so it can
// be pasted into --service as printed.
TEST(ExecutableTest, TheConsoleNamesAnIpv6HostInBrackets) {
    ServiceProcess service({"--port", "0", "--host", "::1"});
    ASSERT_TRUE(service.waitForOutput("listening on http://[::1]:", 10000)) << service.output();
    const std::string shown = service.output();
    const std::size_t at = shown.find("http://[::1]:");
    const std::string address = shown.substr(at, shown.find('\n', at) - at);
    int status = -1;
    const std::string reply =
        support::runCommand("curl -s -g --max-time 5 '" + address +
                                "/v20/getCitylists.php?os=ios&code=" + md5Hex("portalkey&*!#@%vbnmq") + "'",
                            &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(reply.find("\"isok\":1"), std::string::npos) << reply;
    EXPECT_EQ(service.terminate(), 0);
}

TEST(ExecutableTest, BadArgumentsAndDataAreClearErrors) {
    support::TempDir empty;
    ServiceProcess noData({"--port", "0", "--data", empty.path()});
    EXPECT_EQ(noData.wait(), 1);
    EXPECT_NE(noData.output().find("cities.json"), std::string::npos) << noData.output();
    ServiceProcess badPort({"--port", "seventy"});
    EXPECT_EQ(badPort.wait(), 2);
    EXPECT_NE(badPort.output().find("bad port"), std::string::npos) << badPort.output();
}

// The options are read as the launcher reads its own: each once, none with an empty value. A
// second --port once won silently ("--port 1 --port 2" listened on 2).
TEST(ExecutableTest, ARepeatedOrEmptyOptionIsRefusedBeforeListening) {
    struct Row {
        std::vector<std::string> arguments;
        const char* says;
    };
    const Row rows[] = {
        {{"--port", "0", "--port", "0"}, "lirvo-booking-service: --port is given twice\n"},
        {{"--port=0", "--port=0"}, "lirvo-booking-service: --port is given twice\n"},
        {{"--quiet", "--port", "0", "--quiet"}, "lirvo-booking-service: --quiet is given twice\n"},
        {{"--data="}, "lirvo-booking-service: --data is given an empty value\n"},
        {{"--port", ""}, "lirvo-booking-service: --port is given an empty value\n"},
        {{"--quiet=yes"}, "lirvo-booking-service: --quiet takes no value\n"},
        {{"--port"}, "lirvo-booking-service: --port needs a value\n"},
        {{"--colour"},
         "lirvo-booking-service: unknown option --colour (its options: --port, --data, --host, "
         "--quiet, --help)\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.says);
        ServiceProcess service(row.arguments);
        // It ends at once; one that listens instead is stopped.
        EXPECT_EQ(service.endsWithin(10000), 2);
        EXPECT_EQ(service.output().rfind(row.says, 0), 0u) << service.output();
        EXPECT_EQ(service.output().find("listening"), std::string::npos) << service.output();
    }
}

// A second service on a port the first listens on is refused at once: two
// listeners would share the connections, each with a state of its own.
TEST(ExecutableTest, ASecondServiceOnATakenPortIsRefusedAndTheFirstKeepsAnswering) {
    ServiceProcess first({"--port", "0", "--data", booking::BookingServer::defaultDataDirectory()});
    ASSERT_TRUE(first.waitForOutput("listening on http://127.0.0.1:", 10000)) << first.output();
    const std::string port = first.port();
    ASSERT_FALSE(port.empty());
    ServiceProcess second({"--port", port, "--data", booking::BookingServer::defaultDataDirectory()});
    // Either it ends at once, or it says it listens (and is ended here).
    second.waitForOutput("lirvo-booking-service", 10000);
    EXPECT_EQ(second.terminate(), 1) << second.output();
    EXPECT_EQ(second.output(), "lirvo-booking-service: cannot listen on 127.0.0.1:" + port +
                                   ": the port is in use (another stand-in or program listens on it)\n");
    const std::string code = md5Hex("portalkey&*!#@%vbnmq");
    for (int i = 0; i < 6; ++i) {
        int status = -1;
        const std::string reply = support::runCommand("curl -s --max-time 5 'http://127.0.0.1:" + port +
                                                          "/v20/getCitylists.php?os=ios&code=" + code + "'",
                                                      &status);
        EXPECT_NE(reply.find("\"isok\":1"), std::string::npos) << reply;
    }
    // Every request reached the first service.
    ASSERT_TRUE(first.waitForOutput("GET /v20/getCitylists.php 200", 5000)) << first.output();
    EXPECT_EQ(first.terminate(), 0);
    std::size_t answered = 0;
    for (std::size_t at = 0;
         (at = first.output().find("GET /v20/getCitylists.php 200", at)) != std::string::npos; ++at)
        ++answered;
    EXPECT_EQ(answered, 6u) << first.output();
}

} // namespace
} // namespace booking::test
